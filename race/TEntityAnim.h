#pragma once
#include <cstdint>

#include "core/TKeyedList.h"

namespace gfx {
class AnimHierarchy;
struct Animation;
class Clump;
}  // namespace gfx

// The skeletal animations of one clump: animation files loaded under names, one of them
// current, advanced by the frame time with a speed, a loop count and a finish mode; the clump's
// vertex-morph targets, when its geometry has several, run in step with the skeleton.
class TEntityAnim {
 public:
  TEntityAnim() { Init(); }
  ~TEntityAnim() { Free(); }
  TEntityAnim(const TEntityAnim&) = delete;
  TEntityAnim& operator=(const TEntityAnim&) = delete;

  // No clump, not paused, finish mode 0, nothing current; the list is emptied of its nodes
  // (the animations themselves are released by Free).
  void Init();
  // Loads fileBase + ".anm" under the name. 1 when loaded, or already loaded under that name;
  // 0 when the clump has no animation hierarchy or the file cannot be read. morphReady not 0:
  // the morph interpolators already exist and are only set back to their first.
  int Load(const char* name, const char* fileBase, int32_t morphReady);
  // Makes the named animation current at speed with that many loops (-1: for ever); an unknown
  // name stops the block.
  void Start(const char* name, float speed, int32_t loops);
  // The same, at the speed that makes one loop last duration seconds.
  void StartTimed(const char* name, float duration, int32_t loops);
  // Advances by dt seconds of frame time; 1 when the last loop has just ended, else 0.
  int Update(float dt);
  void Stop() { current = nullptr; }
  void Pause() { paused = 1; }
  void Resume() { paused = 0; }
  // 0 holds the last pose at the end of the last loop; any other value returns to the first.
  void SetFinishMode(int32_t mode) { finishMode = mode; }
  // Destroys every loaded animation and empties the list.
  void Free();

  gfx::Clump* clump;
  int32_t paused;
  int32_t finishMode;
  float speed = 1;
  int32_t loopsLeft = 0;
  float duration = 0;
  int32_t morph = 0;  // 1 when an atomic of the clump has several morph targets
  float time = 0;     // position in the current animation, seconds
  gfx::AnimHierarchy* hierarchy = nullptr;  // found on the clump's frames by the first Load
  TKeyedList<gfx::Animation*> animations;   // keyed by NameHash64 of the animation name
  gfx::Animation* current;

 private:
  void StartAnimation(const char* name, int32_t loops);
  // Each morph atomic back to its first interpolator, or (last) to its last one.
  void ResetMorphs(bool last);
  void AdvanceMorphs(float step);
};
