// The save files on disk: their layouts byte by byte, the list of player saves, damaged files
// and a write cut short by the death of the program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>
#include <string>

#include "core/FileInterface.h"
#include "core/PlayerNotices.h"
#include "frontend/SaveFileLayout.h"
#include "frontend/TBackupPC.h"
#include "os/Path.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

// Assembles four bytes with the lowest first, the byte order of the save files: the loop starts at
// byte 3 and shifts it up as the others follow, so 32 EF 00 00 (hex) gives 0xEF32, 61234. The cast
// keeps a byte above 0x7F from being sign-extended over the bytes already read. `at + 3` must lie
// inside `bytes`, which the callers ensure by asserting the size first.
uint32_t U32At(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
  return v;
}

// A game folder with its "Save" folder, the current directory while the test runs.
class SaveFiles : public ::testing::Test {
 protected:
  // The folder is made as "Save" while the game's own paths say "SAVE\", so on a case-sensitive
  // disk these tests also depend on the path lookup matching names without regard to case.
  SaveFiles() : cwd(dir.Path()) { std::filesystem::create_directory(dir.Path() / "Save"); }
  // The notices are the menus' to show: none is left for the tests that follow.
  ~SaveFiles() override {
    while (!PendingNotices().empty()) DropOldestNotice();
  }
  // A file that cannot be opened reads as an empty string rather than as an error, so the tests
  // assert a size or compare the whole content before trusting single bytes.
  std::string File(const std::string& name) {
    std::ifstream in(dir.Path() / "Save" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void Put(const std::string& name, const std::string& bytes) { dir.Write("Save/" + name, bytes); }
  // A player save of the given name, as the game writes it.
  void PlayerSave(const std::string& name, const char* player) {
    // A separate object does the writing, so the fixture's `backup` keeps its own player and best
    // times. Writing a player save also rewrites game.dat, from this object's values: a test that
    // needs particular best times on disk must write them after calling this helper.
    TBackupPC other;
    SetBackupName(other.playerInfo.playerName, player);
    ASSERT_EQ(other.WritePlayerSave(name.c_str()), 1);
  }
  // Must stay declared before `cwd`, whose initializer in the constructor takes the path of this
  // folder.
  testsupport::TempDir dir;
  testsupport::ScopedCurrentDir cwd;
  TBackupPC backup;
};

TEST_F(SaveFiles, TheGameFileHoldsItsFieldsAtTheirPlacesAndReadsBackWhole) {
  SetBackupName(backup.lastGame, "3");
  backup.soundVolume = 40;
  backup.musicVolume = 70;
  backup.voiceOn = 0;
  backup.clippingRatio = 0.25f;
  SetBackupName(backup.bestArcade[0].trackName, "Ring");
  backup.bestArcade[0].slots[kBestLap].value = 61234;
  SetBackupName(backup.bestCatastrophe[5].slots[3].playerName, "Ann");
  backup.bestCatastrophe[5].slots[3].value = 88;
  backup.bestCareer[6].slots[4].value = 2;
  ASSERT_EQ(backup.WriteGameSave(), 1);
  const std::string bytes = File("game.dat");
  // An ASSERT, since the reads below index straight into the string. The size is 82 bytes of
  // options followed by 20 records of 404 bytes (7 arcade, 6 catastrophe, 7 career): 82 + 8080 =
  // 8162.
  ASSERT_EQ(bytes.size(), 8162u);
  EXPECT_EQ(bytes.substr(0, 2), std::string("3\0", 2));
  EXPECT_EQ(static_cast<uint8_t>(bytes[64]), 40);
  EXPECT_EQ(static_cast<uint8_t>(bytes[65]), 70);
  EXPECT_EQ(U32At(bytes, 66), 0u);
  EXPECT_EQ(U32At(bytes, 70), 1u);
  EXPECT_EQ(U32At(bytes, 74), 1u);
  EXPECT_EQ(U32At(bytes, 78), 0x3E800000u);  // 0.25f
  EXPECT_EQ(bytes.substr(82, 5), std::string("Ring\0", 5));
  // A record starts with a 64-byte track name, and each of its five slots is a 64-byte player name
  // and a 4-byte value: 64 + 5 * 68 = 404. The first slot's value therefore sits 64 + 64 = 128
  // bytes into the record.
  EXPECT_EQ(U32At(bytes, 82 + 128), 61234u);
  // The catastrophe records start after seven arcade ones, 82 + 7 * 404 = 2910. The sixth record's
  // fourth slot is then at 2910 + 2020 + 64 + 204 = 5198, and its value 64 bytes further.
  const size_t slot3 = 2910 + 5 * 404 + 64 + 68 * 3;
  EXPECT_EQ(bytes.substr(slot3, 4), std::string("Ann\0", 4));
  EXPECT_EQ(U32At(bytes, slot3 + 64), 88u);
  // The last slot of the last career record: 5334 + 2424 + 128 + 272 = 8158, the final four bytes
  // of the file. A field added or dropped anywhere before it would move it.
  EXPECT_EQ(U32At(bytes, 5334 + 6 * 404 + 128 + 68 * 4), 2u);

  TBackupPC restarted;
  ASSERT_EQ(restarted.ReadGameSave(), 1);
  // Encoding what was read and comparing it with the file covers the fields that have no check of
  // their own here.
  EXPECT_EQ(EncodeGameFile(restarted), bytes);
  EXPECT_EQ(restarted.soundVolume, 40);
  EXPECT_FLOAT_EQ(restarted.clippingRatio, 0.25f);
}

TEST_F(SaveFiles, APlayerSaveHoldsItsFieldsAtTheirPlacesAndRewritesTheGameFile) {
  SetBackupName(backup.playerInfo.playerName, "Ann");
  // Sixteen different values, so that a swapped or shifted byte shows. They are stored in array
  // order, which is why the first four, A0 to A3, read as 0xA3A2A1A0 at offset 80.
  for (int i = 0; i < 16; ++i) backup.controlConfig.productGuid[i] = static_cast<uint8_t>(0xA0 + i);
  backup.controlConfig.actions[17] = 77;
  backup.game.practice[2].levelDone = 1;
  backup.game.trackState[0] = 4;
  backup.game.catastropheLosses = 2;
  SetBackupName(backup.game.catastropheAudience[5].trackName, "C5");
  backup.AddPointToPod("Zed", 12);
  backup.csFlag = 6;
  backup.csMode = 7;
  backup.game.reserved[2] = 9;
  SetBackupName(backup.game.customSpeed, "Module09");
  backup.game.attackUnlocks[1] = 1;
  backup.game.speedUnlocks[3] = 1;
  ASSERT_EQ(backup.WritePlayerSave("5"), 1);
  const std::string bytes = File("5.sav");
  ASSERT_EQ(bytes.size(), 4416u);
  EXPECT_EQ(bytes.substr(0, 4), std::string("Ann\0", 4));
  EXPECT_EQ(U32At(bytes, 64), 8u);
  EXPECT_EQ(U32At(bytes, 68), 4u);  // attack modules: 3 and one unlocked
  EXPECT_EQ(U32At(bytes, 72), 4u);  // speed modules
  EXPECT_EQ(U32At(bytes, 76), 3u);
  EXPECT_EQ(U32At(bytes, 80), 0xA3A2A1A0u);
  EXPECT_EQ(U32At(bytes, 112 + 17 * 4), 77u);
  // Practice entries take 16 bytes with `levelDone` in the last four: 184 + 32 + 12 = 228 for the
  // third entry, directly before the track states at 232.
  EXPECT_EQ(U32At(bytes, 184 + 2 * 16 + 12), 1u);
  EXPECT_EQ(U32At(bytes, 232), 4u);
  EXPECT_EQ(U32At(bytes, 256), 2u);
  EXPECT_EQ(U32At(bytes, 260), 1u);
  // Each audience entry is a 64-byte name and 4 more bytes. The sixth starts at 264 + 340 = 604
  // and ends at 672, where the pods' points begin.
  EXPECT_EQ(bytes.substr(264 + 5 * 68, 3), std::string("C5\0", 3));
  EXPECT_EQ(bytes.substr(672, 4), std::string("Zed\0", 4));
  EXPECT_EQ(U32At(bytes, 672 + 64), 12u);
  // Point records take 72 bytes: the name, the score at 64 and the old score at 68. The second
  // record was given no points, so this is the value it starts with.
  EXPECT_EQ(U32At(bytes, 672 + 72 + 68), 0xFFFFFFFEu);  // second record's old score, -2
  EXPECT_EQ(U32At(bytes, 1248), 6u);
  EXPECT_EQ(U32At(bytes, 1252), 7u);
  EXPECT_EQ(U32At(bytes, 4084 + 8), 9u);
  EXPECT_EQ(bytes.substr(4288, 9), std::string("Module09\0", 9));
  EXPECT_EQ(U32At(bytes, 4368 + 4), 1u);
  EXPECT_EQ(U32At(bytes, 4400 + 12), 1u);
  // Saving a player also records the save's name as the last game, in game.dat.
  EXPECT_EQ(File("game.dat").substr(0, 2), std::string("5\0", 2));

  TBackupPC loaded;
  ASSERT_EQ(loaded.LoadPlayerSave("5"), 1);
  EXPECT_EQ(EncodePlayerSave(loaded), bytes);
  EXPECT_STREQ(loaded.lastGame, "5");
}

TEST_F(SaveFiles, AFirstRunHasNoGameFileAndKeepsItsDefaults) {
  testsupport::LogCapture log;
  // A missing file has a result of its own, -5, distinct from the -1 of a damaged one.
  EXPECT_EQ(backup.ReadGameSave(), -5);
  EXPECT_TRUE(log.Contains("Cannot open the file 'SAVE\\game.dat' in read mode !"));
  EXPECT_EQ(backup.soundVolume, 100);
  EXPECT_EQ(backup.LoadPlayerSave("1"), -1);
}

TEST_F(SaveFiles, ADamagedGameFileIsRefusedAndChangesNothing) {
  SetBackupName(backup.bestArcade[0].trackName, "Ring");
  backup.bestArcade[0].slots[0].value = 1000;
  ASSERT_EQ(backup.WriteGameSave(), 1);
  const std::string good = File("game.dat");
  // Overwrites bytes in a copy of the good file without changing its length, so that a case is
  // refused for the value it damages and not for its size.
  const auto with = [&good](size_t at, std::string bytes) { return std::string(good).replace(at, bytes.size(), bytes); };
  const struct {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"short", good.substr(0, 8161), "too short"},
      {"empty", "", "too short"},
      {"long", good + '\0', "too long"},
      {"unended name", with(82, std::string(64, 'x')), "a name has no end"},
      {"volume", with(64, "\xC8"), "a volume is out of range"},
      {"flag", with(66, "\x02"), "neither 0 nor 1"},
      {"nan ratio", with(78, std::string("\x00\x00\xC0\x7F", 4)), "clipping ratio"},
  };
  // The cases run in order in one folder and the files set aside stay there, so each case's
  // expected name depends on its position in the table.
  for (const auto& c : cases) {
    Put("game.dat", c.bytes);
    TBackupPC reader;
    SetBackupName(reader.bestArcade[0].trackName, "Kept");
    testsupport::LogCapture log;
    EXPECT_EQ(reader.ReadGameSave(), -1) << c.what;
    EXPECT_TRUE(log.Contains("The file 'SAVE\\game.dat' is damaged")) << c.what;
    EXPECT_TRUE(log.Contains(c.reason)) << c.what;
    EXPECT_STREQ(reader.bestArcade[0].trackName, "Kept") << c.what;
    EXPECT_FLOAT_EQ(reader.clippingRatio, 0.5f) << c.what;
    // Set aside beside itself, each under a name of its own, for the next write not to replace it.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "Save/game.dat")) << c.what;
    // The first file set aside gets the plain suffix. Later ones count from 2: the case at index 1
    // gives "game.dat.damaged-2", the last of the seven "game.dat.damaged-7".
    const std::string aside = &c == cases ? "game.dat.damaged" : "game.dat.damaged-" + std::to_string(&c - cases + 1);
    EXPECT_EQ(File(aside), c.bytes) << c.what;
    // The newest notice is the last one. The test for an empty list keeps `back()` from being
    // called on nothing, so a notice that was not given fails the check below instead of crashing.
    const std::string told = PendingNotices().empty() ? "" : PendingNotices().back();
    EXPECT_TRUE(told.starts_with("the options and best times file '" + os::ResolvePath("SAVE\\game.dat") +
                                 "' is damaged (") &&
                told.ends_with("): set aside as '" + os::ResolvePath("SAVE\\" + aside) + "'") &&
                told.find(c.reason) != std::string::npos)
        << told;
  }
}

TEST_F(SaveFiles, ADamagedPlayerSaveIsRefusedAndThePlayerKeepsTheGameInHand) {
  PlayerSave("2", "Ann");
  const std::string good = File("2.sav");
  SetBackupName(backup.playerInfo.playerName, "Bob");
  backup.game.trackState[1] = 3;
  // Counts of pods and modules other than its unlocks make: bytes of no save, or a save written over.
  std::string miscounted = good;
  // The lowest byte of the pod count, 8 in a good save. The length and the names stay valid, so
  // only a comparison of the count with the unlocks can refuse this file.
  miscounted[64] = 99;
  // In order: cut short, two bytes too long, a player name that fills its 64 bytes without an end,
  // and the wrong count.
  for (const std::string& bad : {good.substr(0, 4000), good + "xx", std::string(64, 'x') + good.substr(64), miscounted}) {
    Put("2.sav", bad);
    testsupport::LogCapture log;
    EXPECT_EQ(backup.LoadPlayerSave("2"), -1);
    EXPECT_TRUE(log.Contains("The file 'SAVE\\2.sav' is damaged"));
    EXPECT_STREQ(backup.playerInfo.playerName, "Bob");
    EXPECT_EQ(backup.game.trackState[1], 3);
  }
  // Names that would reach outside the folder are not save names.
  testsupport::LogCapture log;
  // Each operation must refuse the name by itself. `IsPlayerSaveFree` answers 0, not free, so that
  // a caller looking for a free name does not take one of these.
  for (const char* name : {"../game", "a\\b", "", static_cast<const char*>(nullptr)}) {
    EXPECT_EQ(backup.WritePlayerSave(name), -1);
    EXPECT_EQ(backup.LoadPlayerSave(name), -1);
    EXPECT_EQ(backup.DeletePlayerSave(name), -1);
    EXPECT_EQ(backup.IsPlayerSaveFree(name), 0);
  }
  EXPECT_TRUE(log.Contains("BACKUP_PC ERROR in TBackupPC::WritePlayerSave(): 'fileName' is NULL !"));
  // Where "../game" would have landed had it been joined to the save folder unchecked.
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "game.sav"));
}

