/*
 * Filters points against the clip volume, testing them with one combined matrix and copying
 * nothing unless a point is rejected.
 */
#include "gfx/gl/PointsInView.h"

namespace gfx::gl {
namespace {

// a x b, column-major as GL reads them.
Mat4 Multiply(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[k * 4 + row] * b.m[c * 4 + k];
      r.m[c * 4 + row] = sum;
    }
  return r;
}

// Comparing with w avoids the perspective divide: at w = 5, x = 4 passes and x = 6 fails. A
// negative w, behind the eye of a perspective view, fails every range.
bool Inside(const Mat4& m, const Vertex& v) {
  const float* f = m.m;
  const float x = f[0] * v.x + f[4] * v.y + f[8] * v.z + f[12];
  const float y = f[1] * v.x + f[5] * v.y + f[9] * v.z + f[13];
  const float z = f[2] * v.x + f[6] * v.y + f[10] * v.z + f[14];
  const float w = f[3] * v.x + f[7] * v.y + f[11] * v.z + f[15];
  return -w <= x && x <= w && -w <= y && y <= w && -w <= z && z <= w;
}

}  // namespace

const Vertex* PointsInView(const Vertex* points, int count, const Mat4& world, const Mat4& view,
                           const Mat4& projection, std::vector<Vertex>* kept, int* keptCount) {
  const Mat4 clip = Multiply(projection, Multiply(view, world));
  int first = 0;
  while (first < count && Inside(clip, points[first])) ++first;
  if (first == count) {
    *keptCount = count;
    return points;
  }
  // Everything before first has already passed and points[first] has failed, so testing resumes
  // one past it.
  kept->assign(points, points + first);
  for (int i = first + 1; i < count; ++i)
    if (Inside(clip, points[i])) kept->push_back(points[i]);
  *keptCount = static_cast<int>(kept->size());
  // Valid until the caller next changes or destroys *kept.
  return kept->data();
}

}  // namespace gfx::gl
