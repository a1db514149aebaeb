/*
 * Reads members out of a .BFZ archive. Load keeps the stream open and turns the table at the start
 * of the file into a map from path key to entry. A caller gets a key from BfzPathKey, looks it up
 * with Find and hands the entry to ReadEntry, which moves the one shared stream and delivers the
 * bytes as stored or inflated. Load, CheckEntry and ReadEntry report through Fail, so Failure()
 * holds only the latest reason. Load must succeed first, because entries are checked against the
 * file size it recorded.
 */
#include "core/TBfzArchive.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/ArchiveNames.h"
#include "core/ByteReader.h"
#include "core/Crc32String.h"
#include "core/DebugLog.h"
#include "os/Compression.h"
#include "os/Path.h"

namespace {
constexpr size_t kKeyBuffer = 256;
// Five 32-bit words: offset, stored length, unpacked length, then the key's low and high halves.
constexpr uint64_t kBfzEntrySize = 20;
// Deflate never packs better than 1032 to 1.
constexpr uint64_t kMaxInflateRatio = 1032;
}  // namespace

// The length scan stops at 256 bytes, so an overlong path is refused before the copy; on false the
// key is left unset.
bool BfzPathKey(const char* path, uint64_t* key) {
  if (!path) return false;
  const size_t length = strnlen(path, kKeyBuffer);
  if (length >= kKeyBuffer) return false;
  char upper[kKeyBuffer];
  for (size_t i = 0; i <= length; ++i) upper[i] = UpperAscii(path[i]);
  *key = Crc32String(upper);
  return true;
}

TBfzArchive::~TBfzArchive() {
  if (stream) std::fclose(stream);
}

// Returns 0 so that callers can return the call itself. The stream stays open after a failed Load,
// and the destructor closes it.
int TBfzArchive::Fail(const char* method, std::string why) {
  failure = std::move(why);
  DebugPrintf("ERROR in TBfzArchive::%s(%s): %s", method, mountPath.c_str(), failure.c_str());
  return 0;
}

int TBfzArchive::Load(const char* path) {
  mountPath = path;
  stream = std::fopen(os::ResolvePath(path).c_str(), "rb");
  if (!stream) return Fail("Load", std::strerror(errno));
  struct stat st{};
  // On POSIX systems fopen can open a directory for reading, so the file type is checked here.
  if (fstat(fileno(stream), &st) != 0 || !S_ISREG(st.st_mode)) return Fail("Load", "it is not a file");
  fileSize = static_cast<uint64_t>(st.st_size);
  if (fileSize == 0) return Fail("Load", "it is empty");
  uint8_t countBytes[4];
  if (std::fread(countBytes, 4, 1, stream) != 1)
    return Fail("Load", "its " + std::to_string(fileSize) + " bytes hold no table of its files");
  const uint32_t count = ReadU32(countBytes);
  // The entry size is 64-bit, so a huge count cannot wrap the product; 3 entries need 4 + 60 = 64
  // bytes. Checking first keeps a bad count from sizing the vector.
  if (4 + kBfzEntrySize * count > fileSize)
    return Fail("Load", "the index does not fit the file: a table of " + std::to_string(count) +
                            " files in " + std::to_string(fileSize) + " bytes (not an archive, or cut short)");
  std::vector<uint8_t> raw(kBfzEntrySize * count);
  if (!raw.empty() && std::fread(raw.data(), raw.size(), 1, stream) != 1)
    return Fail("Load", "short read of the index");
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = raw.data() + kBfzEntrySize * i;
    const uint64_t key = (uint64_t{ReadU32(e + 16)} << 32) | ReadU32(e + 12);
    // The first of two equal keys is served; the second member can never be opened.
    if (!index.emplace(key, TBfzEntry{ReadU32(e), ReadU32(e + 4), ReadU32(e + 8)}).second)
      DebugPrintf("ERROR in TBfzArchive::Load(%s): entry %u repeats the key %08X of an earlier entry, which is kept",
                  path, i, static_cast<unsigned>(key));
  }
  return 1;
}

// CheckEntry overwrites the failure text for each damaged entry, so the first one is copied out.
// First means lowest key, the map's order, not the table's.
std::string TBfzArchive::TableFault() {
  if (index.empty()) return "it holds no files";
  size_t damaged = 0;
  std::string first;
  for (const auto& [key, entry] : index) {
    if (CheckEntry(entry)) continue;
    if (damaged++ == 0) first = failure;
  }
  if (damaged == 0) return "";
  return std::to_string(damaged) + " of its " + std::to_string(index.size()) + " files are damaged (" + first +
         "): it is cut short or not whole";
}

const TBfzEntry* TBfzArchive::Find(uint64_t key) const {
  const auto it = index.find(key);
  return it == index.end() ? nullptr : &it->second;
}

int TBfzArchive::CheckEntry(const TBfzEntry& entry) {
  // Summed in 64 bits: an offset near 4 GB plus a length would wrap in 32 bits and seem to fit.
  if (uint64_t{entry.offset} + entry.storedLength > fileSize)
    return Fail("ReadEntry", "the file at byte " + std::to_string(entry.offset) + " (" +
                                 std::to_string(entry.storedLength) + " bytes) lies outside the file of " +
                                 std::to_string(fileSize) + " bytes");
  // 10 stored bytes may claim up to 10320 unpacked; no stored bytes may claim only 0.
  if (entry.storedLength != entry.unpackedLength && entry.unpackedLength > entry.storedLength * kMaxInflateRatio)
    return Fail("ReadEntry", "the file at byte " + std::to_string(entry.offset) + " cannot inflate from " +
                                 std::to_string(entry.storedLength) + " to " + std::to_string(entry.unpackedLength) +
                                 " bytes");
  return 1;
}

int TBfzArchive::ReadEntry(const TBfzEntry& entry, void* buffer) {
  if (!CheckEntry(entry)) return 0;
  const std::string at = std::to_string(entry.offset);
  if (std::fseek(stream, entry.offset, SEEK_SET) != 0) return Fail("ReadEntry", "cannot seek to the file at byte " + at);
  // A stored member is read straight into the caller's buffer, which needs room for the unpacked
  // length; a packed one goes through a temporary block.
  const bool stored = entry.storedLength == entry.unpackedLength;
  // The packed bytes are read whole and inflated at once; no need to clear them first.
  std::unique_ptr<uint8_t[]> packed(stored ? nullptr : new (std::nothrow) uint8_t[entry.storedLength]);
  if (!stored && !packed) return Fail("ReadEntry", "no memory for the file at byte " + at);
  void* target = stored ? buffer : packed.get();
  // fread returns 0 for a zero size, so without the length test an empty member would count as a
  // short read.
  if (entry.storedLength > 0 && std::fread(target, entry.storedLength, 1, stream) != 1)
    return Fail("ReadEntry", "short read of the file at byte " + at + " (" +
                                 (std::ferror(stream) ? std::strerror(errno) : "the archive ends before it") + ")");
  if (!stored && !os::Uncompress(packed.get(), entry.storedLength, buffer, entry.unpackedLength))
    return Fail("ReadEntry", "the file at byte " + at + " does not inflate to " +
                                 std::to_string(entry.unpackedLength) + " bytes");
  return 1;
}
