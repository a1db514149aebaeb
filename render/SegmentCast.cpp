/*
 * Tests a segment against triangles, cheapest source first: the triangle hit last, then the
 * caller's candidates, then the whole cast world. The first source with a hit ends the search and
 * leaves its result in the gSegment globals, which callers read after the call; the next call
 * overwrites them.
 */
#include "render/SegmentCast.h"

#include "gfx/Intersect.h"

gfx::World* gSegmentCastWorld = nullptr;
// May point into a caller's candidate array, which must then outlive the following calls.
const gfx::CollisionTriangle* gSegmentTriangle = nullptr;
int32_t gSegmentHit = 0;
// 0 is the remembered triangle, 1 a candidate, 2 the world, 3 no hit.
int32_t gSegmentHitKind = 3;
float gSegmentHitFraction = 0;
gfx::V3d gSegmentHitPoint;
gfx::WorldSector* gSegmentHitSector = nullptr;
gfx::CollisionTriangle gSegmentTriangleCopy;

namespace {

// State of one world walk.
float gNearest = 0;
int32_t gFound = 0;
gfx::WorldSector* gNearestSector = nullptr;

bool HitsTriangle(gfx::V3d start, gfx::V3d direction, const gfx::CollisionTriangle& t, float& distance) {
  return t.vertices[0] && t.vertices[1] && t.vertices[2] &&
         IntersectRayTriangle(start, direction, *t.vertices[0], *t.vertices[1], *t.vertices[2], &distance);
}

}  // namespace

int IntersectRayTriangle(gfx::V3d start, gfx::V3d direction, gfx::V3d c0, gfx::V3d c1, gfx::V3d c2, float* distance) {
  float t;
  if (!gfx::IntersectLineTriangle(start, direction, c0, c1, c2, 0.0001f, t)) return 0;
  if (distance) *distance = t;
  return 1;
}

bool SegmentCastCallBack(gfx::WorldSector* sector, const gfx::CollisionTriangle& triangle, float fraction,
                         gfx::V3d direction) {
  if (fraction < gNearest) {
    // A hit at 0.5 is stored as 0.495, so a later one must be nearer than that to replace it. The
    // reported point is pulled back towards the start by the same amount.
    gNearest = fraction - 0.005f;
    gFound = 1;
    gSegmentTriangleCopy = triangle;
    gNearestSector = sector;
  }
  return gfx::Dot(triangle.normal, direction) >= 0;
}

int32_t IntersectSegmentTriangle(gfx::V3d start, gfx::V3d end, const gfx::CollisionTriangle* candidates,
                                 uint32_t count) {
  const gfx::V3d delta = end - start;
  const float length = gfx::Length(delta);
  gSegmentHit = 0;
  gSegmentHitKind = 3;
  // Written this way round, the test also rejects a length that is not a number.
  if (!(length > 0)) return -1;
  const gfx::V3d direction = delta * (1.0f / length);
  float t;
  if (gSegmentTriangle && HitsTriangle(start, direction, *gSegmentTriangle, t)) {
    gSegmentHit = 1;
    gSegmentHitKind = 0;
    // The direction has length 1, so t is a distance: 5 along a segment of 20 gives 0.25.
    gSegmentHitFraction = t / length;
    gSegmentHitPoint = start + delta * gSegmentHitFraction;
    return -1;
  }
  for (uint32_t i = 0; candidates && i < count; ++i) {
    if (!HitsTriangle(start, direction, candidates[i], t)) continue;
    gSegmentHit = 1;
    gSegmentHitKind = 1;
    gSegmentTriangle = &candidates[i];
    gSegmentHitFraction = t / length;
    gSegmentHitPoint = start + delta * gSegmentHitFraction;
    // Only a candidate hit returns an index; the other hits return -1, so gSegmentHit must be read
    // to tell them from a miss.
    return static_cast<int32_t>(i);
  }
  if (!gSegmentCastWorld) return -1;
  gNearest = 10000;
  gFound = 0;
  gNearestSector = nullptr;
  gSegmentCastWorld->ForAllLineIntersections(start, end, [&](const gfx::WorldLineHit& hit) {
    return SegmentCastCallBack(hit.sector, hit.triangle, hit.fraction, direction);
  });
  gSegmentHit = gFound;
  if (!gFound) return -1;
  // Points at the copy, as the walk's own triangle is only lent to the callback.
  gSegmentTriangle = &gSegmentTriangleCopy;
  gSegmentHitFraction = gNearest;
  gSegmentHitSector = gNearestSector;
  gSegmentHitKind = 2;
  gSegmentHitPoint = start + delta * gSegmentHitFraction;
  return -1;
}