// The control configurations' file: a version, a count and the records, refused whole when any
// of that does not hold.
TEST(ControlsFile, RecordsReadBackAndADamagedFileIsRefusedWithNothingTaken) {
  TBackupControlConfig pad{};
  pad.productGuid[0] = 7;
  pad.instanceGuid[15] = 9;
  // The values run from -7 to 10, so negative actions must survive the trip through the file as
  // well.
  for (int32_t a = 0; a < 18; ++a) pad.actions[a] = a - 7;
  const std::string bytes = EncodeControlsFile({pad, TBackupControlConfig{}});
  ASSERT_EQ(bytes.size(), 8 + 2 * kControlsRecordSize);
  std::vector<TBackupControlConfig> read;
  const char* why = nullptr;
  ASSERT_EQ(DecodeControlsFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), read, &why), 1);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(std::memcmp(&read[0], &pad, sizeof pad), 0);

  // The header is the version in the first four bytes and the record count in the next four.
  // `tooMany` announces three records where the bytes hold two; the cut to 6 bytes in the list
  // below ends inside the header itself.
  std::string otherVersion = bytes, tooMany = bytes;
  otherVersion[0] = 2;
  tooMany[4] = 3;
  for (const std::string& bad : {otherVersion, tooMany, bytes.substr(0, bytes.size() - 1), bytes + '\0',
                                 bytes.substr(0, 6)}) {
    // Starts with one record, so that a decoder which cleared the vector or added to it before
    // refusing the file would change its size.
    std::vector<TBackupControlConfig> kept = {pad};
    why = nullptr;
    EXPECT_EQ(DecodeControlsFile(reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), kept, &why), 0);
    EXPECT_NE(why, nullptr);
    EXPECT_EQ(kept.size(), 1u) << "nothing taken from a damaged file";
  }
}

