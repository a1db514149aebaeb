#include "os/Path.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace {
using testsupport::ScopedCurrentDir;
using testsupport::TempDir;

TEST(Cp1252ToUtf8, ConvertsLatinAndWindowsRangeBytes) {
  EXPECT_EQ(os::Cp1252ToUtf8("sc\xE9nario"), "sc\xC3\xA9nario");
  EXPECT_EQ(os::Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");  // euro sign
  EXPECT_EQ(os::Cp1252ToUtf8("plain"), "plain");
}

TEST(Utf8ToCp1252, ConvertsBackAndMarksWhatHasNoByte) {
  EXPECT_EQ(os::Utf8ToCp1252("sc\xC3\xA9nario"), "sc\xE9nario");
  EXPECT_EQ(os::Utf8ToCp1252("\xE2\x82\xAC"), "\x80");
  EXPECT_EQ(os::Utf8ToCp1252("\xE2\x86\x92"), "?");  // an arrow: no Windows-1252 byte
  EXPECT_EQ(os::Utf8ToCp1252(os::Cp1252ToUtf8("plain \xC0\xFF")), "plain \xC0\xFF");
  // A name on disk in an 8-bit encoding keeps its bytes; an overlong slash is no separator.
  EXPECT_EQ(os::Utf8ToCp1252("sc\xE9nario"), "sc\xE9nario");
  EXPECT_EQ(os::Utf8ToCp1252("a\xC0\xAF" "b"), "a\xC0\xAF" "b");
}

TEST(TypedUtf8ToCp1252, KeepsWhatTheCodePageHoldsAndLeavesOutAllElse) {
  struct Case {
    const char* utf8;
    const char* cp1252;
  } const cases[] = {
      {"Plain ASCII ~", "Plain ASCII ~"},
      {"Zo\xC3\xA9", "Zo\xE9"},                                  // é
      {"\xC3\x80\xC3\xBF\xC2\xA0\xC2\xBF", "\xC0\xFF\xA0\xBF"},  // À ÿ, no-break space, ¿
      {"\xE2\x82\xAC" "5", "\x80" "5"},                         // the euro sign
      {"\xC5\x92uvre \xE2\x80\x9Chi\xE2\x80\x9D \xE2\x80\x94 \xC5\xBD\xC5\xA1\xC5\xB8\xE2\x84\xA2",  // Œuvre “hi” — ŽšŸ™
       "\x8Cuvre \x93hi\x94 \x97 \x8E\x9A\x9F\x99"},
      {"a\xD0\x96" "b\xE2\x86\x92" "c\xF0\x9F\x8F\x81" "d", "abcd"},  // Cyrillic, an arrow, an emoji
      {"a\xC2\x80" "b\xC2\x81" "c\xC2\x9F" "d", "abcd"},        // C1 controls: the code page has other signs there
      {"\xE9t\xE9", "t"},                                         // Latin-1 bytes are not UTF-8
      {"a\xC3" "b", "ab"},                                         // a sequence cut short
      {"a\xA9" "b", "ab"},                                         // a continuation byte alone
      {"x\xE2\x82", "x"},                                         // cut at the end
      {"\xC0\xAF\xC1\xA9\xE0\x83\xA9", ""},                       // overlong '/', 'i' and é
      {"\xED\xA0\x80\xF4\x90\x80\x80\xF8\x88\x80\x80\x80", ""},  // a surrogate, beyond Unicode, 5 bytes
  };
  for (const Case& c : cases) EXPECT_EQ(os::TypedUtf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
}

TEST(ResolvePath, MatchesEachComponentWithoutRegardToCase) {
  TempDir dir;
  dir.Write("textes/fonts/A.txt", "x");
  ScopedCurrentDir cd(dir.Path());
  EXPECT_EQ(os::ResolvePath("TEXTES\\Fonts\\a.TXT"), "textes/fonts/A.txt");
  EXPECT_EQ(os::ResolvePath(".\\TEXTES\\FONTS\\A.TXT"), "textes/fonts/A.txt");
}

TEST(ResolvePath, Cp1252NameFindsUtf8Folder) {
  TempDir dir;
  dir.Write("sc\xC3\xA9nario/Intro.lua", "x");
  ScopedCurrentDir cd(dir.Path());
  EXPECT_EQ(os::ResolvePath("sc\xE9nario\\intro.lua"), "sc\xC3\xA9nario/Intro.lua");
  EXPECT_EQ(os::ResolvePath("SC\xC9NARIO\\INTRO.LUA"), "sc\xC3\xA9nario/Intro.lua");
}

TEST(ResolvePath, MissingPartsAreKeptForCreation) {
  TempDir dir;
  dir.Write("Save/old.sav", "x");
  ScopedCurrentDir cd(dir.Path());
  EXPECT_EQ(os::ResolvePath("SAVE\\new.sav"), "Save/new.sav");
  EXPECT_EQ(os::ResolvePath("NoSuch\\Deeper\\f\xE9.txt"), "NoSuch/Deeper/f\xC3\xA9.txt");
}

TEST(ResolvePath, AbsolutePathsStayAbsolute) {
  TempDir dir;
  dir.Write("Data/File.BIN", "x");
  const std::string base = dir.Path().string();
  EXPECT_EQ(os::ResolvePath(base + "/data/file.bin"), base + "/Data/File.BIN");
}

}  // namespace
