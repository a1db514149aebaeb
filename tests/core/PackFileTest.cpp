/*
 * Opens pack files made by BigFileWriter's helper and reads their members through the function
 * table from PackFileFunctions. Opened packs stay registered outside the fixture until
 * PackFileCloseAll, so a test has to close them before it ends.
 */
#include "core/TPackFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bigfilewriter/BigFileWriter.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {
using testsupport::ScopedCurrentDir;
using testsupport::TempDir;

// Opens two packs that both hold a lines.txt, so the order of opening decides which one is found.
class PackFile : public ::testing::Test {
 protected:
  void SetUp() override {
    bigfile::WriteFile(dir.Path() / "one.pak", bigfile::PackFileBytes({{"Lines.txt", "A\r\nB\nlast"}}));
    bigfile::WriteFile(dir.Path() / "two.pak",
                       bigfile::PackFileBytes({{"lines.TXT", "shadowed"}, {"Ten.bin", "0123456789"}}));
    ASSERT_EQ(PackFileOpenPack("ONE.PAK"), 1);
    ASSERT_EQ(PackFileOpenPack("two.pak"), 1);
  }
  // Runs before the members are destroyed, so the packs are closed while their folder still
  // exists.
  void TearDown() override { PackFileCloseAll(); }

  TempDir dir;
  ScopedCurrentDir cd{dir.Path()};
  gfx::FileFunctions fs = PackFileFunctions();
};

TEST_F(PackFile, MembersAreFoundByUpperCasedNameInPackOrder) {
  EXPECT_EQ(fs.exists("LINES.TXT"), 1);
  EXPECT_EQ(fs.exists("none"), 0);
  EXPECT_EQ(fs.open("none", "rb"), nullptr);
  void* f = fs.open("lines.txt", "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(PackFileOpenMemberCount(), 1);
  std::vector<std::string> lines;
  char buffer[32];
  while (fs.gets(buffer, sizeof buffer, f)) lines.emplace_back(buffer);
  // The text comes from the pack opened first. gets turns CR LF into a bare newline and returns
  // the last line without one.
  EXPECT_EQ(lines, (std::vector<std::string>{"A\n", "B\n", "last"}));
  EXPECT_EQ(fs.eof(f), 1);
  // Members are read-only, so write and puts report 0.
  EXPECT_EQ(fs.write("x", 1, 1, f), 0u);
  EXPECT_EQ(fs.puts("x", f), 0);
  EXPECT_EQ(fs.flush(f), 0);
  fs.close(f);
  EXPECT_EQ(PackFileOpenMemberCount(), 0);
}

TEST_F(PackFile, ReadsAndSeeksStayWithinTheMember) {
  void* f = fs.open("TEN.BIN", "rb");
  ASSERT_NE(f, nullptr);
  char buffer[16];
  // Returns 4 * 2 = 8 bytes, where fread would return 2 items.
  EXPECT_EQ(fs.read(buffer, 4, 2, f), 8u);  // bytes, not items
  EXPECT_EQ(fs.read(buffer, 1, 16, f), 2u);
  EXPECT_EQ(std::string(buffer, 2), "89");
  const std::pair<long, int> seeks[] = {{3, SEEK_SET}, {-1, SEEK_END}, {50, SEEK_CUR}, {-50, SEEK_CUR}};
  // Seeks are held within the 10-byte member and still report success: 9 + 50 stops at 10, and 10
  // - 50 stops at 0.
  const long expected[] = {3, 9, 10, 0};
  for (size_t i = 0; i < std::size(seeks); ++i) {
    EXPECT_EQ(fs.seek(f, seeks[i].first, seeks[i].second), 0);
    EXPECT_EQ(fs.tell(f), expected[i]) << i;
  }
  fs.close(f);
}

TEST(PackFileLayer, DamagedPacksAndDevicePaths) {
  TempDir dir;
  ScopedCurrentDir cd(dir.Path());
  std::string bytes = bigfile::PackFileBytes({{"a", "aaaa"}, {"b", "bbbb"}});
  bigfile::WriteFile(dir.Path() / "cut.pak", bytes.substr(0, bytes.size() - 2));
  bigfile::WriteFile(dir.Path() / "short.pak", bytes.substr(0, 20));
  testsupport::LogCapture log;
  EXPECT_EQ(PackFileOpenPack("short.pak"), 0);
  // A pack that lost its last two bytes still opens; just the member reaching past the end is left
  // out.
  ASSERT_EQ(PackFileOpenPack("cut.pak"), 1);
  const gfx::FileFunctions fs = PackFileFunctions();
  EXPECT_EQ(fs.exists("a"), 1);
  EXPECT_EQ(fs.exists("b"), 0);  // runs past the end of the pack
  EXPECT_TRUE(log.Contains("TPackFile::Open"));
  PackFileCloseAll();

  // A path without a device gets host: in front, and backslashes become forward slashes.
  EXPECT_EQ(PackDevicePath("DATA\\x.pak"), "host:DATA/x.pak");
  EXPECT_EQ(PackDevicePath("cd:\\x.pak"), "cd:/x.pak");
  // The 5 characters of host: and the 300 letters are cut to 255.
  EXPECT_EQ(PackDevicePath(std::string(300, 'a').c_str()).size(), 255u);
}

}  // namespace
