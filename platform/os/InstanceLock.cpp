#include "os/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

InstanceLockResult AcquireInstanceLock(std::string_view name, std::string* why) {
  if (gLockFd >= 0) return InstanceLockResult::kTaken;
  const std::filesystem::path path = InstanceLockPath(name);
  MakePrivateFolders(path.parent_path());
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // flock needs no more than a descriptor open for reading: a lock file this account may not
  // write (root's, left by a `sudo -E` run) or a folder at its name still locks.
  if (fd < 0) fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) {
    gLockFd = fd;
    return InstanceLockResult::kTaken;
  }
  const int error = errno;
  if (fd >= 0) close(fd);
  if (error == EWOULDBLOCK) return InstanceLockResult::kHeldByAnother;
  if (why) *why = path.string() + ": " + std::strerror(error);
  return InstanceLockResult::kUnavailable;
}

void ReleaseInstanceLock() {
  if (gLockFd < 0) return;
  close(gLockFd);
  gLockFd = -1;
}

}  // namespace os
