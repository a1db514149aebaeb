/*
 * Converts rotations between matrices, axis-angle pairs and unit quaternions, and blends them.
 * MatrixSlerp takes the whole path: both matrices become quaternions, Slerp mixes them, and the
 * result becomes a matrix again before the position is filled in.
 */
#include "gfx/Quat.h"

#include <cmath>
#include <numbers>

namespace gfx {
namespace {

Quat Normalized(Quat q) {
  const float len = std::sqrt(LengthSquared(q.imag) + q.real * q.real);
  // A zero quaternion has no direction to keep, so the default one stands in.
  if (len == 0) return Quat{};
  const float inv = 1.0f / len;
  return {q.imag * inv, q.real * inv};
}

}  // namespace

Quat QuatFromMatrix(const Matrix& in) {
  Matrix m;
  Orthonormalize(m, in);
  // Element names follow the column-vector rotation R, whose column i is row i here.
  const float r00 = m.right.x, r11 = m.up.y, r22 = m.at.z;
  const float trace = r00 + r11 + r22;
  Quat q;
  // Each branch divides by four times a component that is large for its case, which keeps s away
  // from zero. A half turn about x has diagonal 1, -1, -1: the second branch gets s = 4, imag.x =
  // 1 and real = 0.
  if (trace > 0) {
    const float s = std::sqrt(trace + 1) * 2;
    q.real = 0.25f * s;
    q.imag = {(m.up.z - m.at.y) / s, (m.at.x - m.right.z) / s, (m.right.y - m.up.x) / s};
  } else if (r00 > r11 && r00 > r22) {
    const float s = std::sqrt(1 + r00 - r11 - r22) * 2;
    q.real = (m.up.z - m.at.y) / s;
    q.imag = {0.25f * s, (m.up.x + m.right.y) / s, (m.at.x + m.right.z) / s};
  } else if (r11 > r22) {
    const float s = std::sqrt(1 + r11 - r00 - r22) * 2;
    q.real = (m.at.x - m.right.z) / s;
    q.imag = {(m.up.x + m.right.y) / s, 0.25f * s, (m.at.y + m.up.z) / s};
  } else {
    const float s = std::sqrt(1 + r22 - r00 - r11) * 2;
    q.real = (m.right.y - m.up.x) / s;
    q.imag = {(m.at.x + m.right.z) / s, (m.at.y + m.up.z) / s, 0.25f * s};
  }
  return Normalized(q);
}

Quat QuatFromAxisAngle(V3d axis, float angleDeg) {
  // Half the angle in radians: 90 degrees gives pi / 4.
  const double half = static_cast<double>(angleDeg) * std::numbers::pi / 360.0;
  return {Normalize(axis) * static_cast<float>(std::sin(half)), static_cast<float>(std::cos(half))};
}

Matrix MatrixFromQuat(const Quat& in) {
  const Quat q = Normalized(in);
  const float x = q.imag.x, y = q.imag.y, z = q.imag.z, w = q.real;
  Matrix m;
  m.right = {1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)};
  m.up = {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)};
  m.at = {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)};
  m.pos = {};
  UpdateMatrixFlags(m);
  return m;
}

Quat Slerp(const Quat& a, const Quat& bIn, float t) {
  Quat b = bIn;
  float cosom = Dot(a.imag, b.imag) + a.real * b.real;
  // A quaternion and its negative are the same rotation; negating one here picks the shorter arc.
  if (cosom < 0) {
    cosom = -cosom;
    b = {-b.imag, -b.real};
  }
  float ka = 1 - t, kb = t;
  // Close to parallel, sinom nears zero and rounding may lift cosom above 1, where acos fails, so
  // the linear weights stay.
  if (cosom < 0.9995f) {
    const float omega = std::acos(cosom);
    const float sinom = std::sin(omega);
    ka = std::sin((1 - t) * omega) / sinom;
    kb = std::sin(t * omega) / sinom;
  }
  return Normalized({a.imag * ka + b.imag * kb, a.real * ka + b.real * kb});
}

Matrix MatrixSlerp(const Matrix& a, const Matrix& b, float t) {
  Matrix m = MatrixFromQuat(Slerp(QuatFromMatrix(a), QuatFromMatrix(b), t));
  m.pos = a.pos + (b.pos - a.pos) * t;
  // The flags set by MatrixFromQuat were for position zero.
  UpdateMatrixFlags(m);
  return m;
}

}  // namespace gfx
