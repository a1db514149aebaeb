/*
 * Loads skeletal animations for one clump, keeps them under hashed names and steps the current one
 * by the frame time. The clump must be set before Load, which finds the hierarchy that starting
 * and stepping work on. Update keeps its own time beside the hierarchy's, decides from it when a
 * loop has ended, and moves the vertex-morph blends by the same step. The block owns the loaded
 * animations, and current merely points at one of them.
 */
#include "race/TEntityAnim.h"

#include <cmath>
#include <string>

#include "core/DebugLog.h"
#include "core/NameHash.h"
#include "gfx/AnimHierarchy.h"
#include "gfx/Animation.h"
#include "gfx/Atomic.h"
#include "gfx/Clump.h"
#include "gfx/Geometry.h"
#include "gfx/Morph.h"
#include "gfx/Skin.h"

namespace {

// Morph atomics: those whose geometry has more than one morph target.
int32_t TargetCount(const gfx::Atomic* atomic) {
  const gfx::Geometry* g = atomic->GetGeometry();
  return g ? static_cast<int32_t>(g->morphTargets.size()) : 0;
}

template <class F>
void ForMorphAtomics(gfx::Clump* clump, F&& f) {
  // The callback returns false to end the pass early.
  if (!clump) return;
  for (gfx::Atomic* a : clump->Atomics())
    if (TargetCount(a) > 1 && !f(a)) return;
}

// n targets get n blends: each target to the next over an equal share of the animation, and
// the last back to the first at once.
void CreateInterpolators(gfx::Atomic* atomic, float duration) {
  // With 4 targets and 3 seconds, the blends 0 to 1, 1 to 2 and 2 to 3 last one second each, then
  // 3 goes back to 0 in 0.0001 s. ForMorphAtomics passes only atomics with two or more targets, so
  // n - 1 is not zero.
  gfx::Geometry* g = atomic->GetGeometry();
  const int32_t n = TargetCount(atomic);
  gfx::MorphGeometryCreateInterpolators(g, n);
  for (int32_t i = 0; i < n - 1; ++i)
    gfx::MorphGeometrySetInterpolator(g, i, i, i + 1, duration / static_cast<float>(n - 1));
  gfx::MorphGeometrySetInterpolator(g, n - 1, n - 1, 0, 0.0001f);
}

}  // namespace

// clump, paused, finishMode and current have no initialisers of their own, so the constructor
// relies on this.
void TEntityAnim::Init() {
  clump = nullptr;
  paused = 0;
  finishMode = 0;
  current = nullptr;
  animations.Clear();
}

void TEntityAnim::Free() {
  for (auto* n = animations.head; n; n = n->next) delete n->value;
  animations.Clear();
  // Update tests this pointer, so it must not outlive the animations just deleted.
  current = nullptr;
}

int TEntityAnim::Load(const char* name, const char* fileBase, int32_t morphReady) {
  if (!name || !fileBase) return 0;
  const uint64_t key = NameHash64(name);
  // A known name succeeds without reading, even if fileBase differs from the first time.
  if (animations.Find(key)) return 1;
  hierarchy = clump ? gfx::FindAnimHierarchy(clump->GetFrame()) : nullptr;
  if (!hierarchy) return 0;
  const std::string path = std::string(fileBase) + ".anm";
  gfx::Animation* animation = gfx::ReadAnimationFile(path.c_str());
  // Insertion comes last, so an animation that does not fit the skeleton is not in the list when
  // it is deleted below.
  if (!animation || !hierarchy->Fits(*animation) || !animations.InsertUnique(key, animation)) {
    DebugPrintf("ERROR in TEntityAnim::Load(%s): no animation for this model in %s", name, path.c_str());
    delete animation;
    return 0;
  }
  // The skinned parts of the model follow the skeleton's bones.
  for (gfx::Atomic* a : clump->Atomics())
    if (gfx::GeometryGetSkin(a->GetGeometry())) gfx::AtomicSetSkinHierarchy(a, hierarchy);
  hierarchy->flags |= gfx::kAnimHierarchyUpdateModellingMatrices;
  morph = 0;
  // The callback sets morph and returns false, so the first morph atomic settles the question.
  ForMorphAtomics(clump, [&](gfx::Atomic*) { return !(morph = 1); });
  ForMorphAtomics(clump, [&](gfx::Atomic* a) {
    // The blends are cut to this animation's duration.
    if (!morphReady) CreateInterpolators(a, animation->duration);
    gfx::MorphAtomicSetCurrentInterpolator(a, 0);
    return true;
  });
  return 1;
}

