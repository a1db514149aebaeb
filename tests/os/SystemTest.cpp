#include <gtest/gtest.h>

#include <fcntl.h>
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

TEST(InstanceLock, ASecondCopyFindsTheLockTaken) {
  testsupport::TempDir dir;
  setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
  ASSERT_TRUE(os::AcquireInstanceLock("sv3-test"));
  EXPECT_TRUE(os::AcquireInstanceLock("sv3-test"));  // this copy holds it already
  const pid_t child = fork();
  if (child == 0) {
    os::ReleaseInstanceLock();  // the child starts as a fresh copy would, without the lock
    _exit(os::AcquireInstanceLock("sv3-test") ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the second copy must be refused";
  os::ReleaseInstanceLock();
  const pid_t after = fork();
  if (after == 0) _exit(os::AcquireInstanceLock("sv3-test") ? 1 : 0);
  waitpid(after, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 1) << "released: the next copy runs";
  unsetenv("XDG_RUNTIME_DIR");
}

// Without a runtime folder (no login session) the lock lives in the player's data folder, made on
// first use: not in the shared temporary folder, where another account could take it first.
TEST(InstanceLock, WithoutARuntimeFolderTheLockIsInThePlayersDataFolder) {
  testsupport::TempDir data;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string savedRuntime = runtime ? runtime : "";
  unsetenv("XDG_RUNTIME_DIR");
  setenv("XDG_DATA_HOME", (data.Path() / "share").c_str(), 1);
  const std::string path = os::InstanceLockPath("sv3-test");
  EXPECT_EQ(path, (data.Path() / "share/sv3-test/sv3-test.lock").string());
  ASSERT_TRUE(os::AcquireInstanceLock("sv3-test"));
  EXPECT_TRUE(std::filesystem::exists(path));
  const pid_t child = fork();
  if (child == 0) {
    os::ReleaseInstanceLock();
    _exit(os::AcquireInstanceLock("sv3-test") ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the second copy must be refused";
  os::ReleaseInstanceLock();
  unsetenv("XDG_DATA_HOME");
  if (runtime) setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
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
