/*
 * Reads and writes animation chunks as a fixed-size header followed by keyframes of
 * kAnimStdKeyFrameSize bytes. ReadAnimation checks the header, and that the stream can still hold
 * the stated count, before it allocates; then it fills the keyframes in place. ReadAnimationFile
 * hands it the first matching chunk of a file. The animation returned is made with new and passes
 * to the caller.
 */
#include "gfx/Animation.h"

#include "gfx/ChunkIO.h"
#include "gfx/Log.h"
#include "gfx/Stream.h"

namespace gfx {
namespace {

constexpr int32_t kAnimationVersion = 0x100;
// Five 4-byte fields: with 10 keyframes WriteAnimation states a chunk size of 20 + 10 * 36 = 380.
constexpr uint32_t kAnimationHeaderBytes = 20;

bool ReadKeyFrame(Stream& s, AnimKeyFrame& k) {
  int32_t previous = 0;
  if (!s.ReadF32(k.time) || !s.ReadV3d(k.rotation.imag) || !s.ReadF32(k.rotation.real) ||
      !s.ReadV3d(k.translation) || !s.ReadI32(previous))
    return false;
  // The stream counts in bytes, so 72 becomes index 2; WriteAnimation multiplies it back.
  k.previous = previous / kAnimStdKeyFrameSize;
  return true;
}

}  // namespace

Animation* ReadAnimation(Stream& s, uint32_t chunkSize) {
  LimitGuard guard(s);
  int32_t version = 0, type = 0, count = 0, flags = 0;
  float duration = 0;
  if (!s.PushLimit(chunkSize) || !s.ReadI32(version) || !s.ReadI32(type) || !s.ReadI32(count) ||
      !s.ReadI32(flags) || !s.ReadF32(duration)) {
    Log("gfx::ReadAnimation: truncated header");
    return nullptr;
  }
  // Written as !(duration >= 0) so that a NaN is refused too, which duration < 0 would let
  // through.
  if (version != kAnimationVersion || type != kAnimStdKeyFrameType || count < 1 || !(duration >= 0) ||
      !CountFits(s, count, kAnimStdKeyFrameSize)) {
    Log("gfx::ReadAnimation: version %#x, type %d, %d keyframes, duration %g refused", version, type, count,
        duration);
    return nullptr;
  }
  auto* animation = new Animation{duration, flags, std::vector<AnimKeyFrame>(static_cast<size_t>(count))};
  for (AnimKeyFrame& k : animation->keyFrames) {
    if (!ReadKeyFrame(s, k)) {
      Log("gfx::ReadAnimation: truncated keyframes");
      delete animation;
      return nullptr;
    }
  }
  s.PopLimit();
  return animation;
}

Animation* ReadAnimationFile(const char* path) { return ReadFirstChunkOfFile(path, kChunkAnimation, ReadAnimation); }

bool WriteAnimation(Stream& s, const Animation& a) {
  const auto count = static_cast<uint32_t>(a.keyFrames.size());
  bool ok = s.WriteChunkHeader(kChunkAnimation, kAnimationHeaderBytes + count * kAnimStdKeyFrameSize) &&
            s.WriteI32(kAnimationVersion) && s.WriteI32(kAnimStdKeyFrameType) &&
            s.WriteI32(static_cast<int32_t>(count)) && s.WriteI32(a.flags) && s.WriteF32(a.duration);
  // After one failed write ok stays false and the remaining writes are not tried.
  for (const AnimKeyFrame& k : a.keyFrames)
    ok = ok && s.WriteF32(k.time) && s.WriteV3d(k.rotation.imag) && s.WriteF32(k.rotation.real) &&
         s.WriteV3d(k.translation) && s.WriteI32(k.previous * kAnimStdKeyFrameSize);
  return ok;
}

}  // namespace gfx
