#pragma once
// The authority file of a test's X server: one MIT-MAGIC-COOKIE-1 of random bytes for every
// display, which the server is started with (-auth) and its clients read (XAUTHORITY). Without
// it, any local account could connect to the server, read its pictures and type its keys.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace testsupport {

// Writes the file (0600); false when it cannot be written.
inline bool WriteXAuthority(const std::filesystem::path& file) {
  const auto field = [](const std::string& bytes) {
    return std::string{static_cast<char>(bytes.size() >> 8), static_cast<char>(bytes.size() & 0xFF)} + bytes;
  };
  std::random_device random;
  std::string cookie;
  for (int i = 0; i < 16; ++i) cookie += static_cast<char>(random() & 0xFF);
  // Family "wild" and no display number: the entry holds for whichever display the server takes.
  const std::string entry = std::string("\xFF\xFF", 2) + field("") + field("") + field("MIT-MAGIC-COOKIE-1") + field(cookie);
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << entry;
    if (!out.flush()) return false;
  }
  return chmod(file.c_str(), 0600) == 0;
}

}  // namespace testsupport
