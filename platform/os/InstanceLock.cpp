#include "os/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "os/PlayerFolders.h"

namespace os {
namespace {
int gLockFd = -1;
}  // namespace

std::string InstanceLockPath(std::string_view name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime == '/')
    return (std::filesystem::path(runtime) / (std::string(name) + "-" + std::to_string(getuid()) + ".lock")).string();
  // Without a runtime folder (no login session) the player's data folder holds it: the shared
  // temporary folder would let another account take the lock first.
  return (PlayerDataFolder(name) / (std::string(name) + ".lock")).string();
}

bool AcquireInstanceLock(std::string_view name) {
  if (gLockFd >= 0) return true;
  const std::filesystem::path path = InstanceLockPath(name);
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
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
