/*
 * Serves the members of pack files through a table of stdio-like functions. TPackFile::Open loads
 * a pack's table into memory and keeps its stream open, and PackFileOpenPack stores the pack in
 * the first free slot of gPacks. A member name becomes a 64-bit key that is looked up pack by
 * pack; the anonymous Open then hands out a PackMember, a cursor with its own position, so several
 * members can share one stream. A cursor points to its pack without owning it, so it must not be
 * read after PackFileCloseAll.
 */
#include "core/TPackFile.h"

#include <cstdint>
#include <memory>

#include "core/ArchiveNames.h"
#include "core/ByteReader.h"
#include "core/DebugLog.h"
#include "core/LineCut.h"
#include "core/NameHash.h"
#include "os/Path.h"

namespace {
constexpr int kMaxPacks = 16;
constexpr uint64_t kPackEntrySize = 16;

// The handle behind the file functions. offset counts from the start of the pack, position from
// the start of the member.
struct PackMember {
  uint32_t offset;
  uint32_t size;
  uint32_t position;
  TPackFile* pack;
};

std::unique_ptr<TPackFile> gPacks[kMaxPacks];
int gOpenMembers = 0;

PackMember* Member(void* handle) { return static_cast<PackMember*>(handle); }

// The first pack with the key wins, so a member in a lower slot hides one of the same name in a
// higher slot. *pack is written only on a hit.
const TPackFile::Entry* FindInPacks(const char* name, TPackFile** pack) {
  if (!name) return nullptr;
  const uint64_t key = PackFileKey(name);
  for (auto& p : gPacks) {
    if (!p) continue;
    if (const TPackFile::Entry* e = p->Find(key)) {
      *pack = p.get();
      return e;
    }
  }
  return nullptr;
}

int Exists(const char* name) {
  TPackFile* pack = nullptr;
  return FindInPacks(name, &pack) ? 1 : 0;
}

void* Open(const char* name, const char*) {
  TPackFile* pack = nullptr;
  const TPackFile::Entry* e = FindInPacks(name, &pack);
  if (!e) return nullptr;
  ++gOpenMembers;
  return new PackMember{e->offset, e->size, 0, pack};
}

int Close(void* handle) {
  delete Member(handle);
  --gOpenMembers;
  return 0;
}

// Seeks before every read because other members may have moved the shared stream. The length is
// cut to what is left: at position 90 of a 100-byte member, a request for 64 bytes reads 10.
size_t ReadBytes(void* buffer, size_t length, PackMember* m) {
  const size_t left = m->position < m->size ? m->size - m->position : 0;
  const size_t n = length < left ? length : left;
  if (n == 0 || std::fseek(m->pack->Stream(), static_cast<long>(m->offset + m->position), SEEK_SET) != 0) return 0;
  const size_t got = std::fread(buffer, 1, n, m->pack->Stream());
  m->position += static_cast<uint32_t>(got);
  return got;
}

size_t Read(void* buffer, size_t itemSize, size_t count, void* handle) {
  // Dividing first keeps itemSize * count from wrapping. The result is a count of bytes, whatever
  // the item size.
  if (itemSize == 0 || count > SIZE_MAX / itemSize) return 0;
  return ReadBytes(buffer, itemSize * count, Member(handle));
}

size_t Write(const void*, size_t, size_t, void*) { return 0; }
int Puts(const char*, void*) { return 0; }
int Flush(void*) { return 0; }

char* Gets(char* buffer, int size, void* handle) {
  if (size < 2) return nullptr;
  PackMember* m = Member(handle);
  const uint32_t start = m->position;
  const size_t n = ReadBytes(buffer, static_cast<size_t>(size) - 1, m);
  if (n == 0) return nullptr;
  // ReadBytes has advanced past the whole block, so the position is set back to just after the
  // bytes CutLine reports.
  m->position = start + static_cast<uint32_t>(CutLine(buffer, n));
  return buffer;
}

int Eof(void* handle) { return Member(handle)->position >= Member(handle)->size ? 1 : 0; }

int Seek(void* handle, long offset, int whence) {
  PackMember* m = Member(handle);
  // 64-bit, so that adding an offset to a 32-bit position or size cannot wrap before the clamp.
  int64_t target = offset;
  if (whence == SEEK_CUR) target += m->position;
  else if (whence == SEEK_END) target += m->size;
  // The position stays within the member.
  m->position = static_cast<uint32_t>(target < 0 ? 0 : (target > m->size ? m->size : target));
  return 0;
}

long Tell(void* handle) { return Member(handle)->position; }
}  // namespace

