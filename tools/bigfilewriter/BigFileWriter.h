#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace bigfile {

// Builds a BigFile archive: the 32-byte header, the members from the data base at 32, then the
// directory tree. Paths use '\' or '/' between their components.
class BigFileWriter {
 public:
  void Add(std::string_view path, std::string_view content);
  void AddDir(std::string_view path);
  // The signature's first 16 bytes (default "OrvoBF - 2.01.0" and 0x1A).
  void SetSignature(std::string_view signature) { signature_ = signature; }

  std::string Bytes() const;
  bool Write(const std::filesystem::path& file) const;

 private:
  // A directory (the root has no name). Its subdirectories are kept by value, name inside: a pair
  // holding the still incomplete Node does not compile everywhere.
  struct Node {
    std::string name;
    std::vector<Node> dirs;
    std::vector<std::pair<std::string, uint32_t>> files;  // name, index into contents
  };
  Node& DirOf(std::vector<std::string>& parts);
  void WriteTree(std::string& out, const Node& node) const;

  Node root_;
  std::vector<std::string> contents_;
  std::string signature_{"OrvoBF - 2.01.0\x1A", 16};
  uint32_t dirCount_ = 0;
};

// Builds a flat pack file of the packed-file layer: a count, {offset, size, key} entries keyed by
// the upper-cased names, then the members.
std::string PackFileBytes(const std::vector<std::pair<std::string, std::string>>& members);

// Writes bytes to a file, making its folder.
bool WriteFile(const std::filesystem::path& file, const std::string& bytes);

}  // namespace bigfile
