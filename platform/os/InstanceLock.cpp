#include "os/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace os {
namespace {
int gLockFd = -1;
}  // namespace

std::string InstanceLockPath(std::string_view name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::filesystem::path folder =
      runtime && *runtime ? std::filesystem::path(runtime) : std::filesystem::temp_directory_path();
  return (folder / (std::string(name) + "-" + std::to_string(getuid()) + ".lock")).string();
}

bool AcquireInstanceLock(std::string_view name) {
  if (gLockFd >= 0) return true;
  const int fd = open(InstanceLockPath(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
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
