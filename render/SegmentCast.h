#pragma once
#include <cstdint>

#include "gfx/World.h"

// The segment cast: a segment against a first triangle, then a list of candidates, then a
// collision world. Input and results pass through these variables, which the caller sets just
// before the call and reads just after it: window thread only.
extern gfx::World* gSegmentCastWorld;
extern const gfx::CollisionTriangle* gSegmentTriangle;
extern int32_t gSegmentHit;
// 0 the first triangle was hit, 1 a candidate, 2 a world triangle, 3 nothing.
extern int32_t gSegmentHitKind;
extern float gSegmentHitFraction;
extern gfx::V3d gSegmentHitPoint;
extern gfx::WorldSector* gSegmentHitSector;
extern gfx::CollisionTriangle gSegmentTriangleCopy;

// Line from start along a unit direction against a triangle, both faces and without a bound on
// the distance; 1 and the distance on a hit.
int IntersectRayTriangle(gfx::V3d start, gfx::V3d direction, gfx::V3d c0, gfx::V3d c1, gfx::V3d c2, float* distance);

// The index of the candidate hit when a candidate was hit, otherwise -1. A segment of zero
// length meets nothing.
int32_t IntersectSegmentTriangle(gfx::V3d start, gfx::V3d end, const gfx::CollisionTriangle* candidates,
                                 uint32_t count);

// The world walk's callback: keeps the nearest triangle met so far, pulled back by 0.005 of the
// segment; false (stop) once the segment meets a front face.
bool SegmentCastCallBack(gfx::WorldSector* sector, const gfx::CollisionTriangle& triangle, float fraction,
                         gfx::V3d direction);