void TEntityAnim::StartAnimation(const char* name, int32_t loops) {
  auto* node = name && hierarchy ? animations.Find(NameHash64(name)) : nullptr;
  // An unknown name, or one the hierarchy refuses, leaves nothing current, and Start and
  // StartTimed then leave the speed alone.
  current = node && hierarchy->SetCurrentAnim(node->value) ? node->value : nullptr;
  if (!current) return;
  hierarchy->AttachFrames();
  loopsLeft = loops;
  duration = current->duration;
  time = 0;
  morph = morph ? 1 : 0;
}

void TEntityAnim::Start(const char* name, float newSpeed, int32_t loops) {
  StartAnimation(name, loops);
  if (current) speed = newSpeed;
}

void TEntityAnim::StartTimed(const char* name, float loopDuration, int32_t loops) {
  StartAnimation(name, loops);
  if (!current) return;
  // A loop of no duration cannot be timed: the animation keeps its own pace.
  speed = loopDuration > 0 ? duration / loopDuration : 1;
  hierarchy->UpdateMatrices();
}

void TEntityAnim::ResetMorphs(bool last) {
  ForMorphAtomics(clump, [&](gfx::Atomic* a) {
    const int32_t n = gfx::MorphGeometryGetInterpolatorCount(a->GetGeometry());
    // The last blend starts from the last target, which suits a held final pose.
    gfx::MorphAtomicSetCurrentInterpolator(a, last ? n - 1 : 0);
    return true;
  });
}

void TEntityAnim::AdvanceMorphs(float step) {
  if (!morph) return;
  ForMorphAtomics(clump, [&](gfx::Atomic* a) {
    gfx::MorphAtomicAddTime(a, step);
    return true;
  });
}

// Take duration 2, time 1.9 and step 0.2: the sum 2.1 wraps. In the last loop the time becomes 2,
// or 0 with a finish mode set; in an earlier loop it becomes 0.1.
int TEntityAnim::Update(float dt) {
  if (!current || paused) return 0;
  const float step = dt * speed;
  const bool wrapped = std::fabs(time) + step > duration;
  if (!wrapped) {
    time += step;
  } else if (loopsLeft == 1) {
    time = finishMode ? 0 : duration;
  } else {
    time = time + step - duration;
  }

  // An endless animation (-1) is not counted down and takes the ordinary path below, even when it
  // wraps.
  if (wrapped && loopsLeft != -1) {
    if (--loopsLeft == 0) {
      hierarchy->SetCurrentTime(time);
      hierarchy->UpdateMatrices();
      if (morph) ResetMorphs(time != 0);
      // With nothing current, later calls return 0, so the end is reported once.
      current = nullptr;
      return 1;
    }
    hierarchy->AddAnimTime(step);
    hierarchy->UpdateMatrices();
    AdvanceMorphs(step);
    return 0;
  }

  hierarchy->AddAnimTime(step);
  hierarchy->UpdateMatrices();
  if (!morph) return 0;
  // An atomic without blends stops the pass; then every atomic restarts its blends and catches
  // up with the animation's time.
  bool stopped = false;
  ForMorphAtomics(clump, [&](gfx::Atomic* a) {
    if (gfx::MorphAtomicGetCurrentInterpolator(a) == -1) return !(stopped = true);
    gfx::MorphAtomicAddTime(a, step);
    return true;
  });
  if (stopped) {
    ResetMorphs(false);
    // The time was wrapped above, so 0.1 s into a new loop the restarted blends get 0.1 s.
    AdvanceMorphs(time);
  }
  return 0;
}