// The names alone decide: the files are written empty. "12.old.sav" counts as 12, the part before
// its first dot, while "9.dat" and "20.sav.tmp" do not end in the save extension, so the last case
// gives 13 and not 21.
TEST_F(SaveFiles, TheNextSaveNameFollowsTheHighestNumberWhateverTheHoles) {
  const struct {
    std::vector<std::string> files;
    int next;
  } cases[] = {
      {{}, 1},
      {{"1.sav", "7.sav", "abc.sav"}, 8},
      {{"1.sav", "2.sav", "4.sav"}, 5},
      {{"12.old.sav", "3.SAV", "9.dat", "20.sav.tmp"}, 13},
  };
  for (const auto& c : cases) {
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path() / "Save")) std::filesystem::remove(entry);
    for (const std::string& file : c.files) Put(file, "");
    EXPECT_EQ(backup.MakeBackupName(), c.next) << c.files.size();
  }
}

TEST_F(SaveFiles, TheListShowsEveryReadableSaveByItsBaseName) {
  EXPECT_EQ(backup.BuildPlayerSaveList(0), 0);
  EXPECT_EQ(backup.currentSave, nullptr);
  PlayerSave("1", "Ann");
  PlayerSave("4", "Bob");
  // Bob's save now has the base name "12" but not the file name that base name leads to. Once
  // 12.sav exists, both files list as "12" and both show Cid, so Bob appears nowhere.
  std::filesystem::rename(dir.Path() / "Save" / "4.sav", dir.Path() / "Save" / "12.old.sav");
  PlayerSave("12", "Cid");  // the list reads a base name's own save
  Put("7.sav", "broken");
  ASSERT_EQ(backup.BuildPlayerSaveList(0), 3);
  // A multiset, because the order of a directory's entries is not fixed and the same line is
  // expected twice.
  std::multiset<std::string> listed;
  for (auto* n = backup.saveList.head; n; n = n->next)
    listed.insert(std::string(n->value.saveName) + "=" + n->value.info.playerName);
  EXPECT_EQ(listed, (std::multiset<std::string>{"1=Ann", "12=Cid", "12=Cid"}));
  EXPECT_EQ(backup.currentSave, backup.saveList.head);
  EXPECT_EQ(backup.CanLoad(), 1);
  // Positions count from 0: with three saves listed, 2 is the tail and 3 is refused.
  EXPECT_EQ(backup.GoToPlayerSaveAt(2), 1);
  EXPECT_EQ(backup.currentSave, backup.saveList.tail);
  EXPECT_EQ(backup.GoToPlayerSaveAt(3), 0);
  SetBackupName(backup.playerInfo.playerName, "Ann");
  EXPECT_STREQ(backup.FindPlayerSave(), "1");

  EXPECT_EQ(backup.IsPlayerSaveFree("1"), 0);
  EXPECT_EQ(backup.DeletePlayerSave("1"), 1);
  EXPECT_EQ(backup.IsPlayerSaveFree("1"), 1);
  EXPECT_EQ(backup.DeletePlayerSave("1"), -1);
  EXPECT_EQ(backup.saveList.count, 3);  // the list is only rebuilt on request
}

