#pragma once
#include <vector>

namespace gfx {

class ChunkBuilder;
class Frame;
class Stream;

// Frame List chunk (header included): the frames in stream order, each parented to an earlier
// one or a root. On bad data: false, logged, nothing left allocated.
bool ReadFrameList(Stream& stream, std::vector<Frame*>& frames);
// Writes the hierarchy below root, depth first, parents before children; `frames` receives
// that order (atomics and lights refer to frames by their index in it).
bool WriteFrameList(ChunkBuilder& out, Frame* root, std::vector<const Frame*>& frames);

}  // namespace gfx
