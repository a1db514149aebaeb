#pragma once

namespace gfx {

class Clump;
class Stream;

// Reads a clump whose Clump chunk header has just been read (FindChunk(kChunkClump, ...)):
// frame list, geometry list, atomics, lights and extension data. Unknown chunks inside
// extensions are skipped by their size. On bad data: null, logged, nothing left allocated.
Clump* ReadClump(Stream& stream);

// Writes a whole Clump chunk, header included. Every atomic and light must hang on a frame of
// the clump's hierarchy. False (logged) when the clump cannot be written as it stands.
bool WriteClump(Stream& stream, const Clump& clump);

}  // namespace gfx