TEST_F(SaveFiles, BestValuesOutliveARestart) {
  SetBackupName(backup.bestCatastrophe[1].trackName, "Ring");
  SetBackupName(backup.bestCatastrophe[1].slots[kBestRaceTime].playerName, "Ann");
  backup.bestCatastrophe[1].slots[kBestRaceTime].value = 95000;
  ASSERT_EQ(backup.WriteGameSave(), 1);
  TBackupPC restarted;
  ASSERT_EQ(restarted.ReadGameSave(), 1);
  EXPECT_EQ(std::memcmp(restarted.bestCatastrophe, backup.bestCatastrophe, sizeof backup.bestCatastrophe), 0);
}

// Writes half of what it is given and then kills its own process, as a crash in the middle of a
// save would.
size_t WriteHalfThenDie(const void* data, size_t itemSize, size_t itemCount, void* handle) {
  // Halves the number of items, not of bytes: a writer that passed its data as one single item
  // would get nothing written, since 1 / 2 is 0.
  std::fwrite(data, itemSize, itemCount / 2, static_cast<FILE*>(handle));
  // Pushes the half out of the stream's buffer, which would otherwise vanish with the process and
  // leave no partly written file to test against.
  std::fflush(static_cast<FILE*>(handle));
  // SIGKILL cannot be caught, so no handler, destructor or cleanup of the save code runs after
  // this point.
  kill(getpid(), SIGKILL);
  return 0;
}

