/*
 * Reads and writes chunked binary data through one interface over a file, a block of memory or a
 * growing vector. The typed calls build little-endian values on top of Read and Write, which keep
 * position_ up to date. Read and Skip ask Remaining first, so the limits stacked by PushLimit
 * bound them. A chunk reader takes a header, pushes its size as a limit, reads the fields, then
 * calls PopLimit to land on the chunk's end. Streams come from the Open calls and are released
 * through Close.
 */
#include "gfx/Stream.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "gfx/FileFunctions.h"

namespace gfx {

uint32_t VersionStamp(uint32_t version) {
  // The part above the low byte goes to the top bits, the low six bits to bit 16 and up, and the
  // lower half is filled with ones: 0x34003 becomes 0x1003FFFF.
  return (((version - 0x30000) & 0x3FF00) << 14) | ((version & 0x3F) << 16) | 0xFFFF;
}

uint32_t VersionFromStamp(uint32_t stamp) {
  // Old stamps carry the version shifted right by 8 and nothing else.
  const uint32_t version =
      (stamp & 0xFFFF0000) == 0 ? stamp << 8 : (((stamp >> 14) & 0x3FF00) + 0x30000) | ((stamp >> 16) & 0x3F);
  // Zero doubles as the failure value that ReadChunkHeader tests. An old stamp of 0x310 gives
  // 0x31000 and passes.
  return version >= 0x30000 && version <= 0x3FFFF ? version : 0;
}

Stream* Stream::OpenFile(const char* path, Access access) {
  FileFunctions* fs = GetFileFunctions();
  void* file = fs->open(path, access == Access::Read ? "rb" : "wb");
  if (!file) return nullptr;
  Stream* s = new Stream();
  s->kind_ = Kind::File;
  s->file_ = file;
  s->writing_ = access == Access::Write;
  if (!s->writing_) {
    // Knowing the length bounds every read, so a bad chunk size cannot ask for more.
    if (fs->seek(file, 0, SEEK_END) != 0 || fs->tell(file) < 0) {
      // kind_ and file_ are already set, so Close also closes the file handle.
      Close(s);
      return nullptr;
    }
    s->size_ = static_cast<size_t>(fs->tell(file));
    fs->seek(file, 0, SEEK_SET);
  }
  return s;
}

Stream* Stream::OpenMemory(const void* data, size_t size) {
  Stream* s = new Stream();
  s->kind_ = Kind::Memory;
  s->data_ = static_cast<const uint8_t*>(data);
  // Null data counts as empty, so reads fail on the size check before touching the pointer.
  s->size_ = data ? size : 0;
  return s;
}

Stream* Stream::OpenMemoryWrite(std::vector<uint8_t>* out) {
  if (!out) return nullptr;
  Stream* s = new Stream();
  s->kind_ = Kind::MemoryWrite;
  s->writing_ = true;
  s->out_ = out;
  return s;
}

void Stream::Close(Stream* stream) {
  if (!stream) return;
  if (stream->kind_ == Kind::File) GetFileFunctions()->close(stream->file_);
  delete stream;
}

size_t Stream::Remaining() const {
  if (writing_) return SIZE_MAX;
  size_t end = size_;
  // Only the innermost limit matters, because PushLimit refuses one that reaches past those
  // outside it.
  if (!limits_.empty() && limits_.back() < end) end = limits_.back();
  return end - position_;
}

size_t Stream::ReadRaw(void* buffer, size_t size) {
  switch (kind_) {
    case Kind::File:
      return GetFileFunctions()->read(buffer, 1, size, file_);
    case Kind::Memory:
      std::memcpy(buffer, data_ + position_, size);  // Remaining() was checked by the caller
      return size;
    case Kind::MemoryWrite:
      return 0;
  }
  return 0;
}

bool Stream::Read(void* buffer, size_t size) {
  if (size == 0) return true;
  if (size > Remaining()) return false;
  const size_t got = ReadRaw(buffer, size);
  // A short file read still moves the position by what arrived, keeping it in step with the file.
  position_ += got;
  return got == size;
}

bool Stream::Skip(size_t size) {
  if (size > Remaining()) return false;
  if (kind_ == Kind::File) {
    // The seek is relative to the file's own position, which the reads have moved along with
    // position_.
    if (GetFileFunctions()->seek(file_, static_cast<long>(size), SEEK_CUR) != 0) return false;
  } else if (kind_ == Kind::MemoryWrite) {
    return false;
  }
  position_ += size;
  return true;
}

bool Stream::Write(const void* data, size_t size) {
  if (size == 0) return true;
  if (kind_ == Kind::MemoryWrite) {
    const auto* p = static_cast<const uint8_t*>(data);
    out_->insert(out_->end(), p, p + size);
  } else if (kind_ == Kind::File) {
    if (GetFileFunctions()->write(data, 1, size, file_) != size) return false;
  } else {
    return false;
  }
  position_ += size;
  return true;
}

bool Stream::ReadU16(uint16_t& v) {
  uint8_t b[2];
  if (!Read(b, 2)) return false;
  v = static_cast<uint16_t>(b[0] | b[1] << 8);
  return true;
}

bool Stream::ReadU32(uint32_t& v) {
  uint8_t b[4];
  if (!Read(b, 4)) return false;
  v = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
      static_cast<uint32_t>(b[3]) << 24;
  return true;
}

bool Stream::ReadI32(int32_t& v) {
  uint32_t u;
  if (!ReadU32(u)) return false;
  v = static_cast<int32_t>(u);
  return true;
}

bool Stream::ReadF32(float& v) {
  uint32_t u;
  if (!ReadU32(u)) return false;
  // Copies the bit pattern; a cast would convert the integer's value instead.
  std::memcpy(&v, &u, 4);
  return true;
}

bool Stream::WriteU16(uint16_t v) {
  const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  return Write(b, 2);
}

bool Stream::WriteU32(uint32_t v) {
  const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 24)};
  return Write(b, 4);
}

