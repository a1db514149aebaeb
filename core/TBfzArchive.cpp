#include "core/TBfzArchive.h"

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
constexpr uint64_t kBfzEntrySize = 20;
// Deflate never packs better than 1032 to 1.
constexpr uint64_t kMaxInflateRatio = 1032;
}  // namespace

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

int TBfzArchive::Load(const char* path) {
  mountPath = path;
  stream = std::fopen(os::ResolvePath(path).c_str(), "rb");
  if (!stream) return 0;
  uint8_t countBytes[4];
  const bool sized = std::fseek(stream, 0, SEEK_END) == 0;
  const long end = sized ? std::ftell(stream) : -1;
  fileSize = end > 0 ? static_cast<uint64_t>(end) : 0;
  if (end < 0 || std::fseek(stream, 0, SEEK_SET) != 0 || std::fread(countBytes, 4, 1, stream) != 1 ||
      4 + kBfzEntrySize * ReadU32(countBytes) > fileSize) {
    DebugPrintf("ERROR in TBfzArchive::Load(%s): the index does not fit the file", path);
    return 0;
  }
  const uint32_t count = ReadU32(countBytes);
  std::vector<uint8_t> raw(kBfzEntrySize * count);
  if (!raw.empty() && std::fread(raw.data(), raw.size(), 1, stream) != 1) {
    DebugPrintf("ERROR in TBfzArchive::Load(%s): short read of the index", path);
    return 0;
  }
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

const TBfzEntry* TBfzArchive::Find(uint64_t key) const {
  const auto it = index.find(key);
  return it == index.end() ? nullptr : &it->second;
}

int TBfzArchive::CheckEntry(const TBfzEntry& entry) const {
  const char* path = mountPath.c_str();
  if (uint64_t{entry.offset} + entry.storedLength > fileSize) {
    DebugPrintf("ERROR in TBfzArchive::ReadEntry(%s): member at %u (%u bytes) lies outside the file", path,
                entry.offset, entry.storedLength);
    return 0;
  }
  if (entry.storedLength != entry.unpackedLength && entry.unpackedLength > entry.storedLength * kMaxInflateRatio) {
    DebugPrintf("ERROR in TBfzArchive::ReadEntry(%s): the member at %u cannot inflate from %u to %u bytes", path,
                entry.offset, entry.storedLength, entry.unpackedLength);
    return 0;
  }
  return 1;
}

int TBfzArchive::ReadEntry(const TBfzEntry& entry, void* buffer) {
  const char* path = mountPath.c_str();
  if (!CheckEntry(entry)) return 0;
  if (std::fseek(stream, entry.offset, SEEK_SET) != 0) {
    DebugPrintf("ERROR in TBfzArchive::ReadEntry(%s): cannot seek to the member at %u", path, entry.offset);
    return 0;
  }
  const bool stored = entry.storedLength == entry.unpackedLength;
  // The packed bytes are read whole and inflated at once; no need to clear them first.
  std::unique_ptr<uint8_t[]> packed(stored ? nullptr : new (std::nothrow) uint8_t[entry.storedLength]);
  if (!stored && !packed) return 0;
  void* target = stored ? buffer : packed.get();
  if (entry.storedLength > 0 && std::fread(target, entry.storedLength, 1, stream) != 1) {
    DebugPrintf("ERROR in TBfzArchive::ReadEntry(%s): short read of the member at %u", path, entry.offset);
    return 0;
  }
  if (!stored && !os::Uncompress(packed.get(), entry.storedLength, buffer, entry.unpackedLength)) {
    DebugPrintf("ERROR in TBfzArchive::ReadEntry(%s): the member at %u does not inflate to %u bytes", path,
                entry.offset, entry.unpackedLength);
    return 0;
  }
  return 1;
}
