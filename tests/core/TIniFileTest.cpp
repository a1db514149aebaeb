/*
 * Checks how the ini reader splits text into keys and values, which entry a lookup finds, and
 * which oddities it logs. Most tests hand Parse a buffer with its byte count, then query the same
 * reader through Get or GetNumber; the format cases sit in a table walked by Check. Two tests go
 * through Load, one with a file on disk and one with a missing file. The last test calls
 * IniNextLine and IniNextToken directly, where the token boundaries behind the odd quoted cases
 * can be seen.
 */
#include "core/TIniFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/Memory.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {
using testsupport::ScopedCurrentDir;
using testsupport::TempDir;

// When present is false, number and text are not compared: Check then demands 0 and a null pointer
// instead.
struct Expect {
  const char* key;
  bool present;
  float number;
  const char* text;
};

struct IniCase {
  const char* name;
  std::string content;
  std::vector<Expect> expects;
};

// The outputs start at -1 and "untouched", so a miss passes only if Get itself writes 0 and null.
// A failed ASSERT leaves just this function, and the caller goes on with the next key.
void Check(const TIniFile& ini, const Expect& e, const char* caseName) {
  float number = -1;
  const char* text = "untouched";
  EXPECT_EQ(ini.Get(e.key, &number, &text), e.present ? 1 : 0) << caseName << " key " << e.key;
  EXPECT_FLOAT_EQ(number, e.present ? e.number : 0.0f) << caseName << " key " << e.key;
  if (e.present) {
    ASSERT_NE(text, nullptr) << caseName;
    EXPECT_STREQ(text, e.text) << caseName << " key " << e.key;
  } else {
    EXPECT_EQ(text, nullptr) << caseName;
  }
}

TEST(TIniFile, ParsesTheFormat) {
  const std::vector<IniCase> cases = {
      {"comments", "NoVideo 1\r\n# DisplayInfo 5\r\nDisplayInfo 0\r\n",
       {{"NoVideo", true, 1, "1"}, {"DisplayInfo", true, 0, "0"}, {"#", false, 0, nullptr}}},
      {"first duplicate wins", "Speed 3\r\nSpeed 4\r\n", {{"Speed", true, 3, "3"}}},
      {"float and text", "Ratio 0.75\r\n", {{"Ratio", true, 0.75f, "0.75"}}},
      {"quoted after tab", "Title\t\"two words\"\r\n", {{"Title", true, 0, "two words"}}},
      // The key runs to the quote and keeps the blank; the value starts one character into the quotes.
      {"quoted after blank", "Title \"two words\"\r\n", {{"Title", false, 0, nullptr}, {"Title ", true, 0, "wo words"}}},
      {"quoted number after blank", "Speed \"42\"\r\nGain \"7.5\"\r\n",
       {{"Speed ", true, 2, "2"}, {"Gain ", true, 0.5f, ".5"}, {"Speed", false, 0, nullptr}}},
      {"quoted key and value", "\"My Key\" \"a b\"\r\n", {{"My Key", true, 0, "a b"}}},
      {"tab separated", "Gain\t12.5\r\n", {{"Gain", true, 12.5f, "12.5"}}},
      {"number then letters", "Width 640px\r\n", {{"Width", true, 640, "640px"}}},
      {"last line without end", "A 1\r\nB 2", {{"A", true, 1, "1"}, {"B", true, 2, "2"}}},
      {"lf only keeps last characters", "Name pod\nCount 12\n", {{"Name", true, 0, "pod"}, {"Count", true, 12, "12"}}},
      // A key alone on its line takes the line end as its value; one followed by a blank or a tab has none.
      {"lone key reads the line end", "Lonely\r\nKey \r\nTabbed\t\r\nNext 1\r\nLast",
       {{"Lonely", true, 0, "\n"}, {"Key", false, 0, nullptr}, {"Tabbed", false, 0, nullptr}, {"Next", true, 1, "1"},
        {"Last", true, 0, "\n"}}},
      {"blank lines", "\r\n   \r\n\tX 2\r\n", {{"X", true, 2, "2"}}},
      {"case matters", "Key 1\r\n", {{"Key", true, 1, "1"}, {"KEY", false, 0, nullptr}}},
  };
  for (const auto& c : cases) {
    // A fresh reader for each case keeps the cases apart: Speed is present in one and must be
    // missing in a later one.
    TIniFile ini;
    ini.Parse(c.content.data(), static_cast<uint32_t>(c.content.size()));
    for (const auto& e : c.expects) Check(ini, e, c.name);
  }
}

TEST(TIniFile, DuplicateKeyIsTraced) {
  testsupport::LogCapture log;
  TIniFile ini;
  const std::string text = "Speed 3\nSpeed 4\n";
  // No lookup follows, so the message has to come while the text is parsed.
  ini.Parse(text.data(), static_cast<uint32_t>(text.size()));
  EXPECT_TRUE(log.Contains("erreur key"));
}

TEST(TIniFile, OverlongTokensAreCutNotOverrun) {
  const std::string longKey(5000, 'k');
  const std::string longValue(3000, 'v');
  const std::string text = longKey + " 1\r\nValue " + longValue + "\r\n";
  TIniFile ini;
  ini.Parse(text.data(), static_cast<uint32_t>(text.size()));
  const char* value = nullptr;
  // Value stands on the line after the overlong key, so finding it shows that the surplus key
  // characters do not spill into the next line.
  ASSERT_EQ(ini.Get("Value", nullptr, &value), 1);
  EXPECT_EQ(std::string(value), std::string(255, 'v'));
  // The 5000-character key is kept as its first 1023 characters and answers to that shortened
  // name.
  EXPECT_EQ(ini.Get(std::string(1023, 'k').c_str(), nullptr, nullptr), 1);
}

