#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace bfz {

// Builds a .BFZ archive in memory: a count, 20-byte index entries, then the members in the order
// they were added. Members are keyed by the game path as the game asks for it (Windows-1252
// bytes, backslashes); the key upper-cases it.
class BfzWriter {
 public:
  // Compressed when that makes the member smaller, else kept as it is.
  void Add(std::string_view gamePath, std::string_view content);
  // Kept as it is, whatever its bytes.
  void AddStored(std::string_view gamePath, std::string_view content);
  // An entry exactly as given, for damaged-archive fixtures: the reader inflates the stored
  // bytes whenever their length differs from unpackedLength.
  void AddEntry(std::string_view gamePath, std::string stored, uint32_t unpackedLength);

  std::string Bytes() const;
  bool Write(const std::filesystem::path& file) const;

 private:
  struct Member {
    uint64_t key;
    std::string stored;
    uint32_t unpackedLength;
  };
  std::vector<Member> members;
};

// Adds every file below folder, keyed by its path relative to folder (names on disk are UTF-8;
// keys use the game's Windows-1252 bytes). Files are taken in name order, so the archive is
// the same on every run.
void AddFolder(BfzWriter& writer, const std::filesystem::path& folder);

}  // namespace bfz
