#pragma once
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace testsupport {

inline constexpr std::string_view kTestFolderPrefix = "sv3-test-";

// The process that made a test folder, read from its name ("sv3-test-<process>-XXXXXX"); 0 for
// any other name.
inline pid_t TestFolderOwner(std::string_view name) {
  if (!name.starts_with(kTestFolderPrefix)) return 0;
  name.remove_prefix(kTestFolderPrefix.size());
  pid_t owner = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), owner);
  if (error != std::errc() || end == name.data() + name.size() || *end != '-') return 0;
  return owner;
}

// Removes the test folders whose process has ended. A process that ends without its destructors
// (a node killed by its parent, or ended by _exit, a crash) cannot remove its own folders: every
// test program removes them as it starts and as it ends (TestFolderSweep.cpp), so that those of a
// program's nodes go with the program. Folders of running processes, and of other accounts'
// (whose processes cannot be asked), stay.
inline void RemoveFoldersOfEndedProcesses() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path(), error)) {
    const pid_t owner = TestFolderOwner(entry.path().filename().string());
    if (owner <= 0 || owner == getpid()) continue;
    if (kill(owner, 0) == 0 || errno != ESRCH) continue;
    std::error_code ignored;
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() /
                           (std::string(kTestFolderPrefix) + std::to_string(getpid()) + "-XXXXXX"))
                              .string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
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
  std::filesystem::path path_;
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