TPackFile::~TPackFile() {
  if (stream) std::fclose(stream);
}

int TPackFile::Open(const char* path) {
  stream = std::fopen(os::ResolvePath(path).c_str(), "rb");
  if (!stream) return 0;
  uint8_t countBytes[4];
  const long end = std::fseek(stream, 0, SEEK_END) == 0 ? std::ftell(stream) : -1;
  fileSize = end > 0 ? static_cast<uint64_t>(end) : 0;
  // The table size is computed in 64 bits and checked before the buffer is allocated, so a bogus
  // count cannot ask for a huge one. Three entries need 4 + 3 * 16 = 52 bytes.
  if (end < 0 || std::fseek(stream, 0, SEEK_SET) != 0 || std::fread(countBytes, 4, 1, stream) != 1 ||
      4 + kPackEntrySize * ReadU32(countBytes) > fileSize) {
    DebugPrintf("ERROR in TPackFile::Open(%s): the table does not fit the file", path);
    return 0;
  }
  std::vector<uint8_t> raw(kPackEntrySize * ReadU32(countBytes));
  // An empty pack is valid; fread of zero bytes returns 0 and would look like a failure.
  if (!raw.empty() && std::fread(raw.data(), raw.size(), 1, stream) != 1) return 0;
  for (size_t at = 0; at < raw.size(); at += kPackEntrySize) {
    const uint8_t* e = raw.data() + at;
    const Entry entry{ReadU32(e), ReadU32(e + 4), (uint64_t{ReadU32(e + 12)} << 32) | ReadU32(e + 8)};
    // A member that runs past the end of the pack would be served short: leave it out.
    if (uint64_t{entry.offset} + entry.size > fileSize) {
      DebugPrintf("ERROR in TPackFile::Open(%s): member at %u lies outside the file", path, entry.offset);
      continue;
    }
    entries.push_back(entry);
  }
  return 1;
}

const TPackFile::Entry* TPackFile::Find(uint64_t key) const {
  for (const Entry& e : entries)
    if (e.key == key) return &e;
  return nullptr;
}

uint64_t PackFileKey(const char* name) {
  std::string upper = name ? name : "";
  for (char& c : upper) c = UpperAscii(c);
  return NameHash64(upper.c_str());
}

int PackFileOpenPack(const char* path) {
  for (auto& slot : gPacks) {
    if (slot) continue;
    auto pack = std::make_unique<TPackFile>();
    if (!path || !pack->Open(path)) return 0;
    // Only a pack that opened takes the slot; on failure the local pointer destroys it, which
    // closes its stream.
    slot = std::move(pack);
    return 1;
  }
  return 0;
}

void PackFileCloseAll() {
  for (auto& slot : gPacks) slot.reset();
}

int PackFileOpenMemberCount() { return gOpenMembers; }

gfx::FileFunctions PackFileFunctions() {
  return {Exists, Open, Close, Read, Write, Gets, Puts, Eof, Seek, Flush, Tell};
}

std::string PackDevicePath(const char* name) {
  std::string path = name ? name : "";
  if (path.find(':') == std::string::npos) path = "host:" + path;
  // The prefix counts towards the 255 characters, since it is added before the cut.
  if (path.size() > 255) path.resize(255);
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}
