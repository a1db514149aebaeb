/*
 * Builds the matrices that take a point from an object's own space to the world, to the eye and to
 * clip space. Each is stored column by column, so row r of column c is element c * 4 + r.
 * DepthAtDistance runs a distance back through the depth terms of either projection.
 */
#include "gfx/Projection.h"

namespace gfx {

// Every atomic drawn has its placement made here: written straight, column by column.
Mat4 ToMat4(const Matrix& m) {
  return Mat4{{m.right.x, m.right.y, m.right.z, 0,  //
               m.up.x, m.up.y, m.up.z, 0,           //
               m.at.x, m.at.y, m.at.z, 0,           //
               m.pos.x, m.pos.y, m.pos.z, 1}};
}

Mat4 ViewFromCameraMatrix(const Mat4& m) {
  const float* r = &m.m[0];
  const float* u = &m.m[4];
  const float* a = &m.m[8];
  const float* p = &m.m[12];
  auto dot = [](const float* x, const float* y) { return x[0] * y[0] + x[1] * y[1] + x[2] * y[2]; };
  Mat4 v;
  // Rows: -right, up, -at; the translation takes the camera's position to the origin.
  const float* rows[3] = {r, u, a};
  const float signs[3] = {-1, 1, -1};
  for (int row = 0; row < 3; ++row) {
    // The axes' rows become columns here, which inverts the rotation only while the axes are
    // orthogonal and of unit length.
    for (int col = 0; col < 3; ++col) v.m[col * 4 + row] = signs[row] * rows[row][col];
    v.m[12 + row] = -signs[row] * dot(rows[row], p);
  }
  return v;
}

Mat4 PerspectiveProjection(float viewWindowX, float viewWindowY, float nearClip, float farClip) {
  Mat4 p;
  p.m[0] = 1.0f / viewWindowX;
  p.m[5] = 1.0f / viewWindowY;
  p.m[10] = -(farClip + nearClip) / (farClip - nearClip);
  p.m[11] = -1.0f;
  p.m[14] = -2.0f * farClip * nearClip / (farClip - nearClip);
  p.m[15] = 0.0f;
  return p;
}

Mat4 ParallelProjection(float viewWindowX, float viewWindowY, float nearClip, float farClip) {
  Mat4 p;
  p.m[0] = 1.0f / viewWindowX;
  p.m[5] = 1.0f / viewWindowY;
  p.m[10] = -2.0f / (farClip - nearClip);
  p.m[14] = -(farClip + nearClip) / (farClip - nearClip);
  return p;
}

float DepthAtDistance(const Mat4& projection, float distance) {
  const float z = -distance;
  // With near 1 and far 3, perspective gives m[10] = -2 and m[14] = -3, so distance 1 lands at -1
  // / 1 = -1 and distance 3 at 3 / 3 = 1.
  const float clipZ = projection.m[10] * z + projection.m[14];
  const float clipW = projection.m[11] * z + projection.m[15];
  return clipW != 0.0f ? clipZ / clipW : clipZ;
}

}  // namespace gfx
