/*
 * Checks reading game files through gFileInterface when archives are mounted over a folder of
 * loose files. The fixture works inside a temporary folder; tests build archives with BfzWriter or
 * write raw bytes, mount them, and then open, read, seek or write by path. A path is turned into a
 * key that ignores case, looked up in the mounted archives with LOC ahead of DATA, and sought on
 * disk when neither holds it. Failures are checked through the log, standard output and the queue
 * of player notices, so captures have to start before the mount or open they watch.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/BfzFileFunctions.h"
#include "core/Crc32String.h"
#include "core/DataPaths.h"
#include "core/FileInterface.h"
#include "core/PlayerNotices.h"
#include "core/TBfzArchive.h"
#include "core/TBfzFileSystem.h"
#include "bfzpack/BfzWriter.h"
#include "os/Compression.h"
#include "support/LogCapture.h"
#include "support/MountedArchives.h"
#include "support/TempDir.h"

namespace {
using testsupport::LogCapture;
using testsupport::MountedArchives;
using testsupport::ScopedCurrentDir;
using testsupport::TempDir;

// A data root with the archives mounted over it.
class Archives : public ::testing::Test {
 protected:
  // A null writer leaves that archive as it is on disk, which lets tests mount files they wrote or
  // damaged themselves. A second call replaces the earlier mount.
  void Mount(const bfz::BfzWriter* data, const bfz::BfzWriter* loc) { mounted.emplace(dir.Path(), data, loc); }
  void Mount(const bfz::BfzWriter& data) { Mount(&data, nullptr); }

  // The whole content of a file read through the table, or nullopt when it does not open.
  static std::optional<std::string> ReadAll(const char* path) {
    void* f = gFileInterface->open(path, "rb");
    if (!f) return std::nullopt;
    // GetFileLength leaves the position at the start, so the read begins at byte 0. The string is
    // then cut to the count really read; an empty file gives an empty string, not nullopt.
    std::string out(GetFileLength(f), '\0');
    out.resize(gFileInterface->read(out.data(), 1, out.size(), f));
    gFileInterface->close(f);
    return out;
  }

  // The size is that of the buffer handed to gets, terminator included, so 4 yields pieces of at
  // most 3 characters. A file that does not open gives no lines, the same as an empty one.
  static std::vector<std::string> Lines(const char* path, int size) {
    std::vector<std::string> lines;
    void* f = gFileInterface->open(path, "rb");
    if (!f) return lines;
    std::vector<char> buffer(size);
    while (gFileInterface->gets(buffer.data(), size, f)) lines.emplace_back(buffer.data());
    gFileInterface->close(f);
    return lines;
  }

  // The order matters: the folder must exist before it becomes the current one, and destruction
  // runs backwards, so the archives are unmounted and the old current folder is restored before
  // the folder is deleted.
  TempDir dir;
  ScopedCurrentDir cd{dir.Path()};
  std::optional<MountedArchives> mounted;
};

TEST(BfzKeys, KeyIsTheCrcOfTheUpperCasedPath) {
  // The standard check value of CRC-32, which pins down the polynomial and the bit order.
  EXPECT_EQ(Crc32String("123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc32String(nullptr), 0u);
  uint64_t key = 0;
  ASSERT_TRUE(BfzPathKey("textes\\Fonts\\a.txt", &key));
  EXPECT_EQ(key, Crc32String("TEXTES\\FONTS\\A.TXT"));
  // Bytes above 0x7F are hashed as they are, whatever their case.
  ASSERT_TRUE(BfzPathKey("sc\xE9nario\\x", &key));
  EXPECT_EQ(key, Crc32String("SC\xE9NARIO\\X"));
  // 255 characters is the longest path that gets a key; at 256 the function reports failure.
  EXPECT_TRUE(BfzPathKey(std::string(255, 'a').c_str(), &key));
  EXPECT_FALSE(BfzPathKey(std::string(256, 'a').c_str(), &key));
}

// The same path is in both archives under different spellings, and the LOC content is the one
// read. Menu.lua is only in DATA and is still found.
TEST_F(Archives, PathsOpenInAnyCaseAndLocOverridesData) {
  bfz::BfzWriter data, loc;
  data.Add("TEXTES\\Textes.txt", "data texts");
  data.Add("Scripts\\Menu.lua", std::string(5000, 'x'));
  loc.Add("textes\\TEXTES.TXT", "localised texts");
  Mount(&data, &loc);
  EXPECT_EQ(ReadAll("textes\\textes.txt"), "localised texts");
  EXPECT_EQ(ReadAll("TEXTES\\TEXTES.TXT"), "localised texts");
  EXPECT_EQ(ReadAll("SCRIPTS\\menu.LUA"), std::string(5000, 'x'));
  // Forward slashes make another key: the loose file is asked for, and there is none.
  EXPECT_EQ(ReadAll("TEXTES/TEXTES.TXT"), std::nullopt);
  EXPECT_EQ(ReadAll("SCRIPTS\\NONE.LUA"), std::nullopt);
}

TEST_F(Archives, FirstOfTwoEqualKeysWinsAndTheSecondIsLogged) {
  bfz::BfzWriter data;
  data.Add("A.TXT", "first");
  data.Add("B.TXT", "other");
  data.Add("a.txt", "second");
  // Has to exist before the mount, because the repeated key is reported while the archive loads.
  testsupport::LogCapture log;
  Mount(data);
  EXPECT_EQ(ReadAll("A.TXT"), "first");
  // Entries are numbered from 0, so the third one added, a.txt, is entry 2; it shares its key with
  // A.TXT as case is ignored.
  char line[160];
  std::snprintf(line, sizeof line,
                "ERROR in TBfzArchive::Load(BIGFILES\\DATA.BFZ): entry 2 repeats the key %08X of an earlier entry, "
                "which is kept",
                static_cast<unsigned>(Crc32String("A.TXT")));
  EXPECT_TRUE(log.Contains(line));
  EXPECT_FALSE(log.Contains("entry 1 repeats"));
}

TEST_F(Archives, StoredMembersAreNotInflatedAndPackedOnesAre) {
  // A valid compressed stream used as plain content: it must come back byte for byte, which shows
  // that the entry, not the look of its data, decides about inflating.
  const std::string stream = os::Compress("hello hello hello hello");
  std::string big;
  // Makes 388670 bytes, so the packed path is also tried on a member of some size.
  for (int i = 0; i < 100000; ++i) big += std::to_string(i % 977) + ",";
  bfz::BfzWriter data;
  data.AddStored("RAW.BIN", stream);
  data.Add("BIG.TXT", big);
  data.Add("EMPTY.TXT", "");
  Mount(data);
  EXPECT_EQ(ReadAll("RAW.BIN"), stream);
  EXPECT_EQ(ReadAll("BIG.TXT"), big);

  void* f = gFileInterface->open("EMPTY.TXT", "rb");
  ASSERT_NE(f, nullptr);
  char line[8];
  // An empty member is at its end as soon as it is opened, while C's feof turns true only after a
  // read has hit the end.
  EXPECT_EQ(gFileInterface->eof(f), 1);
  EXPECT_EQ(gFileInterface->gets(line, sizeof line, f), nullptr);
  EXPECT_EQ(GetFileLength(f), 0u);
  gFileInterface->close(f);
}

// Members turn CR LF into LF on line reads, but only when both bytes fall into the same read; a CR
// on its own is kept. Line reads also stop when the buffer is full, and the next call goes on from
// there.
TEST_F(Archives, LineReadsOfMembers) {
  struct Case {
    std::string content;
    int size;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"A\r\nB", 16, {"A\n", "B"}},
      {"A\rB\n", 16, {"A\rB\n"}},
      {"one\ntwo\n", 16, {"one\n", "two\n"}},
      {"abcdefgh\n", 4, {"abc", "def", "gh\n"}},
      // The CR is the last byte of the first read: it stays, and its LF starts the next line.
      {"ab\r\ncd", 4, {"ab\r", "\n", "cd"}},
      {"A\r\n\r\nB\r\n", 64, {"A\n", "\n", "B\n"}},
  };
  bfz::BfzWriter data;
  for (size_t i = 0; i < std::size(cases); ++i) data.Add("LINES" + std::to_string(i), cases[i].content);
  Mount(data);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(Lines(("LINES" + std::to_string(i)).c_str(), cases[i].size), cases[i].lines) << "case " << i;

  void* f = gFileInterface->open("LINES0", "rb");
  // One byte has room for the terminator only: gets returns null and does not move the position.
  char tiny[1];
  EXPECT_EQ(gFileInterface->gets(tiny, 1, f), nullptr);
  EXPECT_EQ(gFileInterface->tell(f), 0);
  gFileInterface->close(f);
}

TEST_F(Archives, SeekTellEofAndReadsOfMembers) {
  bfz::BfzWriter data;
  data.Add("TEN.BIN", "0123456789");
  Mount(data);
  void* f = gFileInterface->open("TEN.BIN", "rb");
  ASSERT_NE(f, nullptr);
  struct Step {
    long offset;
    int whence;
    long position;
    int eof;
  };
  // The steps run on one handle, so each starts where the last one ended: 4, then 4 + 3 = 7, 10 -
  // 2 = 8, 10 + 0 = 10 and 10 + 5 = 15. An unknown whence leaves 15 in place and still returns 0.
  // End of file means a position of 10 or more.
  const Step steps[] = {{4, SEEK_SET, 4, 0}, {3, SEEK_CUR, 7, 0},   {-2, SEEK_END, 8, 0},
                        {0, SEEK_END, 10, 1}, {5, SEEK_END, 15, 1}, {2, 42, 15, 1}};
  for (const Step& s : steps) {
    EXPECT_EQ(gFileInterface->seek(f, s.offset, s.whence), 0);
    EXPECT_EQ(gFileInterface->tell(f), s.position) << s.offset << "/" << s.whence;
    EXPECT_EQ(gFileInterface->eof(f), s.eof) << s.offset << "/" << s.whence;
  }
  char buffer[16] = {};
  EXPECT_EQ(gFileInterface->read(buffer, 1, 4, f), 0u);  // past the end: nothing
  gFileInterface->seek(f, -1, SEEK_SET);                  // before the start: nothing either
  EXPECT_EQ(gFileInterface->read(buffer, 1, 4, f), 0u);
  EXPECT_EQ(gFileInterface->eof(f), 1);

  // Whole items only: 10 bytes hold two items of 4.
  gFileInterface->seek(f, 0, SEEK_SET);
  // The return value counts whole items, 10 / 4 = 2, yet the 2 bytes of the unfinished third item
  // are copied as well, as the next check shows.
  EXPECT_EQ(gFileInterface->read(buffer, 4, 3, f), 2u);
  EXPECT_EQ(std::string(buffer, 10), "0123456789");
  EXPECT_EQ(gFileInterface->read(buffer, 0, 3, f), 0u);
  gFileInterface->close(f);
}

TEST_F(Archives, MembersOpenedForWritingStayUnchanged) {
  bfz::BfzWriter data;
  data.Add("SAVE\\GAME.DAT", "saved");
  Mount(data);
  // The open succeeds because the archive holds the path, whatever the mode. Writes then report 0
  // items, flush and close report success, and nothing is created on disk.
  void* f = gFileInterface->open("save\\game.dat", "wb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(gFileInterface->write("other", 1, 5, f), 0u);
  EXPECT_EQ(gFileInterface->flush(f), 0);
  EXPECT_EQ(gFileInterface->close(f), 0);
  EXPECT_EQ(ReadAll("SAVE\\GAME.DAT"), "saved");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "save"));
}

TEST_F(Archives, LooseFilesServeWhatNoArchiveHolds) {
  // Holds 10 + 9 = 19 bytes, the length expected further down.
  dir.Write("Textes/Loose.txt", "line one\r\nline two\n");
  std::filesystem::create_directories(dir.Path() / "Save");
  bfz::BfzWriter data;
  data.Add("INSIDE.TXT", "in");
  Mount(data);
  EXPECT_EQ(gFileInterface->exists("INSIDE.TXT"), 1);
  // On disk the name is Textes/Loose.txt: loose files are found in any case and with backslashes
  // too.
  EXPECT_EQ(gFileInterface->exists("textes\\loose.txt"), 1);
  EXPECT_EQ(gFileInterface->exists("SAVE"), 1);  // a folder on disk
  EXPECT_EQ(gFileInterface->exists("NOWHERE.TXT"), 0);
  // Too long to get a key, and reported as missing.
  EXPECT_EQ(gFileInterface->exists(std::string(300, 'a').c_str()), 0);

  // Loose files keep the C library's behaviour: gets leaves CR LF alone.
  EXPECT_EQ(Lines("TEXTES\\LOOSE.TXT", 64), (std::vector<std::string>{"line one\r\n", "line two\n"}));
  void* f = gFileInterface->open("TEXTES\\LOOSE.TXT", "rb");
  ASSERT_NE(f, nullptr);
  char buffer[4];
  ASSERT_EQ(gFileInterface->read(buffer, 1, 4, f), 4u);
  EXPECT_EQ(GetFileLength(f), 19u);
  EXPECT_EQ(gFileInterface->tell(f), 0);  // measuring put it back at its start
  ASSERT_EQ(gFileInterface->read(buffer, 1, 4, f), 4u);
  EXPECT_EQ(std::string(buffer, 4), "line");
  EXPECT_EQ(gFileInterface->eof(f), 0);
  gFileInterface->close(f);

  // The existing folder Save is matched in spite of its case, so the new file lands inside it.
  void* w = gFileInterface->open("SAVE\\new.dat", "wb");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(gFileInterface->write("abc", 1, 3, w), 3u);
  EXPECT_EQ(gFileInterface->flush(w), 0);
  gFileInterface->close(w);
  EXPECT_EQ(ReadAll("save\\NEW.DAT"), "abc");
}

TEST_F(Archives, MountPrintsTwoLinesAndMissingArchivesLeaveLooseFiles) {
  bfz::BfzWriter data;
  data.Add("A", "a");
  ::testing::internal::CaptureStdout();
  // Only DATA is written, so LOC gets its loading line but no line saying that it was loaded.
  Mount(data);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "loading BIGFILES\\DATA.BFZ...\nBIGFILES\\DATA.BFZ was loaded\nloading BIGFILES\\LOC.BFZ...\n");
  mounted.reset();

  dir.Write("A", "loose");
  // With the whole archive folder gone, mounting still goes through and the loose file of the same
  // name is served.
  std::filesystem::remove_all(dir.Path() / "BIGFILES");
  Mount(nullptr, nullptr);
  EXPECT_EQ(ReadAll("A"), "loose");
}

TEST_F(Archives, LocIsLocalWhenTheDataArchiveComesFromElsewhere) {
  TempDir disc;
  bfz::BfzWriter discData, loc;
  discData.Add("A.TXT", "disc");
  discData.Write(disc.Path() / "BIGFILES/DATA.BFZ");
  loc.Add("B.TXT", "local");
  const std::string saved = gDataArchivePath;
  // Must be set before the mount, which takes the path from this global. It is put back right
  // after, and the disc's member still opens. LOC is found under the current folder regardless.
  std::snprintf(gDataArchivePath, sizeof gDataArchivePath, "%s/BIGFILES\\DATA.BFZ", disc.Path().c_str());
  Mount(nullptr, &loc);
  std::strcpy(gDataArchivePath, saved.c_str());
  EXPECT_EQ(ReadAll("A.TXT"), "disc");
  EXPECT_EQ(ReadAll("B.TXT"), "local");
}

TEST_F(Archives, InstallingAgainAfterAKitRestartServesMembers) {
  bfz::BfzWriter data;
  data.Add("A.TXT", "member");
  Mount(data);
  // Only the table is reset; the archives stay mounted, so installing the functions again is
  // enough to reach their members, without another mount.
  gfx::ResetFileFunctions();  // what restarting the kit does to the table
  EXPECT_EQ(ReadAll("A.TXT"), std::nullopt);
  InstallArchiveFileFunctions();
  EXPECT_EQ(gFileInterface, gfx::GetFileFunctions());
  EXPECT_EQ(ReadAll("A.TXT"), "member");
  // Functions that the archives do not replace keep the defaults.
  EXPECT_EQ(gFileInterface->puts, gfx::DefaultFileFunctions().puts);
}

TEST_F(Archives, OpenMembersAreCountedAndUnmountForgetsAnArchive) {
  bfz::BfzWriter data;
  data.Add("A.TXT", "a");
  Mount(data);
  // Two opens of one member give two handles, counted and closed separately.
  void* a = gFileInterface->open("A.TXT", "rb");
  void* b = gFileInterface->open("A.TXT", "rb");
  EXPECT_EQ(gBfzFileSystem->OpenMemberCount(), 2);
  gFileInterface->close(a);
  gFileInterface->close(b);
  EXPECT_EQ(gBfzFileSystem->OpenMemberCount(), 0);
  gBfzFileSystem->Unmount("bigfiles\\data.bfz");  // mount paths compare exactly
  EXPECT_EQ(ReadAll("A.TXT"), "a");
  gBfzFileSystem->Unmount("BIGFILES\\DATA.BFZ");
  EXPECT_EQ(ReadAll("A.TXT"), std::nullopt);
}

TEST_F(Archives, DamagedArchivesAreNotMounted) {
  bfz::BfzWriter data;
  data.Add("A.TXT", "a");
  data.Add("B.TXT", "b");
  const std::string bytes = data.Bytes();
  // The first cut ends inside the leading 4 bytes; the second keeps them and one entry of 20
  // bytes, then breaks off 7 bytes into the second entry.
  for (size_t cut : {size_t{2}, size_t{4 + 20 + 7}}) {
    dir.Write("BIGFILES/DATA.BFZ", bytes.substr(0, cut));
    LogCapture log;
    ::testing::internal::CaptureStdout();
    Mount(nullptr, nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "loading BIGFILES\\DATA.BFZ...\nloading BIGFILES\\LOC.BFZ...\n");
    EXPECT_TRUE(log.Contains("TBfzArchive::Load")) << cut;
    EXPECT_EQ(ReadAll("A.TXT"), std::nullopt);
    // Unmounts before the next round overwrites the archive.
    mounted.reset();
  }
}

TEST_F(Archives, DamagedMembersDoNotOpenAndThePlayerIsToldWhichAndWhy) {
  const std::string packed = os::Compress("twelve bytes");
  bfz::BfzWriter data;
  data.Add("GOOD.TXT", "good");
  // The last argument is the size the entry claims after inflating, here set at odds with the
  // data.
  data.AddEntry("GARBAGE.TXT", "not a zlib stream", 40);
  data.AddEntry("LONGER.TXT", packed, 30);   // inflates to 12 bytes, not 30
  data.AddEntry("SHORTER.TXT", packed, 5);   // more than 5 bytes
  data.AddEntry("HUGE.TXT", "x", 0xFFFFFFF0u);  // no room is made for what one byte cannot give
  data.AddStored("CUT.TXT", "this member is cut off by the end of the file");
  // Six entries make the data start at 4 + 6 * 20 = 124. After the 4 bytes of GOOD.TXT the others
  // begin at 128, 145, 165, 185 and 186. CUT.TXT would end at 186 + 45 = 231, and dropping 10
  // bytes leaves a file of 221.
  const std::string bytes = data.Bytes();
  dir.Write("BIGFILES/DATA.BFZ", bytes.substr(0, bytes.size() - 10));
  LogCapture log;
  Mount(nullptr, nullptr);
  EXPECT_EQ(ReadAll("GOOD.TXT"), "good");
  for (const char* path : {"GARBAGE.TXT", "LONGER.TXT", "SHORTER.TXT", "CUT.TXT", "HUGE.TXT"})
    EXPECT_EQ(ReadAll(path), std::nullopt) << path;
  EXPECT_TRUE(log.Contains("does not inflate"));
  EXPECT_TRUE(log.Contains("cannot inflate from 1 to 4294967280 bytes"));
  EXPECT_TRUE(log.Contains("outside the file"));
  // A failed open must not leave a member counted as open.
  EXPECT_EQ(gBfzFileSystem->OpenMemberCount(), 0);
  // Never passed over in silence: the player is told each file and why, on standard error and on
  // screen.
  const std::vector<std::string> told = PendingNotices();
  while (!PendingNotices().empty()) DropOldestNotice();
  // The notices come in the order of the opens above, not of the entries, so CUT.TXT stands before
  // HUGE.TXT. They were copied before the queue was emptied, which keeps them from showing up in
  // later tests.
  const std::vector<std::string> expected = {
      "the file GARBAGE.TXT of BIGFILES\\DATA.BFZ cannot be read: the file at byte 128 does not inflate to 40 bytes",
      "the file LONGER.TXT of BIGFILES\\DATA.BFZ cannot be read: the file at byte 145 does not inflate to 30 bytes",
      "the file SHORTER.TXT of BIGFILES\\DATA.BFZ cannot be read: the file at byte 165 does not inflate to 5 bytes",
      "the file CUT.TXT of BIGFILES\\DATA.BFZ cannot be read: the file at byte 186 (45 bytes) lies outside the file "
      "of 221 bytes",
      "the file HUGE.TXT of BIGFILES\\DATA.BFZ cannot be read: the file at byte 185 cannot inflate from 1 to "
      "4294967280 bytes"};
  EXPECT_EQ(told, expected);
}

}  // namespace
