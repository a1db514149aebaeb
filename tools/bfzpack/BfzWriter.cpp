/*
 * Collects members in memory and lays them out as one archive image. Add and AddStored both end in
 * AddEntry, which turns the path into its key; Bytes then builds the index and the contents from
 * the same list. AddFolder feeds a writer from disk, and Write saves the finished image.
 */
#include "bfzpack/BfzWriter.h"

#include "bytewriter/ByteWriter.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "core/TBfzArchive.h"
#include "os/Compression.h"
#include "os/Path.h"

namespace bfz {
namespace {

using bytewriter::PutU32;

}  // namespace

void BfzWriter::Add(std::string_view gamePath, std::string_view content) {
  std::string packed = os::Compress(content);
  // A member whose stored length equals its unpacked length is read as stored, so only a
  // strictly smaller stream may stand for it.
  if (!packed.empty() && packed.size() < content.size())
    AddEntry(gamePath, std::move(packed), static_cast<uint32_t>(content.size()));
  else
    AddStored(gamePath, content);
}

// Passing the content's own size as the unpacked length makes both lengths equal, which marks the
// member as stored. Empty content sent to Add ends here too, since no stream is smaller than
// nothing.
void BfzWriter::AddStored(std::string_view gamePath, std::string_view content) {
  AddEntry(gamePath, std::string(content), static_cast<uint32_t>(content.size()));
}

// Nothing looks for an earlier member of the same key, so a path added twice gets two entries.
void BfzWriter::AddEntry(std::string_view gamePath, std::string stored, uint32_t unpackedLength) {
  uint64_t key = 0;
  BfzPathKey(std::string(gamePath).c_str(), &key);
  members.push_back({key, std::move(stored), unpackedLength});
}

std::string BfzWriter::Bytes() const {
  std::string out;
  PutU32(out, static_cast<uint32_t>(members.size()));
  // Offsets count from the start of the archive: with two members of 10 and 5 bytes the index ends
  // at 4 + 40, so they start at 44 and 54.
  uint32_t offset = static_cast<uint32_t>(4 + 20 * members.size());
  for (const Member& m : members) {
    PutU32(out, offset);
    PutU32(out, static_cast<uint32_t>(m.stored.size()));
    PutU32(out, m.unpackedLength);
    PutU32(out, static_cast<uint32_t>(m.key));
    PutU32(out, static_cast<uint32_t>(m.key >> 32));
    offset += static_cast<uint32_t>(m.stored.size());
  }
  // This must follow the order of the index loop, or the offsets would point at other members'
  // bytes.
  for (const Member& m : members) out += m.stored;
  return out;
}

bool BfzWriter::Write(const std::filesystem::path& file) const {
  // A bare file name has an empty parent path, which is no directory to create.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  const std::string bytes = Bytes();
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

void AddFolder(BfzWriter& writer, const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(entry.path());
  // Directory iteration has no specified order.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::string gamePath = os::Utf8ToCp1252(file.lexically_relative(folder).generic_string());
    std::replace(gamePath.begin(), gamePath.end(), '/', '\\');
    std::ifstream in(file, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    writer.Add(gamePath, content);
  }
}

}  // namespace bfz
