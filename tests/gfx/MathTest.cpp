/*
 * Checks the matrix and quaternion functions on small cases worked by hand, comparing within a
 * tolerance. Most cases build a matrix, combine or convert it, then either send a point through it
 * or compare its axes and position with the expected ones. The type bits in the flags are checked
 * separately, since the numeric comparison does not look at them.
 */
#include <gtest/gtest.h>

#include "gfx/Matrix.h"
#include "gfx/Quat.h"
#include "support/VectorExpect.h"

namespace {
using testsupport::ExpectNear;
using gfx::Matrix;
using gfx::V3d;

void ExpectMatrixNear(const Matrix& a, const Matrix& b, float tol = 1e-5f) {
  ExpectNear(a.right, b.right, tol);
  ExpectNear(a.up, b.up, tol);
  ExpectNear(a.at, b.at, tol);
  ExpectNear(a.pos, b.pos, tol);
}

TEST(Matrix, RotationFollowsTheRightHandRuleInDegrees) {
  struct Case {
    V3d axis;
    V3d point;
    V3d expected;
  } cases[] = {
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
      {{0, 0, 2}, {0, 1, 0}, {-1, 0, 0}},  // the axis need not be of unit length
  };
  for (const Case& c : cases) ExpectNear(gfx::TransformPoint(c.point, gfx::RotationMatrix(c.axis, 90)), c.expected);
  EXPECT_EQ(gfx::RotationMatrix({0, 0, 1}, 30).flags & gfx::kMatrixTypeMask, gfx::kMatrixTypeOrthonormal);
}

TEST(Matrix, CombineOrderAppliesPrecombinedTransformsFirst) {
  Matrix m;
  gfx::Translate(m, {10, 0, 0}, gfx::CombineOp::Replace);
  // Point (1, 0, 0) turns to (0, 1, 0) first and then moves to (10, 1, 0).
  gfx::Rotate(m, {0, 0, 1}, 90, gfx::CombineOp::Precombine);  // rotate, then move
  ExpectNear(gfx::TransformPoint({1, 0, 0}, m), {10, 1, 0});
  gfx::Rotate(m, {0, 0, 1}, 90, gfx::CombineOp::Postcombine);  // then turn the result
  ExpectNear(gfx::TransformPoint({1, 0, 0}, m), {-1, 10, 0});
  gfx::Translate(m, {0, 0, 5}, gfx::CombineOp::Postcombine);
  // The origin went to (10, 0, 0), was turned to (0, 10, 0) and is now raised by 5.
  ExpectNear(m.pos, {0, 10, 5});
}

TEST(Matrix, InverseUndoesGeneralAndOrthonormalMatrices) {
  Matrix rigid = gfx::RotationMatrix({1, 2, 3}, 37);
  rigid.pos = {4, -5, 6};
  Matrix general = rigid;
  // Scaling before the rotation leaves the axes perpendicular but no longer of unit length, so a
  // plain transpose would not invert this matrix.
  gfx::Scale(general, {2, 0.5f, 3}, gfx::CombineOp::Precombine);
  EXPECT_EQ(general.flags & gfx::kMatrixTypeMask, gfx::kMatrixTypeOrthogonal);
  for (const Matrix& m : {rigid, general}) {
    Matrix inv;
    ASSERT_TRUE(gfx::Invert(inv, m));
    ExpectMatrixNear(gfx::Multiply(m, inv), gfx::IdentityMatrix(), 1e-5f);
  }
  Matrix singular;
  singular.at = {0, 0, 0};
  // With the type bits cleared, the matrix no longer claims a special form that its zero axis
  // would contradict.
  singular.flags = 0;
  // A recognisable position shows that a failed inversion leaves its output alone.
  Matrix out = gfx::IdentityMatrix();
  out.pos = {1, 2, 3};
  EXPECT_FALSE(gfx::Invert(out, singular));
  ExpectNear(out.pos, {1, 2, 3});
}

TEST(Matrix, OrthonormalizeKeepsAtAndPosition) {
  Matrix m;
  m.right = {2, 0.1f, 0};
  m.up = {0.3f, 3, 0};
  m.at = {0, 0, 5};
  m.pos = {1, 2, 3};
  m.flags = 0;
  // Source and destination are the same object, so the result must not depend on axes already
  // overwritten.
  gfx::Orthonormalize(m, m);
  ExpectNear(m.at, {0, 0, 1});
  EXPECT_NEAR(gfx::Dot(m.right, m.up), 0, 1e-6f);
  EXPECT_NEAR(gfx::Length(m.right), 1, 1e-6f);
  ExpectNear(gfx::Cross(m.right, m.up), m.at);
  ExpectNear(m.pos, {1, 2, 3});
  EXPECT_EQ(m.flags & gfx::kMatrixTypeMask, gfx::kMatrixTypeOrthonormal);

  Matrix parallel;  // up along at: the right axis is used instead
  parallel.up = {0, 0, 1};
  gfx::Orthonormalize(parallel, parallel);
  // Up has no part perpendicular to at, so right stays and up becomes at x right = (0, 1, 0).
  ExpectNear(parallel.right, {1, 0, 0});
  ExpectNear(parallel.up, {0, 1, 0});
}

TEST(Quat, MatrixRoundTripAndSlerp) {
  // Matrices are compared because q and -q describe the same rotation. At 179 degrees w is
  // cos(89.5), about 0.009, so the conversion cannot lean on dividing by w.
  for (V3d axis : {V3d{1, 0, 0}, V3d{0, 1, 0}, V3d{0, 0, 1}, V3d{1, 1, 1}})
    for (float angle : {0.f, 45.f, 179.f, -120.f})
      ExpectMatrixNear(gfx::MatrixFromQuat(gfx::QuatFromMatrix(gfx::RotationMatrix(axis, angle))),
                       gfx::RotationMatrix(axis, angle), 1e-5f);

  Matrix a = gfx::IdentityMatrix();
  Matrix b = gfx::RotationMatrix({0, 0, 1}, 90);
  b.pos = {10, 0, 0};
  const Matrix half = gfx::MatrixSlerp(a, b, 0.5f);
  ExpectMatrixNear(half, [] {
    Matrix m = gfx::RotationMatrix({0, 0, 1}, 45);
    m.pos = {5, 0, 0};
    return m;
  }());
  ExpectMatrixNear(gfx::MatrixSlerp(a, b, 1), b);
}

}  // namespace
