/*
 * Builds, combines and inverts 4x3 matrices made of three axis rows and a position. Rotate, Scale
 * and Transform pass a second matrix to Combine, which picks the order of Multiply; Translate does
 * so only for a pre-combine. The type bits steer Invert to its short path, so axes written by hand
 * need UpdateMatrixFlags first.
 */
#include "gfx/Matrix.h"

#include <cmath>
#include <numbers>

namespace gfx {
namespace {

constexpr float kTolerance = 1e-4f;

bool Near(float a, float b) { return std::fabs(a - b) < kTolerance; }

void Combine(Matrix& m, const Matrix& t, CombineOp op) {
  switch (op) {
    case CombineOp::Replace:
      m = t;
      break;
    case CombineOp::Precombine:
      m = Multiply(t, m);
      break;
    case CombineOp::Postcombine:
      m = Multiply(m, t);
      break;
  }
}

}  // namespace

Matrix IdentityMatrix() { return Matrix{}; }

// The axes of a go through b as directions and its position as a point, so b's translation reaches
// only the position.
Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix r;
  r.right = TransformVector(a.right, b);
  r.up = TransformVector(a.up, b);
  r.at = TransformVector(a.at, b);
  r.pos = TransformPoint(a.pos, b);
  UpdateMatrixFlags(r);
  return r;
}

bool Invert(Matrix& out, const Matrix& in) {
  // Built in a local because out may be the same matrix as in.
  Matrix r;
  if ((in.flags & kMatrixTypeMask) == kMatrixTypeOrthonormal) {
    // The inverse rotation of an orthonormal matrix is its transpose.
    r.right = {in.right.x, in.up.x, in.at.x};
    r.up = {in.right.y, in.up.y, in.at.y};
    r.at = {in.right.z, in.up.z, in.at.z};
  } else {
    const V3d a = in.right, b = in.up, c = in.at;
    const V3d bc = Cross(b, c), ca = Cross(c, a), ab = Cross(a, b);
    const float det = Dot(a, bc);
    if (det == 0 || !std::isfinite(det)) return false;
    const float inv = 1.0f / det;
    // Columns of the inverse are the cross products over the determinant.
    r.right = {bc.x * inv, ca.x * inv, ab.x * inv};
    r.up = {bc.y * inv, ca.y * inv, ab.y * inv};
    r.at = {bc.z * inv, ca.z * inv, ab.z * inv};
  }
  // Sends in.pos back to the origin: a matrix that only moves by (1, 2, 3) gets the position (-1,
  // -2, -3).
  r.pos = -TransformVector(in.pos, r);
  r.flags = in.flags;
  out = r;
  return true;
}

void Orthonormalize(Matrix& out, const Matrix& in) {
  V3d at = Normalize(in.at);
  if (IsZero(at)) at = Normalize(Cross(in.right, in.up));
  if (IsZero(at)) at = {0, 0, 1};
  V3d right = Normalize(Cross(in.up, at));
  if (IsZero(right)) {
    // Up lies along at: build right from the old right axis instead.
    right = Normalize(in.right - at * Dot(in.right, at));
    // Any direction perpendicular to at will do, but the vector crossed with it must not be nearly
    // parallel, so x serves only while at.x stays below 0.9 in size.
    if (IsZero(right)) right = Normalize(Cross(std::fabs(at.x) < 0.9f ? V3d{1, 0, 0} : V3d{0, 1, 0}, at));
  }
  // At and right are perpendicular unit vectors by now, so their cross product needs no Normalize.
  const V3d up = Cross(at, right);
  out.right = right;
  out.up = up;
  out.at = at;
  out.pos = in.pos;
  out.flags = kMatrixTypeOrthonormal;
  UpdateMatrixFlags(out);
}

// For 90 degrees about z, c is 0 and s and t are 1: right becomes (0, 1, 0) and up (-1, 0, 0), so
// x turns towards y.
Matrix RotationMatrix(V3d axis, float angleDeg) {
  const V3d n = Normalize(axis);
  const double rad = static_cast<double>(angleDeg) * std::numbers::pi / 180.0;
  const float c = static_cast<float>(std::cos(rad));
  const float s = static_cast<float>(std::sin(rad));
  const float t = 1 - c;
  Matrix r;
  // Row i is the image of basis vector i (Rodrigues' formula).
  r.right = {t * n.x * n.x + c, t * n.x * n.y + s * n.z, t * n.x * n.z - s * n.y};
  r.up = {t * n.x * n.y - s * n.z, t * n.y * n.y + c, t * n.y * n.z + s * n.x};
  r.at = {t * n.x * n.z + s * n.y, t * n.y * n.z - s * n.x, t * n.z * n.z + c};
  r.pos = {};
  r.flags = kMatrixTypeOrthonormal;
  UpdateMatrixFlags(r);
  return r;
}

void Rotate(Matrix& m, V3d axis, float angleDeg, CombineOp op) { Combine(m, RotationMatrix(axis, angleDeg), op); }

void Translate(Matrix& m, V3d t, CombineOp op) {
  Matrix tm;
  tm.pos = t;
  tm.flags = kMatrixTypeOrthonormal;
  if (op == CombineOp::Replace) {
    m = tm;
  } else if (op == CombineOp::Postcombine) {
    // Moving after the matrix only shifts its position.
    m.pos += t;
    m.flags &= ~kMatrixIdentity;
  } else {
    // A pre-combined move passes through the old axes: (1, 0, 0) before a scale of 2 shifts the
    // position by 2, after it by 1.
    Combine(m, tm, op);
  }
}

void Scale(Matrix& m, V3d s, CombineOp op) {
  Matrix sm;
  sm.right = {s.x, 0, 0};
  sm.up = {0, s.y, 0};
  sm.at = {0, 0, s.z};
  sm.flags = 0;
  UpdateMatrixFlags(sm);
  Combine(m, sm, op);
  UpdateMatrixFlags(m);
}

void Transform(Matrix& m, const Matrix& t, CombineOp op) {
  Combine(m, t, op);
  // Matters for Replace, which copies t with whatever flags it carried.
  UpdateMatrixFlags(m);
}

V3d TransformPoint(V3d p, const Matrix& m) { return m.right * p.x + m.up * p.y + m.at * p.z + m.pos; }

V3d TransformVector(V3d v, const Matrix& m) { return m.right * v.x + m.up * v.y + m.at * v.z; }

void UpdateMatrixFlags(Matrix& m) {
  const bool orthogonal = Near(Dot(m.right, m.up), 0) && Near(Dot(m.up, m.at), 0) && Near(Dot(m.at, m.right), 0);
  // Squared lengths spare the roots: a scale of (2, 2, 2) has zero dot products but squares of 4,
  // so it is orthogonal, not orthonormal.
  const bool unit = Near(LengthSquared(m.right), 1) && Near(LengthSquared(m.up), 1) && Near(LengthSquared(m.at), 1);
  m.flags = orthogonal ? (unit ? kMatrixTypeOrthonormal : kMatrixTypeOrthogonal) : kMatrixTypeNormal;
  const Matrix id;
  if (m.right == id.right && m.up == id.up && m.at == id.at && IsZero(m.pos)) m.flags |= kMatrixIdentity;
}

}  // namespace gfx
