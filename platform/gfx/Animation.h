#pragma once
#include <cstdint>
#include <vector>

#include "gfx/Quat.h"

namespace gfx {

class Stream;

// Type of the standard hierarchical keyframes (rotation and translation), the only one read.
constexpr int32_t kAnimStdKeyFrameType = 1;
// Bytes of one standard keyframe in a stream; the previous-keyframe field counts in them.
constexpr int32_t kAnimStdKeyFrameSize = 36;

// One pose of one node at a time. previous is the index of the same node's keyframe before
// this one; the first keyframe of every node has none worth reading.
struct AnimKeyFrame {
  float time = 0;
  Quat rotation;
  V3d translation;
  int32_t previous = 0;
};

// A hierarchical animation: the first keyframe of every node in node order, then the others
// sorted by the time of the keyframe they follow.
struct Animation {
  float duration = 0;
  int32_t flags = 0;
  std::vector<AnimKeyFrame> keyFrames;
};

// Reads an animation chunk whose header was just read (FindChunk): version 0x100, type 1,
// keyframe count, flags, duration, keyframes. Null, with a log line, for anything else.
Animation* ReadAnimation(Stream& stream, uint32_t chunkSize);
// The first animation chunk of the file; null when the file cannot be opened or holds none.
Animation* ReadAnimationFile(const char* path);
// Writes a whole animation chunk, header included.
bool WriteAnimation(Stream& stream, const Animation& animation);

}  // namespace gfx
