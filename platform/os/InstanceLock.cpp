#include "os/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include "os/PlayerFolders.h"

namespace os {
namespace {
int gLockFd = -1;
}  // namespace

std::string InstanceLockPath(std::string_view name) {
  // Not in $XDG_RUNTIME_DIR, which only some sessions have (so that two copies could each take a
  // lock of their own) and which may be a folder other accounts can write, such as /tmp.
  return (PlayerDataFolder(name) / (std::string(name) + ".lock")).string();
}

bool AcquireInstanceLock(std::string_view name) {
  if (gLockFd >= 0) return true;
  const std::filesystem::path path = InstanceLockPath(name);
  MakePrivateFolders(path.parent_path());
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // A lock file that cannot be made decides nothing: the program runs.
  if (fd < 0) return true;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  gLockFd = fd;
  return true;
}

void ReleaseInstanceLock() {
  if (gLockFd < 0) return;
  close(gLockFd);
  gLockFd = -1;
}

}  // namespace os