TEST_F(SaveFiles, AProgramKilledWhileWritingLeavesThePreviousSaveWhole) {
  PlayerSave("1", "Ann");
  SetBackupName(backup.bestArcade[0].trackName, "Old");
  // Needed after `PlayerSave`, which wrote game.dat from another object without the "Old" track
  // name.
  ASSERT_EQ(backup.WriteGameSave(), 1);
  const std::string oldGame = File("game.dat");
  const std::string oldSave = File("1.sav");
  for (const bool playerSave : {false, true}) {
    // The death has to happen in a child, once for each kind of save. The new names and the
    // replaced write function below exist only in the child's copy of memory, so the parent's
    // `backup` and file interface stay as they were.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      SetBackupName(backup.bestArcade[0].trackName, "New");
      SetBackupName(backup.playerInfo.playerName, "Bob");
      gFileInterface->write = WriteHalfThenDie;
      playerSave ? backup.WritePlayerSave("1") : backup.WriteGameSave();
      // Reached only if the save never called the replaced function; the parent then finds a
      // normal exit and fails at `WIFSIGNALED`. `_exit` rather than `exit` or a return, so the
      // child neither runs the fixture's destructors on the shared folder nor goes on with the
      // remaining tests.
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(File("game.dat"), oldGame);
    EXPECT_EQ(File("1.sav"), oldSave);
  }
  // Whatever the killed children left in the folder must not get in the way of the next start's
  // reading.
  TBackupPC reader;
  ASSERT_EQ(reader.ReadGameSave(), 1);
  EXPECT_STREQ(reader.bestArcade[0].trackName, "Old");
  ASSERT_EQ(reader.LoadPlayerSave("1"), 1);
  EXPECT_STREQ(reader.playerInfo.playerName, "Ann");
}

