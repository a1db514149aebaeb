/*
 * Packs members with BfzWriter, writes the archive into a temporary folder and loads it back
 * through TBfzArchive. Entry turns a game path into the key the archive is searched by. Load is
 * given relative names, so the working directory must move to the output folder first.
 */
#include "bfzpack/BfzWriter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/TBfzArchive.h"
#include "support/TempDir.h"

namespace {
using testsupport::ScopedCurrentDir;
using testsupport::TempDir;

// Null means either that the path yields no key or that the archive has no such key.
const TBfzEntry* Entry(const TBfzArchive& archive, const char* gamePath) {
  uint64_t key = 0;
  return BfzPathKey(gamePath, &key) ? archive.Find(key) : nullptr;
}

TEST(BfzWriter, CompressesOnlyWhenThatMakesMembersSmaller) {
  // The fixed seed gives the same noise bytes on each run, so the outcome for NOISE.BIN cannot
  // vary.
  std::mt19937 random(7);
  std::string noise(4096, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  TempDir dir;
  bfz::BfzWriter writer;
  writer.Add("TEXT.TXT", std::string(4096, 'a'));
  writer.Add("NOISE.BIN", noise);
  writer.Add("ONE.BIN", "x");
  ASSERT_TRUE(writer.Write(dir.Path() / "A.BFZ"));

  ScopedCurrentDir cd(dir.Path());
  TBfzArchive archive;
  ASSERT_EQ(archive.Load("A.BFZ"), 1);
  const TBfzEntry* text = Entry(archive, "text.txt");
  ASSERT_NE(text, nullptr);
  EXPECT_LT(text->storedLength, text->unpackedLength);
  // Equal lengths mark a member kept as it was.
  for (const char* stored : {"NOISE.BIN", "ONE.BIN"}) {
    const TBfzEntry* e = Entry(archive, stored);
    ASSERT_NE(e, nullptr) << stored;
    EXPECT_EQ(e->storedLength, e->unpackedLength) << stored;
  }
  std::string content(noise.size() + 1, '\0');
  ASSERT_EQ(archive.ReadEntry(*Entry(archive, "NOISE.BIN"), content.data()), 1);
  EXPECT_EQ(content.substr(0, noise.size()), noise);
}

TEST(BfzWriter, FolderMembersAreKeyedByTheirGamePath) {
  TempDir source;
  source.Write("Textes/Fonts/Font.met", "metrics");
  source.Write("sc\xC3\xA9nario/Intro.txt", "intro");  // é on disk is UTF-8
  source.Write("config.ini", "DeviceSelected 0");
  bfz::BfzWriter writer;
  bfz::AddFolder(writer, source.Path());
  TempDir out;
  ASSERT_TRUE(writer.Write(out.Path() / "BIGFILES/DATA.BFZ"));

  ScopedCurrentDir cd(out.Path());
  TBfzArchive archive;
  ASSERT_EQ(archive.Load("BIGFILES\\DATA.BFZ"), 1);
  EXPECT_NE(Entry(archive, "TEXTES\\FONTS\\FONT.MET"), nullptr);
  EXPECT_NE(Entry(archive, "sc\xE9nario\\intro.txt"), nullptr);  // the game asks in Windows-1252
  EXPECT_NE(Entry(archive, "CONFIG.INI"), nullptr);
  // Keys ignore case but not the separator: the same member written with forward slashes is not
  // found.
  EXPECT_EQ(Entry(archive, "TEXTES/FONTS/FONT.MET"), nullptr);
}

}  // namespace
