/*
 * Checks the table of file functions that game paths are opened through: names with backslashes
 * and other letter case find the real file, for reading as for writing. The table is shared by the
 * whole program, so a replaced entry must be reset before other tests use it.
 */
#include "gfx/FileFunctions.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/TempDir.h"

namespace {
using testsupport::ScopedCurrentDir;
using testsupport::TempDir;

TEST(FileFunctions, DefaultsOpenGamePathsThroughResolution) {
  TempDir dir;
  dir.Write("Textes/Lang.txt", "one\ntwo\n");
  ScopedCurrentDir cd(dir.Path());
  gfx::FileFunctions* fs = gfx::GetFileFunctions();
  EXPECT_EQ(fs->exists("TEXTES\\LANG.TXT"), 1);
  EXPECT_EQ(fs->exists("TEXTES\\NONE.TXT"), 0);
  void* f = fs->open("textes\\lang.txt", "rb");
  ASSERT_NE(f, nullptr);
  char line[16];
  ASSERT_NE(fs->gets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "one\n");
  EXPECT_EQ(fs->tell(f), 4);
  EXPECT_EQ(fs->seek(f, 0, SEEK_END), 0);
  EXPECT_EQ(fs->tell(f), 8);
  char c;
  // Seeking to the end does not raise the end-of-file mark; a read that gets nothing does, so it
  // comes first.
  EXPECT_EQ(fs->read(&c, 1, 1, f), 0u);
  EXPECT_NE(fs->eof(f), 0);
  EXPECT_EQ(fs->close(f), 0);
}

TEST(FileFunctions, ResetRestoresReplacedEntries) {
  gfx::FileFunctions* fs = gfx::GetFileFunctions();
  fs->exists = [](const char*) { return 7; };
  EXPECT_EQ(fs->exists("x"), 7);
  gfx::ResetFileFunctions();
  EXPECT_EQ(fs->exists, gfx::DefaultFileFunctions().exists);
}

TEST(FileFunctions, WriteModeCreatesInAnExistingFolderOfOtherCase) {
  TempDir dir;
  dir.Write("Save/keep", "");
  ScopedCurrentDir cd(dir.Path());
  gfx::FileFunctions* fs = gfx::GetFileFunctions();
  void* f = fs->open("SAVE\\game.dat", "wb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(fs->write("abc", 1, 3, f), 3u);
  // Unlike a plain puts, this adds no newline: 3 + 2 bytes give the size of 5 below.
  EXPECT_GE(fs->puts("de", f), 0);
  EXPECT_EQ(fs->flush(f), 0);
  fs->close(f);
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "Save/game.dat"));
  EXPECT_EQ(std::filesystem::file_size(dir.Path() / "Save/game.dat"), 5u);
}

}  // namespace
