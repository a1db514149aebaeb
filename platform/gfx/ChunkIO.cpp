/*
 * Helpers for nested chunks: entering one with a read limit, passing extension data to the
 * plugins, and building chunks in memory whose sizes are filled in afterwards.
 */
#include "gfx/ChunkIO.h"

namespace gfx {

bool EnterChunk(Stream& stream, uint32_t type, ChunkHeader& header) {
  return stream.ReadChunkHeaderOfType(type, header) && stream.PushLimit(header.size);
}

bool ReadExtensionChunk(Stream& stream, Extensible& object, BuiltinExtensionReader builtin) {
  ChunkHeader h;
  return stream.ReadChunkHeaderOfType(kChunkExtension, h) && ReadExtensionData(stream, h.size, object, builtin);
}

bool WriteExtensionChunk(ChunkBuilder& out, const Extensible& object) {
  const size_t ext = out.Begin(kChunkExtension);
  // On failure End is not reached and the header keeps its zero size, so the builder's bytes are
  // not to be used.
  if (!WritePluginChunks(out.Out(), object)) return false;
  out.End(ext);
  return true;
}

ChunkBuilder::ChunkBuilder() : stream_(Stream::OpenMemoryWrite(&bytes_)) {}
ChunkBuilder::~ChunkBuilder() { Stream::Close(stream_); }

size_t ChunkBuilder::Begin(uint32_t type) {
  const size_t start = bytes_.size();
  stream_->WriteChunkHeader(type, 0);
  return start;
}

void ChunkBuilder::End(size_t start) {
  // The 12 header bytes are not counted: 32 bytes since start give a size of 20, stored low byte
  // first at offset 4.
  const auto size = static_cast<uint32_t>(bytes_.size() - start - 12);
  for (int i = 0; i < 4; ++i) bytes_[start + 4 + i] = static_cast<uint8_t>(size >> (8 * i));
}

bool CountFits(const Stream& stream, int64_t count, size_t elementSize) {
  if (count < 0) return false;
  // Dividing avoids the overflow that count * elementSize could meet; 100 bytes left hold 2
  // elements of 36.
  return elementSize == 0 || static_cast<uint64_t>(count) <= stream.Remaining() / elementSize;
}

}  // namespace gfx