bool Stream::WriteF32(float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  return WriteU32(u);
}

bool Stream::PushLimit(size_t size) {
  if (size > Remaining()) return false;
  // Limits are stored as absolute end positions, so they need no update as reading advances.
  limits_.push_back(position_ + size);
  return true;
}

bool Stream::PopLimit() {
  if (limits_.empty()) return false;
  const size_t end = limits_.back();
  // Cannot wrap below zero, since Read and Skip refuse to pass the limit.
  const size_t left = end - position_;
  // Popped before skipping, so the limit is gone even when the skip fails.
  limits_.pop_back();
  return Skip(left);
}

bool Stream::ReadChunkHeader(ChunkHeader& header) {
  uint32_t stamp;
  if (!ReadU32(header.type) || !ReadU32(header.size) || !ReadU32(stamp)) return false;
  header.version = VersionFromStamp(stamp);
  return header.version != 0;
}

bool Stream::WriteChunkHeader(uint32_t type, uint32_t size) {
  // The size goes out before the data and is not patched later, so callers must work it out
  // beforehand.
  return WriteU32(type) && WriteU32(size) && WriteU32(VersionStamp(kStreamVersion));
}

bool Stream::ReadChunkHeaderOfType(uint32_t type, ChunkHeader& header) {
  return ReadChunkHeader(header) && header.type == type;
}

bool Stream::FindChunk(uint32_t type, ChunkHeader* header) {
  ChunkHeader h;
  while (ReadChunkHeader(h)) {
    if (h.type == type) {
      if (header) *header = h;
      return true;
    }
    // The size excludes the 12 header bytes just read, so this lands on the next header. A size
    // past the limit ends the search.
    if (!Skip(h.size)) return false;
  }
  return false;
}

bool ReadStringChunk(Stream& stream, std::string& text) {
  ChunkHeader h;
  // The size is checked before the buffer is allocated; text stays unchanged on each failure path.
  if (!stream.ReadChunkHeaderOfType(kChunkString, h) || h.size > stream.Remaining()) return false;
  std::string bytes(h.size, '\0');
  if (!stream.Read(bytes.data(), h.size)) return false;
  text.assign(bytes.c_str());  // up to the first NUL, or all of it
  return true;
}

// Adds one for the NUL and rounds up to four: 3 characters take 4 bytes, 4 take 8, and an empty
// text takes 4.
uint32_t StringChunkSize(const std::string& text) { return static_cast<uint32_t>((text.size() + 1 + 3) & ~size_t{3}); }

bool WriteStringChunk(Stream& stream, const std::string& text) {
  const uint32_t size = StringChunkSize(text);
  std::string padded = text;
  padded.resize(size, '\0');
  return stream.WriteChunkHeader(kChunkString, size) && stream.Write(padded.data(), size);
}

}  // namespace gfx
