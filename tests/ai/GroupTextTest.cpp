#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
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

// Numbers are read as atoi and atof read them, which the files were written for, but decimal only
// and held to the type's ends.
TEST(GroupText, NumberTokensReadTheirLeadingDecimalNumberHeldToTheTypesEnds) {
  const struct {
    const char* token;
    int32_t integer;
    float real;
  } cases[] = {
      {"42", 42, 42.0f},
      {"-7", -7, -7.0f},
      {"+3", 3, 3.0f},
      {"0.25", 0, 0.25f},
      {".5", 0, 0.5f},
      {"12abc", 12, 12.0f},
      {"3.5x", 3, 3.5f},
      {"1e3", 1, 1000.0f},
      {"\f8", 8, 8.0f},
      {"abc", 0, 0.0f},
      {"-", 0, 0.0f},
      {"inf", 0, 0.0f},
      {"-nan", 0, 0.0f},
      {"0x10", 0, 0.0f},
      {"2147483647", INT32_MAX, 2147483647.0f},
      {"2147483648", INT32_MAX, 2147483648.0f},
      {"-99999999999", INT32_MIN, -99999999999.0f},
      {"1e999", 1, FLT_MAX},
      {"-1e999", -1, -FLT_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token);
    EXPECT_EQ(TokenInt(c.token), c.integer);
    EXPECT_FLOAT_EQ(TokenReal(c.token), c.real);
  }
}

}  // namespace
