/*
 * Plays timed blends between morph targets. The list of blends sits in a plugin slot of the
 * geometry, shared by the atomics that use it, while an atomic's own slot holds just its place:
 * which blend, and how many seconds into it. The list has to be created before its entries can be
 * set. Atomics start at entry 0, move on as time is added and yield the mixed vertices on request.
 */
#include "gfx/Morph.h"

#include <cmath>
#include <new>
#include <vector>

#include "gfx/Atomic.h"
#include "gfx/Geometry.h"
#include "gfx/KitPlugins.h"
#include "gfx/Plugin.h"

namespace gfx {
namespace {

using Interpolators = std::vector<MorphInterpolator>;

struct AtomicMorph {
  int32_t current = 0;
  float time = 0;
};

// Both classes can use one id because each plugin class has a registry of its own.
PluginOffset gGeometryMorph{PluginClass::Geometry, kMorphPluginId};
PluginOffset gAtomicMorph{PluginClass::Atomic, kMorphPluginId};

Interpolators* List(const Geometry* g) { return PluginSlot<Interpolators>(g, gGeometryMorph); }
AtomicMorph* State(const Atomic* a) { return PluginSlot<AtomicMorph>(a, gAtomicMorph); }
const Interpolators* ListOf(const Atomic* a) { return a ? List(a->GetGeometry()) : nullptr; }

}  // namespace

bool MorphDataPluginAttach() {
  // A refused registration gives -1; when the geometries' slot is refused, the atomics' is not
  // tried.
  return RegisterPlugin(PluginClass::Geometry, sizeof(Interpolators), kMorphPluginId, ConstructSlot<Interpolators>,
                        DestructSlot<Interpolators>, CopySlot<Interpolators>) > 0 &&
         RegisterPlugin(PluginClass::Atomic, sizeof(AtomicMorph), kMorphPluginId, ConstructSlot<AtomicMorph>,
                        DestructSlot<AtomicMorph>, CopySlot<AtomicMorph>) > 0;
}

bool MorphGeometryCreateInterpolators(Geometry* geometry, int32_t count) {
  Interpolators* list = List(geometry);
  if (!list || count < 0) return false;
  // The old entries are overwritten, so a pointer from MorphGeometryGetInterpolator must not be
  // kept across this call.
  list->assign(static_cast<size_t>(count), MorphInterpolator{});
  return true;
}

int32_t MorphGeometryGetInterpolatorCount(const Geometry* geometry) {
  const Interpolators* list = List(geometry);
  return list ? static_cast<int32_t>(list->size()) : 0;
}

bool MorphGeometrySetInterpolator(Geometry* geometry, int32_t index, int32_t startTarget, int32_t endTarget,
                                  float time) {
  Interpolators* list = List(geometry);
  // A null geometry counts as having no targets, so every target index is refused for it.
  const auto targets = geometry ? static_cast<int32_t>(geometry->morphTargets.size()) : 0;
  if (!list || index < 0 || index >= static_cast<int32_t>(list->size()) || startTarget < 0 ||
      startTarget >= targets || endTarget < 0 || endTarget >= targets)
    return false;
  (*list)[static_cast<size_t>(index)] = {startTarget, endTarget, time};
  return true;
}

const MorphInterpolator* MorphGeometryGetInterpolator(const Geometry* geometry, int32_t index) {
  const Interpolators* list = List(geometry);
  if (!list || index < 0 || index >= static_cast<int32_t>(list->size())) return nullptr;
  return &(*list)[static_cast<size_t>(index)];
}

bool MorphAtomicSetCurrentInterpolator(Atomic* atomic, int32_t index) {
  const Interpolators* list = ListOf(atomic);
  AtomicMorph* state = State(atomic);
  if (!list || !state || index < 0 || index >= static_cast<int32_t>(list->size())) return false;
  *state = {index, 0};
  return true;
}

int32_t MorphAtomicGetCurrentInterpolator(const Atomic* atomic) {
  // Most atomics drawn do not morph: their geometry's list answers alone.
  const Interpolators* list = ListOf(atomic);
  // An empty list means no blend, whatever place the atomic still holds.
  if (!list || list->empty()) return -1;
  const AtomicMorph* state = State(atomic);
  return state ? state->current : -1;
}

float MorphAtomicGetTime(const Atomic* atomic) {
  const AtomicMorph* state = State(atomic);
  return state ? state->time : 0;
}

void MorphAtomicAddTime(Atomic* atomic, float dt) {
  const Interpolators* list = ListOf(atomic);
  AtomicMorph* state = State(atomic);
  if (!list || !state || list->empty()) return;
  state->time += dt;
  // A step without a size (an animation's pace made infinite by its file) cannot be taken: the
  // blend rests at its start, where the walk below would otherwise never end.
  if (!std::isfinite(state->time)) state->time = 0;
  float total = 0;
  // Lengths below zero count as zero here and in the walk below, so both agree on how long a round
  // is.
  for (const MorphInterpolator& i : *list) total += i.time > 0 ? i.time : 0;
  if (total <= 0) {
    state->time = 0;  // every blend is of no length: rest at the start of the current one
    return;
  }
  // A whole round of the interpolators comes back to the current one.
  if (state->time >= total) state->time = std::fmod(state->time, total);
  // With lengths 1, 2 and 0.5, blend 0 current and 4.5 seconds, the round of 3.5 leaves 1. That is
  // not below 1, so blend 1 becomes current at 0 seconds, and 0 < 2 ends the walk.
  for (;;) {
    const float length = (*list)[static_cast<size_t>(state->current)].time;
    if (state->time < length) return;
    state->time -= length > 0 ? length : 0;
    state->current = (state->current + 1) % static_cast<int32_t>(list->size());
  }
}

bool MorphAtomicGetBlend(const Atomic* atomic, std::vector<V3d>* positions, std::vector<V3d>* normals) {
  const int32_t index = MorphAtomicGetCurrentInterpolator(atomic);
  if (index < 0) return false;
  const Geometry* g = atomic->GetGeometry();
  const MorphInterpolator& blend = (*List(g))[static_cast<size_t>(index)];
  const auto targets = static_cast<int32_t>(g->morphTargets.size());
  // Checked again at each call because the geometry's targets can change after the blend was set.
  // A geometry without targets also ends here, since new blends name target 0.
  if (blend.startTarget >= targets || blend.endTarget >= targets) return false;
  const MorphTarget& from = g->morphTargets[static_cast<size_t>(blend.startTarget)];
  const MorphTarget& to = g->morphTargets[static_cast<size_t>(blend.endTarget)];
  // At 0.5 seconds into a 2 second blend t is 0.25, so a coordinate going from 2 to 6 shows 3. The
  // cap at 1 holds the end pose if the blend was shortened under the atomic's time.
  const float t = blend.time > 0 ? std::fmin(MorphAtomicGetTime(atomic) / blend.time, 1.0f) : 0;
  const auto mix = [t](const std::vector<V3d>& a, const std::vector<V3d>& b, std::vector<V3d>* out) {
    out->resize(a.size());
    // The start target sets the size of the result; a vertex with no partner in the end target
    // stays where it is.
    for (size_t i = 0; i < a.size(); ++i) (*out)[i] = i < b.size() ? a[i] + (b[i] - a[i]) * t : a[i];
  };
  mix(from.vertices, to.vertices, positions);
  mix(from.normals, to.normals, normals);
  return true;
}

}  // namespace gfx
