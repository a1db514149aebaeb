#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "os/DiscDrives.h"
#include "os/InstanceLock.h"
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
