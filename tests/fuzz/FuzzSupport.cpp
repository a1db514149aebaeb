#include "FuzzTarget.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fuzz {

const std::string& Folder() {
  // Kept to the very end: the removal at exit still needs the name.
  static const std::string* folder = [] {
    // Every run writes its input again: on a disk's file system a truncating rewrite is flushed
    // at its close (4 ms, twenty times a reader's own time), so the folder lies in memory.
    const std::filesystem::path memory = "/dev/shm";
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::is_directory(memory, ec) ? memory : std::filesystem::temp_directory_path();
    std::string pattern = (base / "sv3-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    std::filesystem::current_path(pattern);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(Folder(), ec);
    });
    return new std::string(pattern);
  }();
  return *folder;
}

std::string WriteInput(const uint8_t* data, size_t size, const std::string& name) {
  std::string relative = name;
  for (char& c : relative)
    if (c == '\\') c = '/';
  const std::filesystem::path file = std::filesystem::path(Folder()) / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return file.string();
}

}  // namespace fuzz
