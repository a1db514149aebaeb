#pragma once
#include "gfx/Matrix.h"

namespace gfx {

// Unit quaternion for rotations: imaginary part and real part.
struct Quat {
  V3d imag;
  float real = 1;
};

Quat QuatFromMatrix(const Matrix& m);
Quat QuatFromAxisAngle(V3d axis, float angleDeg);
// The rotation of a unit quaternion; position zero.
Matrix MatrixFromQuat(const Quat& q);
// Spherical interpolation along the shorter arc, t from 0 to 1.
Quat Slerp(const Quat& a, const Quat& b, float t);

// Interpolates two matrices: rotation spherically, position linearly. Scaling is dropped.
Matrix MatrixSlerp(const Matrix& a, const Matrix& b, float t);

}  // namespace gfx
