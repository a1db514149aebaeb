#pragma once
#include <gtest/gtest.h>

#include "gfx/Vector.h"

namespace testsupport {

// Each component of a within tol of b's.
inline void ExpectNear(gfx::V3d a, gfx::V3d b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace testsupport
