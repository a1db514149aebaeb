/*
 * Checks SaturatedCast from double to integer types: fractions are dropped toward zero, values out
 * of range stop at the nearer end of the type, and NaN becomes 0. A table covers 8 to 32 bits, and
 * a separate test covers 64 bits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/SaturatedCast.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// One input with its expected result per type. For example, -2.9 reads as -2 in signed types and 0
// in unsigned ones.
struct TRow {
  double value;
  // 64 bits wide so that one column type can hold both -2147483648 and 4294967295.
  int64_t int8, uint8, int16, uint16, int32, uint32;
};

// Each row: the number and what it reads as in each type, toward zero and held to the type's ends.
constexpr TRow kRows[] = {
    {NAN, 0, 0, 0, 0, 0, 0},
    {kInf, 127, 255, 32767, 65535, 2147483647, 4294967295},
    {-kInf, -128, 0, -32768, 0, -2147483648LL, 0},
    {1e30, 127, 255, 32767, 65535, 2147483647, 4294967295},
    {-1e30, -128, 0, -32768, 0, -2147483648LL, 0},
    {2.9, 2, 2, 2, 2, 2, 2},
    {-2.9, -2, 0, -2, 0, -2, 0},
    {-0.9, 0, 0, 0, 0, 0, 0},
    {127.5, 127, 127, 127, 127, 127, 127},
    {-128.5, -128, 0, -128, 0, -128, 0},
    {255.9, 127, 255, 255, 255, 255, 255},
    {65535.5, 127, 255, 32767, 65535, 65535, 65535},
    {2147483647.0, 127, 255, 32767, 65535, 2147483647, 2147483647},
    {2147483648.0, 127, 255, 32767, 65535, 2147483647, 2147483648LL},
    {-2147483649.0, -128, 0, -32768, 0, -2147483648LL, 0},
    {4294967296.0, 127, 255, 32767, 65535, 2147483647, 4294967295},
};

TEST(SaturatedCast, ConvertsTowardZeroHeldToEachTypesEndsAndNaNReadsZero) {
  for (const TRow& row : kRows) {
    // Names the input in a failure message, since the rows share the same checks.
    SCOPED_TRACE(row.value);
    EXPECT_EQ(SaturatedCast<int8_t>(row.value), row.int8);
    EXPECT_EQ(SaturatedCast<uint8_t>(row.value), row.uint8);
    EXPECT_EQ(SaturatedCast<int16_t>(row.value), row.int16);
    EXPECT_EQ(SaturatedCast<uint16_t>(row.value), row.uint16);
    EXPECT_EQ(SaturatedCast<int32_t>(row.value), row.int32);
    EXPECT_EQ(SaturatedCast<uint32_t>(row.value), row.uint32);
  }
}

TEST(SaturatedCast, SixtyFourBitsHoldAtTheirEndsToo) {
  EXPECT_EQ(SaturatedCast<int64_t>(1e30), std::numeric_limits<int64_t>::max());
  // This is 2^63, one more than the largest int64_t. That largest value has no exact double and
  // rounds up to 2^63, so the boundary itself must already be held.
  EXPECT_EQ(SaturatedCast<int64_t>(9223372036854775808.0), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(SaturatedCast<int64_t>(-1e30), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(SaturatedCast<int64_t>(-4e18), -4000000000000000000LL);
  // Above the int64_t range but still below 2^64, so it must convert exactly and not be held.
  EXPECT_EQ(SaturatedCast<uint64_t>(1.8e19), 18000000000000000000ULL);
  EXPECT_EQ(SaturatedCast<uint64_t>(2e19), std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(SaturatedCast<uint64_t>(-1.0), 0u);
}

}  // namespace