// Writes half of what it is given and fails as a disk that fills up part-way does.
size_t WriteHalfOnAFullDisk(const void* data, size_t itemSize, size_t itemCount, void* handle) {
  const size_t written = std::fwrite(data, itemSize, itemCount / 2, static_cast<FILE*>(handle));
  // Set after `fwrite`, which may change `errno` itself. The short count tells the caller of the
  // failure, and this value supplies the reason quoted in the message.
  errno = ENOSPC;
  return written;
}

TEST_F(SaveFiles, ASaveTheDiskCannotHoldFailsIsSaidAndLeavesThePreviousFilesWhole) {
  PlayerSave("1", "Ann");
  const std::string oldGame = File("game.dat");
  const std::string oldSave = File("1.sav");
  // The file interface is shared by the whole program. The results are kept in variables and
  // checked only after the original function is back, so that no check runs while writing is
  // broken or stderr is captured.
  const auto write = gFileInterface->write;
  gFileInterface->write = WriteHalfOnAFullDisk;
  SetBackupName(backup.playerInfo.playerName, "Bob");
  testing::internal::CaptureStderr();
  const int player = backup.WritePlayerSave("1");
  const int game = backup.WriteGameSave();
  const std::string said = testing::internal::GetCapturedStderr();
  gFileInterface->write = write;
  // The notices are the menus' to show: none is left for the tests that follow.
  while (!PendingNotices().empty()) DropOldestNotice();
  EXPECT_EQ(player, -1);
  EXPECT_EQ(game, -1);
  EXPECT_EQ(File("game.dat"), oldGame);
  EXPECT_EQ(File("1.sav"), oldSave);
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path() / "Save")) left.insert(entry.path().filename());
  EXPECT_EQ(left, (std::set<std::string>{"1.sav", "game.dat"})) << "nothing half-written is left beside them";
  for (const auto& [told, file] : {std::pair{"the profile could not be saved", "SAVE\\1.sav"},
                                   std::pair{"the options and best times could not be saved", "SAVE\\game.dat"}})
    EXPECT_NE(said.find(std::string("skyvolta3: ") + told + ": cannot write '" + os::ResolvePath(file) + "' (" +
                        std::strerror(ENOSPC) + ")"),
              std::string::npos)
        << said;
}

