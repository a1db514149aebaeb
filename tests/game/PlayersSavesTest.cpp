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
bool StartWithPlayersFolderIn(const std::filesystem::path& home) {
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  UsePlayerFolders();
  return TakePlayersFiles();
}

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
  ASSERT_TRUE(StartWithPlayersFolderIn(home.Path()));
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
  ASSERT_TRUE(StartWithPlayersFolderIn(home.Path()));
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
  ASSERT_TRUE(StartWithPlayersFolderIn(home.Path()));
  EndStart();
  EXPECT_EQ(Read(saves / "1.sav"), "profile one");
}

// Copies of the program started at once: one takes the player's files and brings every save
// over, the others find them taken and touch nothing.
TEST(PlayersSavesCopiesAtOnce, CopiesOfTheProgramStartedAtOnceEndWithEverySave) {
  constexpr int kSaves = 300;
  testsupport::TempDir data, home;
  for (int i = 0; i < kSaves; ++i) data.Write("SAVE/" + std::to_string(i) + ".sav", "profile " + std::to_string(i));
  testsupport::ScopedCurrentDir cd{data.Path()};
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  pid_t copies[3];
  for (pid_t& copy : copies) {
    copy = fork();
    if (copy == 0) {
      close(go[1]);
      char byte;
      // Both start together, as soon as the test lets them go.
      if (read(go[0], &byte, 1) != 0) _exit(3);
      const bool alone = StartWithPlayersFolderIn(home.Path());
      _exit(alone ? 0 : 1);
    }
  }
  close(go[0]);
  close(go[1]);
  int ran = 0;
  for (const pid_t copy : copies) {
    int status = 0;
    ASSERT_EQ(waitpid(copy, &status, 0), copy);
    ASSERT_TRUE(WIFEXITED(status));
    ran += WEXITSTATUS(status) == 0;
  }
  EXPECT_GE(ran, 1);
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

}  // namespace
