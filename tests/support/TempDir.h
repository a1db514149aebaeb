#pragma once
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace testsupport {

// Test folders are named "sv3-tests-<process>-XXXXXX"; the process number is only for people to
// read. (Earlier test programs made "sv3-test-..." folders that they judge by that number: a
// folder of theirs, which holds no lock, is never taken for an abandoned one of ours.)
inline constexpr std::string_view kTestFolderPrefix = "sv3-tests-";

// The lock that marks a test folder as in use: an exclusive flock on the folder itself, taken
// through a descriptor that a program it starts does not inherit. The kernel lets it go when the
// holder ends, however it ends, and it means the same in every process namespace that shares the
// folder. -1 when another descriptor holds it or the folder cannot be opened (another account's).
inline int LockTestFolder(const std::filesystem::path& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int why = errno;
    close(fd);
    errno = why;
    return -1;
  }
  return fd;
}

// Removes the test folders whose owner has ended: those whose lock it can take. A process that
// ends without its destructors (a node killed by its parent, or ended by _exit, a crash) cannot
// remove its own folders: every test program removes them as it starts and as it ends
// (TestFolderSweep.cpp), so that those of a program's nodes go with the program. Folders that a
// running process holds stay, whether or not this process can see it (a program in another
// namespace sharing the temporary folder), and so do other accounts', which root could open,
// lock and remove: only folders this account owns are looked at.
inline void RemoveFoldersOfEndedProcesses() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path(), error)) {
    if (!entry.path().filename().string().starts_with(kTestFolderPrefix)) continue;
    struct stat st{};
    if (lstat(entry.path().c_str(), &st) != 0 || st.st_uid != geteuid()) continue;
    const int lock = LockTestFolder(entry.path());
    if (lock < 0) continue;
    std::error_code ignored;
    std::filesystem::remove_all(entry.path(), ignored);
    close(lock);
  }
}

// A fresh folder under the system's temporary folder, held by this process (LockTestFolder) and
// removed with everything in it.
class TempDir {
 public:
  TempDir() {
    // A sweep may take a folder between its making and its lock, and remove it: another is made.
    // A file system that keeps no such locks leaves the folder unheld.
    for (;;) {
      std::string pattern = (std::filesystem::temp_directory_path() /
                             (std::string(kTestFolderPrefix) + std::to_string(getpid()) + "-XXXXXX"))
                                .string();
      if (!mkdtemp(pattern.data())) return;
      lock_ = LockTestFolder(pattern);
      const bool swept = lock_ < 0 ? errno == EWOULDBLOCK || errno == ENOENT : !IsFolderAt(lock_, pattern);
      if (!swept) {
        path_ = pattern;
        return;
      }
      if (lock_ >= 0) close(lock_);
      lock_ = -1;
    }
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    if (lock_ >= 0) close(lock_);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }

  // Writes bytes to a file below the folder, making its parent folders.
  std::filesystem::path Write(const std::string& relative, std::string_view bytes) const {
    const auto file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
  }

 private:
  // Whether the folder open as fd is still the one at path (not removed by a sweep).
  static bool IsFolderAt(int fd, const std::string& path) {
    struct stat held {}, named {};
    return fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
  }

  std::filesystem::path path_;
  int lock_ = -1;
};

// Runs a test body with the current directory moved into a folder (the game's data root).
class ScopedCurrentDir {
 public:
  explicit ScopedCurrentDir(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~ScopedCurrentDir() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

}  // namespace testsupport
