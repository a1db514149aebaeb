#pragma once
#include <cstdint>

#include "gfx/Vector.h"

namespace gfx {

// Type bits of a matrix, as the kit's streams store them: they let the kit take shortcuts
// (a transpose for an orthonormal inverse) and are kept up to date by every operation here.
enum MatrixFlags : uint32_t {
  kMatrixTypeNormal = 0x00000001,
  kMatrixTypeOrthogonal = 0x00000002,
  kMatrixTypeOrthonormal = 0x00000003,
  kMatrixTypeMask = 0x00000003,
  kMatrixIdentity = 0x00020000,
};

// How a new transform meets the one already held: replace it, apply the new one first
// (pre-combine) or apply it after the old one (post-combine).
enum class CombineOp { Replace, Precombine, Postcombine };

// The kit's 4x3 matrix. Points are row vectors: p' = p.x * right + p.y * up + p.z * at + pos,
// so Multiply(a, b) applies a first, then b.
struct Matrix {
  V3d right{1, 0, 0};
  V3d up{0, 1, 0};
  V3d at{0, 0, 1};
  V3d pos{0, 0, 0};
  uint32_t flags = kMatrixTypeOrthonormal | kMatrixIdentity;
  friend bool operator==(const Matrix&, const Matrix&) = default;
};

Matrix IdentityMatrix();
Matrix Multiply(const Matrix& a, const Matrix& b);

// False (and out untouched) when the matrix cannot be inverted.
bool Invert(Matrix& out, const Matrix& in);

// Keeps the at direction, then makes right and up perpendicular to it and to each other, all
// of unit length; the position is kept. A degenerate at falls back to the up or right axis.
void Orthonormalize(Matrix& out, const Matrix& in);

// Rotation about an axis through the origin, angle in degrees, counter-clockwise when the axis
// points at the viewer (right-hand rule).
Matrix RotationMatrix(V3d axis, float angleDeg);

void Rotate(Matrix& m, V3d axis, float angleDeg, CombineOp op);
void Translate(Matrix& m, V3d t, CombineOp op);
void Scale(Matrix& m, V3d s, CombineOp op);
void Transform(Matrix& m, const Matrix& t, CombineOp op);

V3d TransformPoint(V3d p, const Matrix& m);
V3d TransformVector(V3d v, const Matrix& m);

// Recomputes the type bits from the axes (within a small tolerance).
void UpdateMatrixFlags(Matrix& m);

}  // namespace gfx
