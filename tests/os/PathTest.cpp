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
