// The player's files at start-up: the single-instance lock, then the saves an earlier run kept in
// the data folder brought over to the player's folder whole, or not at all.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/PlayerNotices.h"
#include "frontend/TBackupPC.h"
#include "game/ConfigIni.h"
#include "game/GameFixture.h"
#include "game/LaunchOptions.h"
#include "game/PlayersSaves.h"
#include "os/InstanceLock.h"
#include "support/TempDir.h"

namespace {

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One start of the program as its entry makes it, in the data folder (the current directory),
// with the player's data folder at `home`; ended by the caller's EndStart.
os::InstanceLockResult StartWithPlayersFolderIn(const std::filesystem::path& home, std::string* why = nullptr) {
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  UsePlayerFolders();
  std::string said;
  return TakePlayersFiles(why ? why : &said);
}

constexpr os::InstanceLockResult kTaken = os::InstanceLockResult::kTaken;

void EndStart() {
  os::ReleaseInstanceLock();
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_CONFIG_HOME");
  gSaveFolder = "SAVE";
  gPlayerConfigIni.clear();
  while (!PendingNotices().empty()) DropOldestNotice();
}

using PlayersSaves = gametest::Game;

// A save that cannot be read stops the copy: nothing is left in the player's place, not even the
// empty folder start-up would make (which every later start would take for a copy done), the
// player is told which file it was, and the next start, the file mended, brings every save over.
TEST_F(PlayersSaves, AFailedFirstCopyLeavesNothingAndTheNextStartCopiesEverySaveOnceMended) {
  WriteData("StartInterface 1\nNoVideo 1\n");
  dir.Write("Save/1.sav", "profile one");
  dir.Write("Save/game.dat", "best times");
  std::filesystem::create_symlink(dir.Path() / "elsewhere/2.sav", dir.Path() / "Save/2.sav");
  testsupport::TempDir home;
  const std::filesystem::path saves = home.Path() / "skyvolta3/SAVE";
  home.Write("skyvolta3/SAVE.copying/game.dat", "half");  // a copy cut short by a crash

  testing::internal::CaptureStderr();
  ASSERT_EQ(StartWithPlayersFolderIn(home.Path()), kTaken);
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_EQ(InitGame(), 1);
  EXPECT_FALSE(std::filesystem::exists(saves));
  EXPECT_FALSE(std::filesystem::exists(home.Path() / "skyvolta3/SAVE.copying"));
  EXPECT_NE(said.find("Save/2.sav' could not be read"), std::string::npos) << said;
  EXPECT_EQ(said.rfind("skyvolta3: ", 0), 0u) << said;
  ASSERT_EQ(PendingNotices().size(), 1u);
  EXPECT_NE(PendingNotices().front().find("2.sav"), std::string::npos);
  EXPECT_EQ(Read(dir.Path() / "Save/1.sav"), "profile one");
  ExitGame();
  EndStart();

  dir.Write("elsewhere/2.sav", "profile two");
  ASSERT_EQ(StartWithPlayersFolderIn(home.Path()), kTaken);
  ASSERT_EQ(InitGame(), 1);
  EXPECT_TRUE(PendingNotices().empty());
  EndStart();
  EXPECT_EQ(Read(saves / "1.sav"), "profile one");
  EXPECT_EQ(Read(saves / "2.sav"), "profile two");
  EXPECT_EQ(Read(saves / "game.dat"), "best times");
  struct stat st{};
  ASSERT_EQ(stat(saves.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "the player's saves are the player's alone";

  // Once there, the player's folder is never written over by the data folder's saves.
  dir.Write("Save/1.sav", "changed since");
  ASSERT_EQ(StartWithPlayersFolderIn(home.Path()), kTaken);
  EndStart();
  EXPECT_EQ(Read(saves / "1.sav"), "profile one");
}

// Copies of the program started at once, each holding what it found until every one has tried:
// one takes the player's files and brings every save over, the others find them taken and touch
// nothing; so too when the lock file cannot be opened for writing (a folder at its name, as a
// file of root's left by a `sudo -E` run).
TEST(PlayersSavesCopiesAtOnce, CopiesOfTheProgramStartedAtOnceEndWithEverySave) {
  constexpr int kSaves = 300, kCopies = 3;
  for (const bool lockIsAFolder : {false, true}) {
    SCOPED_TRACE(lockIsAFolder ? "a folder at the lock's name" : "a lock file it can write");
    testsupport::TempDir data, home;
    for (int i = 0; i < kSaves; ++i) data.Write("SAVE/" + std::to_string(i) + ".sav", "profile " + std::to_string(i));
    if (lockIsAFolder) {
      std::filesystem::create_directories(home.Path() / "skyvolta3/skyvolta3.lock");
      std::filesystem::permissions(home.Path() / "skyvolta3", std::filesystem::perms::owner_all);
    }
    testsupport::ScopedCurrentDir cd{data.Path()};
    int go[2], tried[2], end[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(tried), 0);
    ASSERT_EQ(pipe(end), 0);
    pid_t copies[kCopies];
    for (pid_t& copy : copies) {
      copy = fork();
      if (copy == 0) {
        close(go[1]);
        close(tried[0]);
        close(end[1]);
        char byte;
        // All start together, as soon as the test lets them go.
        if (read(go[0], &byte, 1) != 0) _exit(3);
        const char found = static_cast<char>(StartWithPlayersFolderIn(home.Path()));
        // Each holds what it found until the test has heard from all: the copies overlap.
        if (write(tried[1], &found, 1) != 1) _exit(3);
        if (read(end[0], &byte, 1) != 0) _exit(3);
        _exit(found);
      }
    }
    close(go[0]);
    close(tried[1]);
    close(end[0]);
    close(go[1]);  // let them go
    int taken = 0, held = 0;
    for (int i = 0; i < kCopies; ++i) {
      char found = -1;
      ASSERT_EQ(read(tried[0], &found, 1), 1);
      taken += found == static_cast<char>(kTaken);
      held += found == static_cast<char>(os::InstanceLockResult::kHeldByAnother);
    }
    close(tried[0]);
    close(end[1]);  // and end
    for (const pid_t copy : copies) {
      int status = 0;
      ASSERT_EQ(waitpid(copy, &status, 0), copy);
    }
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(held, kCopies - 1);
    const std::filesystem::path saves = home.Path() / "skyvolta3/SAVE";
    int found = 0;
    for (int i = 0; i < kSaves; ++i)
      found += Read(saves / (std::to_string(i) + ".sav")) == "profile " + std::to_string(i);
    EXPECT_EQ(found, kSaves);
    struct stat st{};
    ASSERT_EQ(stat(saves.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the player's data folder is the player's alone";
    EXPECT_FALSE(std::filesystem::exists(home.Path() / "skyvolta3/SAVE.copying"));
  }
}

// A copy for which no lock can be had (its file can be neither made nor opened) does not start:
// it says so, naming the lock file, and touches none of the player's files.
TEST(PlayersSavesCopiesAtOnce, ACopyThatCanTakeNoLockSaysSoAndTouchesNoSave) {
  testsupport::TempDir data, home;
  data.Write("SAVE/1.sav", "profile one");
  std::filesystem::create_directories(home.Path() / "skyvolta3");
  const std::filesystem::path lock = home.Path() / "skyvolta3/skyvolta3.lock";
  std::filesystem::create_symlink(home.Path() / "gone/skyvolta3.lock", lock);
  testsupport::ScopedCurrentDir cd{data.Path()};
  std::string why;
  EXPECT_EQ(StartWithPlayersFolderIn(home.Path(), &why), os::InstanceLockResult::kUnavailable);
  EndStart();
  EXPECT_NE(why.find(lock.string() + ": No such file or directory"), std::string::npos) << why;
  EXPECT_NE(why.find("does not start"), std::string::npos) << why;
  EXPECT_FALSE(std::filesystem::exists(home.Path() / "skyvolta3/SAVE"));
}

}  // namespace
