#pragma once
#include <cstdint>

#include "gfx/Plugin.h"
#include "gfx/Stream.h"

namespace gfx {

// Reads a chunk header of the type and bounds reading to its data; leave with PopLimit.
bool EnterChunk(Stream& stream, uint32_t type, ChunkHeader& header);

// Extension chunk (header included) of an object: its plugins' chunks after any built-in ones.
bool ReadExtensionChunk(Stream& stream, Extensible& object, BuiltinExtensionReader builtin = nullptr);

// Restores a stream's limits when a reader gives up half-way, so the caller can go on or close.
class LimitGuard {
 public:
  explicit LimitGuard(Stream& stream) : stream_(stream), depth_(stream.LimitDepth()) {}
  ~LimitGuard() { stream_.DropLimits(depth_); }
  LimitGuard(const LimitGuard&) = delete;
  LimitGuard& operator=(const LimitGuard&) = delete;

 private:
  Stream& stream_;
  size_t depth_;
};

// Writes chunks into memory whose sizes are known only at their end: Begin writes a header
// with a zero size, End patches it.
class ChunkBuilder {
 public:
  ChunkBuilder();
  ~ChunkBuilder();
  ChunkBuilder(const ChunkBuilder&) = delete;
  ChunkBuilder& operator=(const ChunkBuilder&) = delete;

  Stream& Out() { return *stream_; }
  size_t Begin(uint32_t type);
  void End(size_t start);
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  Stream* stream_;
};

// An Extension chunk with the object's plugin chunks only.
bool WriteExtensionChunk(ChunkBuilder& out, const Extensible& object);

// True when count elements of elementSize bytes can still be read from the stream, which keeps
// a bad count from allocating more than the data can hold.
bool CountFits(const Stream& stream, int64_t count, size_t elementSize);

// What the reader makes of the first chunk of the type in the file; null when the file cannot
// be opened or holds no such chunk.
template <class T>
T* ReadFirstChunkOfFile(const char* path, uint32_t type, T* (*reader)(Stream&, uint32_t)) {
  Stream* s = path ? Stream::OpenFile(path, Stream::Access::Read) : nullptr;
  if (!s) return nullptr;
  ChunkHeader header;
  T* object = s->FindChunk(type, &header) ? reader(*s, header.size) : nullptr;
  Stream::Close(s);
  return object;
}

}  // namespace gfx