// An installed game's saves live in the player's folder on disk (whose name may be outside ASCII):
// every operation finds them there, and the data folder, the current directory, is never written.
TEST_F(SaveFiles, EveryOperationUsesThePlayersFolderAndLeavesTheDataAlone) {
  testsupport::TempDir home;
  const std::filesystem::path saves = home.Path() / "Andr\xc3\xa9/skyvolta3/SAVE";
  std::filesystem::create_directories(saves);
  // Also a global, set back to "SAVE" below. The checks in between are EXPECTs, which carry on
  // after a failure; an ASSERT would leave the test early and hand this folder, deleted by then,
  // to the following tests.
  gSaveFolder = saves.string();
  SetBackupName(backup.playerInfo.playerName, "Ann");
  SetBackupName(backup.bestArcade[0].trackName, "Ring");
  EXPECT_EQ(backup.WritePlayerSave("1"), 1);
  EXPECT_EQ(backup.WritePlayerSave("4"), 1);
  EXPECT_EQ(backup.IsPlayerSaveFree("4"), 0);
  EXPECT_EQ(backup.DeletePlayerSave("4"), 1);
  TBackupPC reader;
  EXPECT_EQ(reader.ReadGameSave(), 1);
  EXPECT_EQ(reader.BuildPlayerSaveList(0), 1);
  // Save "4" has been deleted, so the highest number left in the player's folder is 1.
  EXPECT_EQ(reader.MakeBackupName(), 2);
  EXPECT_EQ(reader.LoadPlayerSave("1"), 1);
  gSaveFolder = "SAVE";
  EXPECT_STREQ(reader.bestArcade[0].trackName, "Ring");
  EXPECT_STREQ(reader.playerInfo.playerName, "Ann");
  std::set<std::string> written;
  for (const auto& entry : std::filesystem::directory_iterator(saves)) written.insert(entry.path().filename());
  EXPECT_EQ(written, (std::set<std::string>{"1.sav", "game.dat"}));
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path() / "Save"));
}

}  // namespace
