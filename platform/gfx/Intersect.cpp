/*
 * Tests lines and segments against triangles, spheres and boxes, giving triangle and sphere hits
 * as fractions of the line's direction rather than distances. SeeTriangle prepares the terms that
 * depend on the origin, and both triangle overloads end in the same test, so their answers match.
 * ForAllAtomicLineIntersections applies that test to a whole atomic in model space and passes the
 * hits to a callback.
 */
#include "gfx/Intersect.h"

#include <algorithm>
#include <cmath>

#include "gfx/Atomic.h"
#include "gfx/Frame.h"
#include "gfx/Geometry.h"
#include "gfx/World.h"

namespace gfx {

TriangleFromOrigin SeeTriangle(V3d origin, V3d c0, V3d c1, V3d c2) {
  const V3d e1 = c1 - c0;
  const V3d e2 = c2 - c0;
  const V3d s = origin - c0;
  const V3d q = Cross(s, e1);
  return {e1, e2, s, q, Dot(e2, q)};
}

bool IntersectLineTriangle(const TriangleFromOrigin& triangle, V3d direction, float minDet, float& t) {
  const V3d p = Cross(direction, triangle.e2);
  const float det = Dot(triangle.e1, p);
  // The direction is not normalised, so det grows with the line's length as well as the triangle's
  // size, and minDet has to suit both.
  if (det > -minDet && det < minDet) return false;
  const float inv = 1.0f / det;
  const float u = Dot(triangle.s, p) * inv;
  if (u < 0 || u > 1) return false;
  const float v = Dot(direction, triangle.q) * inv;
  if (v < 0 || u + v > 1) return false;
  t = triangle.e2q * inv;
  return true;
}

bool IntersectLineTriangle(V3d origin, V3d direction, V3d c0, V3d c1, V3d c2, float minDet, float& t) {
  return IntersectLineTriangle(SeeTriangle(origin, c0, c1, c2), direction, minDet, t);
}

bool IntersectLineSphere(V3d start, V3d end, const Sphere& sphere, float& t) {
  const V3d d = end - start;
  const V3d m = start - sphere.center;
  const float a = Dot(d, d);
  if (a == 0) return false;
  const float b = Dot(m, d);
  const float c = Dot(m, m) - sphere.radius * sphere.radius;
  const float discriminant = b * b - a * c;
  if (discriminant < 0) return false;
  // The smaller root is the first meeting: from x = -3 to x = 1 against a unit sphere at the
  // origin, (12 - 4) / 16 gives 0.5, at x = -1.
  t = (-b - std::sqrt(discriminant)) / a;
  return true;
}

void ForAllAtomicLineIntersections(Atomic& atomic, V3d start, V3d end,
                                   const std::function<bool(const CollisionTriangle&, float)>& callback) {
  const Geometry* g = atomic.GetGeometry();
  if (!g || g->morphTargets.empty()) return;
  const std::vector<V3d>& v = g->morphTargets.front().vertices;
  if (v.empty()) return;
  Matrix inverse;
  if (Frame* f = atomic.GetFrame()) {
    if (!Invert(inverse, f->GetLTM())) return;
  }
  // Both ends are transformed and nothing is normalised, so t is the same fraction in world and
  // model space.
  const V3d a = TransformPoint(start, inverse);
  const V3d d = TransformPoint(end, inverse) - a;
  if (IsZero(d)) return;
  for (size_t i = 0; i < g->triangles.size(); ++i) {
    const Triangle& tri = g->triangles[i];
    const V3d& c0 = v[tri.vertex[0]];
    const V3d& c1 = v[tri.vertex[1]];
    const V3d& c2 = v[tri.vertex[2]];
    float t;
    if (!IntersectLineTriangle(a, d, c0, c1, c2, 1e-20f, t) || t < 0 || t > 1) continue;
    CollisionTriangle hit;
    hit.normal = Normalize(Cross(c1 - c0, c2 - c0));
    hit.point = c0;
    hit.index = static_cast<int32_t>(i);
    // These point into the geometry's own vertex array, so they last only while it stays
    // unchanged.
    hit.vertices[0] = &c0;
    hit.vertices[1] = &c1;
    hit.vertices[2] = &c2;
    if (!callback(hit, t)) return;
  }
}

namespace {

float AxisOf(V3d v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

}  // namespace

bool SegmentHitsBox(const BBox& box, V3d start, V3d delta) {
  float t0 = 0, t1 = 1;
  for (int axis = 0; axis < 3; ++axis) {
    const float s = AxisOf(start, axis), d = AxisOf(delta, axis);
    const float lo = AxisOf(box.inf, axis), hi = AxisOf(box.sup, axis);
    if (d == 0) {
      if (s < lo || s > hi) return false;
      continue;
    }
    // From -1 with delta 4, the faces at 0 and 1 are crossed at 0.25 and 0.5; the box is hit only
    // if such spans overlap on the three axes within 0 to 1.
    float a = (lo - s) / d, b = (hi - s) / d;
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return false;
  }
  return true;
}

}  // namespace gfx