TEST(TIniFile, BinaryJunkGivesAReadableResult) {
  std::string junk;
  srand(7);
  for (int i = 0; i < 20000; ++i) junk += static_cast<char>(rand() & 0xFF);
  // The length 6 takes in "A 1", its line end and B. The NUL is added as a char because a literal
  // would stop at it.
  const std::string withNul = std::string("A 1\r\nB", 6) + '\0' + "C 3\r\n";
  TIniFile ini;
  ini.Parse(junk.data(), static_cast<uint32_t>(junk.size()));
  ini.Parse(withNul.data(), static_cast<uint32_t>(withNul.size()));
  EXPECT_EQ(ini.Get("A", nullptr, nullptr), 1);
  EXPECT_EQ(ini.Get("C", nullptr, nullptr), 0);  // the text ends at the NUL
}

TEST(TIniFile, LoadsThroughTheFileTable) {
  TempDir dir;
  // The name on disk differs from the one given to Load in case and in its separator, and must
  // still match. The last line has no line end and is read all the same.
  dir.Write("Data/Game.ini", "NoVideo 1\r\nStartInterface 0");
  ScopedCurrentDir cd(dir.Path());
  TIniFile ini;
  ASSERT_EQ(ini.Load("DATA\\GAME.INI"), 1);
  float v = 0;
  EXPECT_EQ(ini.Get("NoVideo", &v, nullptr), 1);
  EXPECT_EQ(v, 1.0f);
  EXPECT_EQ(ini.Get("StartInterface", &v, nullptr), 1);
  // v held 1 from the lookup before, so 0 here was written by Get and not left over.
  EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(ini.GetNumber("NoVideo"), 1.0f);
  EXPECT_EQ(ini.GetNumber("DisplayInfo"), 0.0f);  // missing
  // A failed load keeps what was read before.
  EXPECT_EQ(ini.Load("DATA\\MISSING.INI"), 0);
  EXPECT_EQ(ini.Get("NoVideo", &v, nullptr), 1);
}

TEST(TIniFile, AKeyWithoutItsValueOrUnderAnotherNameIsReported) {
  testsupport::LogCapture log;
  TIniFile ini;
  // Masse, Alone and color must each bring a report; the comment line and the quoted key must not.
  const std::string text = "Masse \r\nAlone\r\n# comment\r\nFriction 0.5\r\ncolor \"1,2,3\"\r\n\"My Key\" 4\r\n";
  ini.Parse(text.data(), static_cast<uint32_t>(text.size()));
  EXPECT_EQ(ini.Get("Masse", nullptr, nullptr), 0);
  EXPECT_EQ(ini.GetNumber("Friction"), 0.5f);
  EXPECT_TRUE(log.Contains("TIniFile: the key 'Masse' has no value"));
  EXPECT_TRUE(log.Contains("TIniFile: the key 'Alone' stands alone on its line and reads as 0"));
  EXPECT_TRUE(log.Contains("TIniFile: the key 'color ' ends in a blank: a quoted value goes after a tab"));
  EXPECT_FALSE(log.Contains("'My Key' ends")) << "a quoted key may hold a blank";
  EXPECT_FALSE(log.Contains("comment"));
}

TEST(TIniFile, NeverLoadedReaderAnswersZero) {
  TIniFile ini;
  EXPECT_EQ(ini.Load("no\\such\\file.ini"), 0);
  float v = 5;
  const char* t = "x";
  EXPECT_EQ(ini.Get("Anything", &v, &t), 0);
  EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(t, nullptr);
}

TEST(IniHelpers, NextLineAndToken) {
  char* line = IniNextLine("abc\r\ndef");
  ASSERT_NE(line, nullptr);
  EXPECT_STREQ(line, "abc");
  MemFree(line);
  // Without a line end there is no line to return, although Parse does read such a last line.
  EXPECT_EQ(IniNextLine("no line end"), nullptr);
  char token[8];
  const char* rest = IniNextToken("  key value", token, sizeof token);
  EXPECT_STREQ(token, "key");
  rest = IniNextToken(rest, token, sizeof token);
  EXPECT_STREQ(token, "value");
  EXPECT_EQ(IniNextToken(rest, token, sizeof token), nullptr);
  // Eight bytes hold seven characters and the terminator, so the token is cut to "averyve".
  IniNextToken("averyveryverylongtoken", token, sizeof token);
  EXPECT_STREQ(token, "averyve");
  // A quote on the line ends the token there, unless a tab comes first; reading goes on after it.
  const char* text = "\"a b\" c";
  EXPECT_EQ(IniNextToken(text, token, sizeof token), text + 5);
  EXPECT_STREQ(token, "a b");
  text = "k v \"q\"";
  // The quote at index 4 ends the token, blanks included, and reading goes on at index 5, inside
  // the quotes.
  EXPECT_EQ(IniNextToken(text, token, sizeof token), text + 5);
  EXPECT_STREQ(token, "k v ");
  text = "k\tv \"q\"";
  // With a tab first, the token ends at index 1 and the result points at the tab itself.
  EXPECT_EQ(IniNextToken(text, token, sizeof token), text + 1);
  EXPECT_STREQ(token, "k");
}

}  // namespace
