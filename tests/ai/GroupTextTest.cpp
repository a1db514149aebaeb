#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/GroupText.h"

namespace {
using Tokens = std::vector<std::string>;

TEST(GroupText, GroupsSkipCommentsJoinLinesAndEndAtTheFirstClosing) {
  const char* text = "a comment (one\ttwo\r\n three) more words ( x (y ) z) (open end";
  Tokens tokens;
  bool tooLong = true;
  const char* pos = ReadGroup(text, &tokens, &tooLong);
  EXPECT_FALSE(tooLong);
  EXPECT_EQ(tokens, (Tokens{"one", "two", "three"}));
  ASSERT_NE(pos, nullptr);
  EXPECT_EQ(*pos, ' ');

  // A "(" inside a group is an ordinary character; the first ")" ends it whatever the nesting.
  tokens.clear();
  pos = ReadGroup(pos, &tokens, &tooLong);
  EXPECT_EQ(tokens, (Tokens{"x", "(y"}));
  EXPECT_STREQ(pos, " z) (open end");

  // An unclosed group runs to the end of the text.
  tokens.clear();
  pos = ReadGroup(pos, &tokens, &tooLong);
  EXPECT_EQ(tokens, (Tokens{"open", "end"}));
  EXPECT_EQ(*pos, '\0');
  EXPECT_EQ(ReadGroup(pos, &tokens, &tooLong), nullptr);
  EXPECT_EQ(ReadGroup("no group here", &tokens, &tooLong), nullptr);
}

TEST(GroupText, OverlongGroupsAndTokensAreFlagged) {
  Tokens tokens;
  bool tooLong = false;
  const std::string fitting =
      "(" + std::string(kGroupTokenMax, 'a') + " " + std::string(kGroupTextMax - kGroupTokenMax - 1, 'b') + ")";
  ReadGroup(fitting.c_str(), &tokens, &tooLong);
  EXPECT_FALSE(tooLong);
  std::string manyShortTokens = "(";
  while (manyShortTokens.size() <= kGroupTextMax + 1) manyShortTokens += "ab ";
  for (const std::string& overlong : {"(" + std::string(kGroupTokenMax + 1, 'a') + ")", manyShortTokens + ")"}) {
    tokens.clear();
    ReadGroup(overlong.c_str(), &tokens, &tooLong);
    EXPECT_TRUE(tooLong);
  }
}

TEST(GroupText, NumberTokensAreStrict) {
  const struct {
    const char* token;
    bool isInt;
    int32_t intValue;
    bool isReal;
    float realValue;
  } cases[] = {
      {"42", true, 42, true, 42.0f},
      {"-7", true, -7, true, -7.0f},
      {"+3", true, 3, true, 3.0f},
      {"0.25", false, 0, true, 0.25f},
      {".5", false, 0, true, 0.5f},
      {"2147483647", true, 2147483647, true, 2147483647.0f},
      {"2147483648", false, 0, true, 2147483648.0f},
      {"12abc", false, 0, false, 0},
      {"abc", false, 0, false, 0},
      {"-", false, 0, false, 0},
      {"inf", false, 0, false, 0},
      {"nan", false, 0, false, 0},
      {"0x10", false, 0, false, 0},
      {"1e999", false, 0, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token);
    int32_t i = -99;
    float f = -99.0f;
    EXPECT_EQ(ParseIntToken(c.token, &i), c.isInt);
    EXPECT_EQ(i, c.isInt ? c.intValue : -99);
    EXPECT_EQ(ParseRealToken(c.token, &f), c.isReal);
    EXPECT_FLOAT_EQ(f, c.isReal ? c.realValue : -99.0f);
  }
}

}  // namespace
