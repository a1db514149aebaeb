#pragma once
#include <cstdint>
#include <vector>

#include "gfx/Vector.h"

namespace gfx {

class Atomic;
class Geometry;

// One blend of a geometry's morph targets: from startTarget to endTarget in time seconds.
struct MorphInterpolator {
  int32_t startTarget = 0;
  int32_t endTarget = 0;
  float time = 0;
};

// Registers the geometries' interpolator lists and the atomics' morph positions.
bool MorphDataPluginAttach();

// Replaces the geometry's interpolators by count blends of target 0 to itself; false when the
// plugin is not attached or count is negative.
bool MorphGeometryCreateInterpolators(Geometry* geometry, int32_t count);
int32_t MorphGeometryGetInterpolatorCount(const Geometry* geometry);
// False for an index or a target outside the geometry's.
bool MorphGeometrySetInterpolator(Geometry* geometry, int32_t index, int32_t startTarget, int32_t endTarget,
                                  float time);
const MorphInterpolator* MorphGeometryGetInterpolator(const Geometry* geometry, int32_t index);

// The atomic's current interpolator at its start; false for an index its geometry lacks.
bool MorphAtomicSetCurrentInterpolator(Atomic* atomic, int32_t index);
// The current interpolator, -1 when the atomic's geometry has none.
int32_t MorphAtomicGetCurrentInterpolator(const Atomic* atomic);
// Seconds into the current interpolator.
float MorphAtomicGetTime(const Atomic* atomic);
// Moves on through the interpolators in turn, the first following the last.
void MorphAtomicAddTime(Atomic* atomic, float dt);

// The vertices (and normals, when the targets have them) the atomic shows: its current blend's
// targets mixed by the time into it. False, with nothing written, while it has no blend.
bool MorphAtomicGetBlend(const Atomic* atomic, std::vector<V3d>* positions, std::vector<V3d>* normals);

}  // namespace gfx
