/*
 * Checks how the tolerated error depends on distance: a shape is set, then asked for its tolerance
 * or the square of it, also for unknown distances and after refused parameters.
 */
#include "ObjDup/ErrorToleranceFunction.h"

#include <gtest/gtest.h>

#include <tuple>

#include "TraceCapture.h"
#include "Utility/SystemError.h"

namespace {

TEST(ErrorTolerance, ShapesGrowWithDistanceUpToTheirCap) {
  ErrorToleranceFunction linear, quadratic, constant;
  ASSERT_TRUE(linear.SetLinear(1, 3, 10));
  ASSERT_TRUE(quadratic.SetQuadratic(1, 5, 2));
  constant.SetConstant(2);
  // Linear (1, 3, 10) at distance 5 gives 1 + 2 * 5/10 = 2; quadratic (1, 5, 2) at distance 1
  // gives 1 + 4 * (1/2)^2 = 2.
  const struct {
    const ErrorToleranceFunction& f;
    double dDistance, dTolerance;
  } cases[] = {{linear, 0, 1}, {linear, 5, 2}, {linear, 20, 3}, {quadratic, 1, 2}, {quadratic, 2, 5},
               {quadratic, 100, 5}, {constant, 0, 2}, {constant, 1e6, 2}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.f.GetTolerance(c.dDistance), c.dTolerance) << c.dDistance;
  // The error is passed squared: tolerance 2 at distance 5 allows up to 4, the limit included.
  EXPECT_TRUE(linear.IsTolerated(4.0, 5));
  EXPECT_FALSE(linear.IsTolerated(4.01, 5));
  EXPECT_FALSE(linear.DependsOnDistance() && constant.DependsOnDistance());
  EXPECT_TRUE(quadratic.DependsOnDistance());
}

TEST(ErrorTolerance, UnknownDistancesTakeTheDefaultAndQualityDividesTheDistance) {
  ErrorToleranceFunction f;
  f.SetConstant(2);
  f.SetDefaultDistance(4);
  EXPECT_DOUBLE_EQ(f.EvaluateSquared(UNKNOWN_DISTANCE), 4);
  ErrorToleranceFunction linear;
  linear.SetLinear(0, 10, 10);
  linear.SetDefaultDistance(6);
  const double dQuality = 2;
  // Default distance 6 divided by quality 2 is 3, where the tolerance is 3 and its square 9.
  EXPECT_DOUBLE_EQ(linear.EvaluateSquared(UNKNOWN_DISTANCE, &dQuality), 9);
}

TEST(ErrorTolerance, BadShapesAreRefusedAndAnUnknownDefaultIsReported) {
  ErrorToleranceFunction f;
  for (const auto& [dNear, dFar, dRange] : {std::tuple{3.0, 1.0, 10.0}, {1.0, 3.0, 0.0}, {1.0, 3.0, -2.0}}) {
    // Clearing in each round keeps the previous round's code from satisfying the check.
    SystemError::ClearLast();
    EXPECT_FALSE(f.SetLinear(dNear, dFar, dRange));
    EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_OBJDUP_INVALID_PARAMETER);
    EXPECT_FALSE(f.SetQuadratic(dNear, dFar, dRange));
  }
  // The capture starts before both calls, so a report from either one counts.
  netduptest::TraceCapture capture;
  f.SetDefaultDistance(UNKNOWN_DISTANCE);
  f.EvaluateSquared(UNKNOWN_DISTANCE);
  EXPECT_TRUE(capture.Contains("dDistance!=UNKNOWN_DISTANCE"));
}

}  // namespace
