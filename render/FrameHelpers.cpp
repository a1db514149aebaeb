/*
 * Aims, places and measures frames and matrices. The frame versions bring a world-space target
 * into the parent's space and then share the axis code with the matrix versions. Stored world
 * matrices are brought up to date on demand, parents first, and conversions between spaces go
 * through them.
 */
#include "render/FrameHelpers.h"

#include <algorithm>
#include <cmath>

namespace {

using gfx::Matrix;
using gfx::V3d;

// The new axes of a look-at: at points at the target, right and up follow the old up axis
// (the old right axis when up lies along the direction). False for a zero direction.
bool LookAtAxes(Matrix& m, V3d target) {
  const V3d a = target - m.pos;
  if (IsZero(a)) return false;
  // From identity axes and a target at (0, 0, 5), right becomes (5, 0, 0) and up (0, 25, 0); the
  // orthonormalising below brings them to unit length.
  V3d r = Cross(m.up, a);
  V3d u;
  if (!IsZero(r)) {
    u = Cross(a, r);
  } else {
    // Up lies along the direction, so its cross product is zero and the old right axis fixes the
    // roll instead.
    u = Cross(a, m.right);
    r = Cross(u, a);
  }
  m.right = r;
  m.up = u;
  m.at = a;
  gfx::Orthonormalize(m, m);
  return true;
}

// The same with the up axis driven: up points at the target, at follows the old at axis.
bool PointUpAxes(Matrix& m, V3d target) {
  const V3d u = target - m.pos;
  if (IsZero(u)) return false;
  V3d r = Cross(u, m.at);
  V3d a;
  if (!IsZero(r)) {
    a = Cross(r, u);
  } else {
    a = Cross(m.right, u);
    r = Cross(u, a);
  }
  m.right = r;
  m.up = u;
  m.at = a;
  gfx::Orthonormalize(m, m);
  return true;
}

// Target in the parent's space, where the frame's modelling matrix lives.
V3d InParentSpace(gfx::Frame* frame, V3d target) {
  V3d local;
  // A null source means world space; a root frame has a null parent, so its target stays as it is.
  FrameTransformPoint(&local, &target, nullptr, frame->Parent());
  return local;
}

Matrix Rotation(const Matrix* m) {
  Matrix r = m ? *m : gfx::IdentityMatrix();
  // Only the turn matters for a heading, so the position is dropped and the flags are worked out
  // again.
  r.pos = {};
  gfx::UpdateMatrixFlags(r);
  return r;
}

}  // namespace

void FrameLookAt(gfx::Frame* frame, V3d target) {
  if (!frame) return;
  Matrix m = frame->GetMatrix();
  if (LookAtAxes(m, InParentSpace(frame, target))) frame->Transform(m, gfx::CombineOp::Replace);
}

void FramePointUpAt(gfx::Frame* frame, V3d target) {
  if (!frame) return;
  Matrix m = frame->GetMatrix();
  if (PointUpAxes(m, InParentSpace(frame, target))) frame->Transform(m, gfx::CombineOp::Replace);
}

void MatrixLookAt(Matrix* matrix, V3d target) {
  if (matrix) LookAtAxes(*matrix, target);
}

void MatrixPointUpAt(Matrix* matrix, V3d target) {
  if (matrix) PointUpAxes(*matrix, target);
}

V3d* MatrixTransformPoint(V3d* out, const V3d* point, const Matrix* from, const Matrix* to) {
  if (!out) return nullptr;
  const V3d p = point ? *point : V3d{};
  const V3d world = from ? gfx::TransformPoint(p, *from) : p;
  Matrix inverse;
  // Without a target matrix, or with one that cannot be inverted, the result stays in world space.
  if (to && gfx::Invert(inverse, *to)) {
    *out = gfx::TransformPoint(world, inverse);
  } else {
    *out = world;
  }
  return out;
}

V3d* FrameTransformPoint(V3d* out, const V3d* point, gfx::Frame* from, gfx::Frame* to) {
  return MatrixTransformPoint(out, point, from ? FrameGetWorldMatrix(from) : nullptr,
                              to ? FrameGetWorldMatrix(to) : nullptr);
}

void FrameSetPosition(gfx::Frame* frame, gfx::V3d position) {
  if (!frame) return;
  gfx::Matrix& m = frame->MatrixForEdit();
  m.pos = position;
  // A moved matrix is no longer the identity; with the flag left on, the new position could be
  // ignored.
  m.flags &= ~gfx::kMatrixIdentity;
  frame->UpdateObjects();
}

void FrameSyncWorldMatrix(gfx::Frame* frame) {
  if (!frame || !frame->IsHierarchyDirty()) return;
  gfx::Frame* parent = frame->Parent();
  if (parent) {
    // The parent must be current first, because its stored matrix goes into the product.
    FrameSyncWorldMatrix(parent);
    frame->StoredLTM() = gfx::Multiply(frame->GetMatrix(), parent->StoredLTM());
  } else {
    frame->StoredLTM() = frame->GetMatrix();
  }
}

Matrix* FrameGetWorldMatrix(gfx::Frame* frame) {
  if (!frame) return nullptr;
  FrameSyncWorldMatrix(frame);
  return &frame->StoredLTM();
}

// Hands out the stored matrix without syncing it, so it can lag behind recent edits.
Matrix* FrameWorldMatrixPtr(gfx::Frame* frame) { return frame ? &frame->StoredLTM() : nullptr; }

Matrix* FrameSetWorldMatrix(gfx::Frame* frame, const Matrix* world) {
  if (!frame || !world) return nullptr;
  if (gfx::Frame* parent = frame->Parent()) {
    V3d local;
    FrameTransformPoint(&local, &world->pos, nullptr, parent);
    // The position goes in first, since both aiming calls below measure their direction from it.
    frame->MatrixForEdit().pos = local;
    frame->UpdateObjects();
    FrameLookAt(frame, world->pos + world->at);
    // Aimed last, so up is met exactly and at gives way if the two are not perpendicular.
    FramePointUpAt(frame, world->pos + world->up);
  } else {
    frame->Transform(*world, gfx::CombineOp::Replace);
  }
  frame->StoredLTM() = *world;
  return &frame->StoredLTM();
}

float MatrixGetHeadingAngle(const Matrix* a, const Matrix* b) {
  Matrix inverse;
  if (!gfx::Invert(inverse, Rotation(b))) return 0;
  V3d v = gfx::TransformVector({0, 0, 1}, gfx::Multiply(Rotation(a), inverse));
  v.y = 0;
  // A forward axis pointing straight up or down has no heading and counts as 0.
  if (v.x == 0 && v.z == 0) return 0;
  // Rounding can push the ratio just past 1, where acos would give NaN.
  const float theta = std::acos(std::clamp(v.z / gfx::Length(v), -1.0f, 1.0f)) * 57.295776f;
  // A forward axis along +x gives -90, along -x 90.
  return v.x > 0 ? -theta : theta;
}

float FrameGetHeadingAngle(gfx::Frame* a, gfx::Frame* b) {
  return MatrixGetHeadingAngle(a ? FrameGetWorldMatrix(a) : nullptr, b ? FrameGetWorldMatrix(b) : nullptr);
}
