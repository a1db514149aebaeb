#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "os/DiscDrives.h"
#include "os/InstanceLock.h"
#include "os/PlayerFolders.h"
#include "os/Window.h"
#include "support/TempDir.h"

namespace {

bool Taken() { return os::AcquireInstanceLock("sv3-test") == os::InstanceLockResult::kTaken; }

TEST(InstanceLock, ASecondCopyFindsTheLockTaken) {
  testsupport::TempDir dir;
  setenv("XDG_DATA_HOME", dir.Path().c_str(), 1);
  ASSERT_TRUE(Taken());
  EXPECT_TRUE(Taken());  // this copy holds it already
  const pid_t child = fork();
  if (child == 0) {
    os::ReleaseInstanceLock();  // the child starts as a fresh copy would, without the lock
    _exit(Taken() ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the second copy must be refused";
  os::ReleaseInstanceLock();
  const pid_t after = fork();
  if (after == 0) _exit(Taken() ? 1 : 0);
  waitpid(after, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 1) << "released: the next copy runs";
  unsetenv("XDG_DATA_HOME");
}

// One lock per player, beside the saves it guards in the player's data folder (made on first use,
// the player's alone): a copy started from a desktop session, which has a runtime folder, and one
// from a bare terminal, which has none, take the same lock, and a runtime folder that others can
// write (/tmp) holds none.
TEST(InstanceLock, TheSameLockWhateverTheRuntimeFolder) {
  testsupport::TempDir data, runtime;
  const char* kept = std::getenv("XDG_RUNTIME_DIR");
  const std::string keptRuntime = kept ? kept : "";
  unsetenv("XDG_RUNTIME_DIR");
  setenv("XDG_DATA_HOME", (data.Path() / "share").c_str(), 1);
  const std::string path = os::InstanceLockPath("sv3-test");
  EXPECT_EQ(path, (data.Path() / "share/sv3-test/sv3-test.lock").string());
  for (const char* folder : {runtime.Path().c_str(), "/tmp"}) {
    setenv("XDG_RUNTIME_DIR", folder, 1);
    EXPECT_EQ(os::InstanceLockPath("sv3-test"), path) << folder;
  }
  unsetenv("XDG_RUNTIME_DIR");
  ASSERT_TRUE(Taken());
  EXPECT_TRUE(std::filesystem::exists(path));
  struct stat st{};
  ASSERT_EQ(stat((data.Path() / "share/sv3-test").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  const pid_t child = fork();
  if (child == 0) {
    os::ReleaseInstanceLock();
    setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    _exit(Taken() ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the copy with a runtime folder must be refused";
  os::ReleaseInstanceLock();
  unsetenv("XDG_DATA_HOME");
  if (kept) setenv("XDG_RUNTIME_DIR", keptRuntime.c_str(), 1);
}

// A lock file that cannot be opened for writing (root's, left by a `sudo -E` run, or a folder at
// its name) still keeps a second copy out; one that cannot be opened at all is said, with its path,
// and never taken for a lock held.
TEST(InstanceLock, ALockFileThatCannotBeWrittenStillLocksAndOneThatCannotBeOpenedIsSaid) {
  testsupport::TempDir data;
  setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
  const std::filesystem::path path = os::InstanceLockPath("sv3-test");
  std::filesystem::create_directories(path);  // a folder: open for writing fails with EISDIR
  ASSERT_TRUE(Taken());
  const pid_t child = fork();
  if (child == 0) {
    os::ReleaseInstanceLock();
    _exit(os::AcquireInstanceLock("sv3-test") == os::InstanceLockResult::kHeldByAnother ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the second copy must be refused";
  os::ReleaseInstanceLock();

  std::filesystem::remove(path);
  std::filesystem::create_symlink(data.Path() / "gone/sv3-test.lock", path);  // neither made nor opened
  std::string why;
  EXPECT_EQ(os::AcquireInstanceLock("sv3-test", &why), os::InstanceLockResult::kUnavailable);
  EXPECT_EQ(why, path.string() + ": No such file or directory");
  os::ReleaseInstanceLock();
  unsetenv("XDG_DATA_HOME");
}

TEST(PlayerFolders, TheXdgFoldersWhenSetAndAbsoluteElseTheHomesOwn) {
  struct Case {
    const char* dataHome;  // null: unset
    const char* configHome;
    const char* data;
    const char* config;
  };
  const Case cases[] = {
      {"/x/data", "/x/config", "/x/data/skyvolta3", "/x/config/skyvolta3"},
      {nullptr, nullptr, "/home/ann/.local/share/skyvolta3", "/home/ann/.config/skyvolta3"},
      // Empty and relative values are not valid base folders: the defaults hold.
      {"", "relative/config", "/home/ann/.local/share/skyvolta3", "/home/ann/.config/skyvolta3"},
  };
  const char* home = std::getenv("HOME");
  const std::string savedHome = home ? home : "";
  setenv("HOME", "/home/ann", 1);
  for (const Case& c : cases) {
    c.dataHome ? setenv("XDG_DATA_HOME", c.dataHome, 1) : unsetenv("XDG_DATA_HOME");
    c.configHome ? setenv("XDG_CONFIG_HOME", c.configHome, 1) : unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(os::PlayerDataFolder("skyvolta3"), c.data);
    EXPECT_EQ(os::PlayerConfigFolder("skyvolta3"), c.config);
  }
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_CONFIG_HOME");
  // A relative HOME would put the player's files below the folder the game runs in (its data):
  // the account's own folder is taken instead.
  const passwd* account = getpwuid(getuid());
  ASSERT_NE(account, nullptr);
  setenv("HOME", "relative/home", 1);
  EXPECT_EQ(os::PlayerDataFolder("skyvolta3"), std::filesystem::path(account->pw_dir) / ".local/share/skyvolta3");
  EXPECT_EQ(os::PlayerConfigFolder("skyvolta3"), std::filesystem::path(account->pw_dir) / ".config/skyvolta3");
  home ? setenv("HOME", savedHome.c_str(), 1) : unsetenv("HOME");
}

TEST(PlayerFolders, TheProgramsFolderHoldsTheRunningProgram) {
  const std::filesystem::path folder = os::ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(std::filesystem::exists(folder / "test_os"));
}

TEST(DiscDrives, OnlyDiscFileSystemsAreRoots) {
  const char* mounts =
      "/dev/sda1 / ext4 rw 0 0\n"
      "/dev/sr0 /media/cdrom0 iso9660 ro 0 0\n"
      "/dev/sr1 /media/user/GAME\\040DISC udf ro 0 0\n"
      "tmpfs /tmp tmpfs rw 0 0\n"
      "broken\n";
  EXPECT_EQ(os::ParseDiscRoots(mounts), (std::vector<std::string>{"/media/cdrom0/", "/media/user/GAME DISC/"}));
  os::SetDiscRoots(std::vector<std::string>{"/x/"});
  EXPECT_EQ(os::DiscRoots(), std::vector<std::string>{"/x/"});
  os::SetDiscRoots(std::nullopt);
}

TEST(Window, OpensHiddenOnTheOffscreenDriver) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  auto window = os::Window::Create("Sc\xE9nario", 640, 480);
  ASSERT_NE(window, nullptr);
  EXPECT_NE(window->NativeHandle(), nullptr);
  window->SetPopup(true);
  window->MoveAndResize(0, 0, 320, 240);
  window->Show();
  os::ShowCursor(false);
  os::ShowCursor(true);
}

}  // namespace
