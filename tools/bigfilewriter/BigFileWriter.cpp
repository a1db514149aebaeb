/*
 * Builds two archive layouts in memory: a directory tree with its contents, and a flat list
 * indexed by key. For the tree, Add and AddDir grow nodes through DirOf while contents are kept
 * apart in one list, and files refer to them by index. Bytes joins header, contents and tree, and
 * the flat layout comes from PackFileBytes alone.
 */
#include "bigfilewriter/BigFileWriter.h"

#include "bytewriter/ByteWriter.h"

#include <fstream>

#include "core/TPackFile.h"

namespace bigfile {
namespace {

using bytewriter::PutU32;

// Either slash separates. Empty parts are kept, so the result has at least one part, and a leading
// or doubled slash yields an empty name.
std::vector<std::string> Split(std::string_view path) {
  std::vector<std::string> parts(1);
  for (char c : path) {
    if (c == '\\' || c == '/') parts.emplace_back();
    else parts.back() += c;
  }
  return parts;
}

}  // namespace

// Walks down from the root one part at a time, creating what is missing, so paths that share a
// prefix share its nodes. With no parts it returns the root itself. Names are compared exactly,
// case included.
BigFileWriter::Node& BigFileWriter::DirOf(std::vector<std::string>& parts) {
  Node* node = &root_;
  for (const std::string& part : parts) {
    Node* next = nullptr;
    for (Node& child : node->dirs)
      if (child.name == part) next = &child;
    if (!next) {
      node->dirs.push_back(Node{part, {}, {}});
      ++dirCount_;
      next = &node->dirs.back();
    }
    node = next;
  }
  return *node;
}

void BigFileWriter::Add(std::string_view path, std::string_view content) {
  std::vector<std::string> parts = Split(path);
  const std::string name = parts.back();
  parts.pop_back();
  // The content goes in first, because the file's index is taken from the list's new size.
  contents_.emplace_back(content);
  DirOf(parts).files.emplace_back(name, static_cast<uint32_t>(contents_.size() - 1));
}

void BigFileWriter::AddDir(std::string_view path) {
  std::vector<std::string> parts = Split(path);
  DirOf(parts);
}

// Writes a node's count of direct children, then its directories, each followed at once by its
// whole subtree, then its files. The 1 or 2 after a name tells a directory from a file.
void BigFileWriter::WriteTree(std::string& out, const Node& node) const {
  PutU32(out, static_cast<uint32_t>(node.dirs.size() + node.files.size()));
  for (const Node& child : node.dirs) {
    PutU32(out, static_cast<uint32_t>(child.name.size()));
    out += child.name;
    PutU32(out, 1);
    WriteTree(out, child);
  }
  for (const auto& [name, index] : node.files) {
    PutU32(out, static_cast<uint32_t>(name.size()));
    out += name;
    PutU32(out, 2);
    // The offset is relative to the start of the contents, being the sum of the sizes added
    // before: after contents of 5 and 3 bytes, a third file gets 8.
    uint32_t offset = 0;
    for (uint32_t i = 0; i < index; ++i) offset += static_cast<uint32_t>(contents_[i].size());
    PutU32(out, static_cast<uint32_t>(contents_[index].size()));
    PutU32(out, 0);
    PutU32(out, offset);
  }
}

std::string BigFileWriter::Bytes() const {
  std::string data;
  for (const std::string& c : contents_) data += c;
  std::string out = signature_;
  // Pads or cuts the signature to 16 bytes, which with the four numbers below makes the 32 bytes
  // where the contents start.
  out.resize(16, '\0');
  PutU32(out, dirCount_);
  PutU32(out, static_cast<uint32_t>(contents_.size()));
  // The tree's position: with 8 bytes of contents it begins at 40.
  PutU32(out, static_cast<uint32_t>(32 + data.size()));
  PutU32(out, 32);
  out += data;
  WriteTree(out, root_);
  return out;
}

bool BigFileWriter::Write(const std::filesystem::path& file) const { return WriteFile(file, Bytes()); }

std::string PackFileBytes(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string out;
  PutU32(out, static_cast<uint32_t>(members.size()));
  // Unlike in the tree, these offsets count from the start of the archive: two members put the
  // first content at 4 + 32 = 36.
  uint32_t offset = static_cast<uint32_t>(4 + 16 * members.size());
  for (const auto& [name, content] : members) {
    const uint64_t key = PackFileKey(name.c_str());
    PutU32(out, offset);
    PutU32(out, static_cast<uint32_t>(content.size()));
    PutU32(out, static_cast<uint32_t>(key));
    PutU32(out, static_cast<uint32_t>(key >> 32));
    offset += static_cast<uint32_t>(content.size());
  }
  for (const auto& member : members) out += member.second;
  return out;
}

bool WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace bigfile
