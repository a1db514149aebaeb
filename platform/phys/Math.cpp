/*
 * Vector, rotation and pose helpers; the rotations go through Bullet's quaternion and matrix types
 * and so follow its conventions.
 */
#include "phys/Math.h"

#include <cmath>

#include "phys/BulletConvert.h"

namespace phys {

float Length(Vec3 v) { return std::sqrt(Dot(v, v)); }

Vec3 Normalized(Vec3 v) {
  const float length = Length(v);
  // The guard keeps a zero vector from turning into NaN, so a caller may get back a vector that is
  // not of unit length.
  return length < 1e-5f ? v : v * (1.0f / length);
}

Vec3 Rotate(Quat q, Vec3 v) { return FromBt(quatRotate(ToBt(q), ToBt(v))); }
Vec3 InverseRotate(Quat q, Vec3 v) { return FromBt(quatRotate(ToBt(q).inverse(), ToBt(v))); }
Vec3 ToWorld(const Transform& t, Vec3 p) { return Rotate(t.orientation, p) + t.position; }
// Undoes ToWorld in reverse order: the position comes off first, then the rotation.
Vec3 ToBody(const Transform& t, Vec3 p) { return InverseRotate(t.orientation, p - t.position); }

Quat QuatFromAxes(Vec3 x, Vec3 y, Vec3 z) {
  // The axes are the columns of the body-to-world rotation.
  const btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
  btQuaternion q;
  basis.getRotation(q);
  return FromBt(q.normalized());
}

void AxesFromQuat(Quat q, Vec3* x, Vec3* y, Vec3* z) {
  const btMatrix3x3 basis(ToBt(q));
  if (x) *x = FromBt(basis.getColumn(0));
  if (y) *y = FromBt(basis.getColumn(1));
  if (z) *z = FromBt(basis.getColumn(2));
}

}  // namespace phys
