/*
 * Checks the arithmetic of Time, an unsigned 64-bit count, and the millisecond clock that hands
 * out Time values. Offsets are signed and come in 32 and 64 bits, so the tests cast an offset to
 * pick the overload they mean. Where a failed check is expected, a TraceCapture is created first,
 * since it collects what is written while it lives.
 */
#include "Utility/Time.h"

#include <gtest/gtest.h>

#include "TraceCapture.h"
#include "Utility/LocalClock.h"

namespace {

using netduptest::TraceCapture;

constexpr std::uint64_t TWO_32 = std::uint64_t(1) << 32;

TEST(Time, ValuesAndUnsignedComparisons) {
  EXPECT_EQ(Time().GetUInt64(), 0u);
  Time t;
  t.SetUInt64((std::uint64_t(1) << 40) + 5);
  EXPECT_EQ(t.GetUInt64(), (std::uint64_t(1) << 40) + 5);
  // 2^63 has the top bit set: compared as signed it would be negative and so less than 1.
  EXPECT_GT(Time(std::uint64_t(1) << 63), Time(1));
  EXPECT_LE(Time(3), Time(3));
  EXPECT_NE(Time(3), Time(4));
  EXPECT_EQ(Time(1000) - Time(1500), -500);
}

TEST(Time, OffsetsOfBothWidths) {
  TraceCapture capture;
  EXPECT_EQ((Time(1000) + 500).GetUInt64(), 1500u);
  EXPECT_EQ((Time(1000) + std::int32_t(-400)).GetUInt64(), 600u);
  EXPECT_EQ((Time(1000) - std::int64_t(400)).GetUInt64(), 600u);
  // The low 32 bits of this offset are all zero, so a sum that cut it to 32 bits would return 2^32
  // unchanged.
  EXPECT_EQ((Time(TWO_32) + std::int64_t(TWO_32)).GetUInt64(), 2 * TWO_32);
  Time t(10);
  t += std::int64_t(5);
  t -= std::int64_t(3);
  EXPECT_EQ(t.GetUInt64(), 12u);
  EXPECT_TRUE(capture.Lines().empty());
}

TEST(Time, GoingBelowZeroWrapsAndIsTraced) {
  TraceCapture capture;
  // Wraps modulo 2^64 to 2^64 - 500: the failed check is traced but does not stop the subtraction.
  EXPECT_EQ((Time(1000) - std::int32_t(1500)).GetUInt64(), std::uint64_t(-500));
  EXPECT_TRUE(capture.Contains("m_ui64Value>=(_ULONGLONG)tiTime : System check failed"));
  EXPECT_EQ((Time(10) + std::int64_t(-20)).GetUInt64(), std::uint64_t(-10));
  EXPECT_TRUE(capture.Contains("m_ui64Value>=_ULONGLONG(-tiTime) : System check failed"));
  EXPECT_EQ((Time(10) + std::int32_t(-20)).GetUInt64(), std::uint64_t(-10));
  EXPECT_TRUE(capture.Contains("m_ui64Value>=-tiTime : System check failed"));
  // Subtracting from the zero time is not checked.
  const std::size_t uiLines = capture.Lines().size();
  EXPECT_EQ((Time(0) - std::int32_t(1)).GetUInt64(), std::uint64_t(-1));
  EXPECT_EQ(capture.Lines().size(), uiLines);
}

TEST(Time, Scale) {
  const struct {
    std::uint64_t ui64Value;
    double dFactor;
    std::uint64_t ui64Expected;
  } cases[] = {
      {1000, 1.5, 1500},
      {2 * TWO_32 + 2, 1.5, 3 * TWO_32 + 3},
      {3 * TWO_32, 1.5, 4 * TWO_32 + TWO_32 / 2},  // the high half's fraction is kept
      {1001, 0.5, 500},
      {1000, 0.3, 300},
      {123456, 0, 0},
      {123456, 1, 123456},
      {10 * TWO_32, 0.25, 10 * TWO_32 / 4},
  };
  // 1001 x 0.5 = 500.5 gives 500: the result's fraction is cut, not rounded up.
  for (const auto& c : cases)
    EXPECT_EQ(Time(c.ui64Value).Scale(c.dFactor).GetUInt64(), c.ui64Expected) << c.ui64Value << " x " << c.dFactor;
}

TEST(Time, ANegativeScaleIsRefused) {
  TraceCapture capture;
  EXPECT_EQ(Time(1000).Scale(-2).GetUInt64(), 0u);
  EXPECT_TRUE(capture.Contains("dFactor>0 : System check failed (Time.cpp"));
}

TEST(LocalClock, CountsMillisecondsOfTheCounter) {
  // 3579545 / 1000 is cut to 3579 ticks per ms, counted from the start value 1000.
  const LocalClock oClock(3579545, 1000);
  EXPECT_EQ(oClock.GetTicksPerMs(), 3579u);
  EXPECT_EQ(oClock.GetTimeAt(1000).GetUInt64(), 0u);
  EXPECT_EQ(oClock.GetTimeAt(1000 + 3578).GetUInt64(), 0u);
  EXPECT_EQ(oClock.GetTimeAt(1000 + 3579).GetUInt64(), 1u);
}

TEST(LocalClock, StartsNearZeroAndMovesForward) {
  // Without this, a clock started by an earlier test could already be past the 50 ms allowed
  // below.
  LocalClock::ReleaseInstance();
  const Time tFirst = LocalClock::GetInstance()->GetTime();
  EXPECT_LT(tFirst.GetUInt64(), 50u);
  const Time tLater = LocalClock::GetInstance()->GetTime();
  EXPECT_GE(tLater, tFirst);
}

}  // namespace
