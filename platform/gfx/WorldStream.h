#pragma once

namespace gfx {

class Stream;
class World;

// Reads a world whose World chunk header has just been read (FindChunk(kChunkWorld, ...)): its
// material list, its tree of plane sections and atomic sections, and extension data (visibility
// sets per sector). On a truncated or inconsistent stream: null, logged, nothing left allocated.
World* ReadWorld(Stream& stream);

// Writes a whole World chunk, header included; false (logged) when the world cannot be written.
bool WriteWorld(Stream& stream, const World& world);

}  // namespace gfx
