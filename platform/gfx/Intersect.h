#pragma once
#include <functional>

#include "gfx/Vector.h"

namespace gfx {

class Atomic;
struct CollisionTriangle;

// Line against a triangle, both faces (Moller-Trumbore): t is where origin + t * direction meets
// the triangle's plane, without bound. A triangle whose |det| is below minDet (the line nearly
// in its plane) is missed.
bool IntersectLineTriangle(V3d origin, V3d direction, V3d c0, V3d c1, V3d c2, float minDet, float& t);

// A triangle seen from a line's origin: the part of the line test that does not hang on the
// line's direction, worked out once for many lines from one point.
struct TriangleFromOrigin {
  V3d e1, e2;  // the edges from the first corner
  V3d s;       // the origin from the first corner
  V3d q;       // s x e1
  float e2q;   // e2 . q
};
TriangleFromOrigin SeeTriangle(V3d origin, V3d c0, V3d c1, V3d c2);
// The test above for a line from the triangle's origin: the same answer and t, bit for bit.
bool IntersectLineTriangle(const TriangleFromOrigin& triangle, V3d direction, float minDet, float& t);

// Where the line from start to end first meets the sphere's surface, as the fraction t of the
// way from start (negative when start lies inside, above 1 beyond end). False when the line
// misses the sphere or has no length.
bool IntersectLineSphere(V3d start, V3d end, const Sphere& sphere, float& t);

// Calls back once for each triangle of the atomic's geometry (first morph target) that the
// world-space line from start to end meets, in triangle order, until the callback returns
// false. The triangle is in the atomic's model space; fraction runs from 0 at start to 1 at end.
void ForAllAtomicLineIntersections(Atomic& atomic, V3d start, V3d end,
                                   const std::function<bool(const CollisionTriangle&, float fraction)>& callback);

// Whether some part of the segment from start to start + delta lies in the box (its faces
// included).
bool SegmentHitsBox(const BBox& box, V3d start, V3d delta);

}  // namespace gfx
