// An entity animation file (.anm) on arbitrary bytes, loaded onto a model with a two-node
// hierarchy whose atomic has three morph targets, then played: looped, timed and to its end.
// Whatever duration and keyframes the file gives, loading and playing stay in bounds.
#include "FuzzEngine.h"
#include "FuzzTarget.h"
#include "gfx/Animation.h"
#include "gfx/Clump.h"
#include "gfx/Stream.h"
#include "race/TEntityAnim.h"

namespace {

std::string AnimationBytes(float duration, float distance) {
  gfx::Animation a;
  a.duration = duration;
  a.keyFrames = {{0, {}, {}, 0}, {0, {}, {}, 0}, {duration, {}, {}, 0}, {duration, {}, {distance, 0, 0}, 1}};
  std::vector<uint8_t> bytes;
  gfx::Stream* stream = gfx::Stream::OpenMemoryWrite(&bytes);
  gfx::WriteAnimation(*stream, a);
  gfx::Stream::Close(stream);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

std::vector<std::string> FuzzSeeds() { return {AnimationBytes(2, 2), AnimationBytes(0.01f, -5)}; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartNullEngine();
  static gfx::Clump* const clump = fuzz::AnimatedModel();
  fuzz::WriteInput(data, size, "FUZZ.anm");
  TEntityAnim anim;
  anim.clump = clump;
  if (!anim.Load("fuzz", "FUZZ", 0)) return 0;
  anim.Load("again", "FUZZ", 1);
  anim.Start("fuzz", 1, 2);
  for (int i = 0; i < 30; ++i) anim.Update(0.1f);
  anim.SetFinishMode(1);
  anim.StartTimed("again", 0.5f, 1);
  for (int i = 0; i < 10; ++i) anim.Update(0.1f);
  anim.StartTimed("fuzz", 0.5f, -1);
  for (int i = 0; i < 10; ++i) anim.Update(0.1f);
  return 0;
}
