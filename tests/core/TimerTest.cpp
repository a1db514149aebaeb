/*
 * Drives GetTimeMs and TStopwatch from a fake clock set to a chosen start and moved by Advance, so
 * readings can be compared exactly. Two tests start just below the 32-bit limit, where the counter
 * wraps between readings. The last test sets no fake clock and so can only ask that the elapsed
 * time is not negative.
 */
#include "core/Timer.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "support/FakeClock.h"

namespace {
using testsupport::FakeClock;

TEST(GetTimeMs, FollowsTheCounterInMilliseconds) {
  FakeClock clock(12345);
  EXPECT_EQ(GetTimeMs(), 12345);
  clock.Advance(16);
  EXPECT_EQ(GetTimeMs(), 12361);
}

TEST(GetTimeMs, ACounterOfZeroReadsZero) {
  FakeClock clock(0);
  EXPECT_EQ(GetTimeMs(), 0);
}

TEST(GetTimeMs, DifferencesSurviveThe32BitWrap) {
  // The low 32 bits go from 0xFFFFFF00 to 0x100, which as signed values is -256 to 256: still 512,
  // or 0x200, apart.
  FakeClock clock(0xFFFFFF00ull);
  const int32_t before = GetTimeMs();
  clock.Advance(0x200);
  const int32_t after = GetTimeMs();
  EXPECT_EQ(TimeDiff(after, before), 0x200);
}

TEST(TStopwatch, FollowsStartStopElapsedResume) {
  FakeClock clock(10'000);
  TStopwatch sw;
  sw.Start();
  clock.Advance(700);
  EXPECT_EQ(sw.Elapsed(), 700);  // running: grows with the clock
  clock.Advance(500);
  sw.Stop();
  EXPECT_EQ(sw.Elapsed(), 1200);
  clock.Advance(300);
  sw.Stop();  // a second stop keeps the first reading
  clock.Advance(4700);
  EXPECT_EQ(sw.Elapsed(), 1200);  // stopped: constant
  sw.Resume();
  EXPECT_EQ(sw.Elapsed(), 1200);  // the stopped 5 s are skipped
  clock.Advance(100);
  EXPECT_EQ(sw.Elapsed(), 1300);
  sw.Resume();  // on a running stopwatch: nothing
  EXPECT_EQ(sw.Elapsed(), 1300);
}

TEST(TStopwatch, ElapsedAcrossTheWrap) {
  FakeClock clock(0xFFFFFFF0ull);
  TStopwatch sw;
  sw.Start();
  clock.Advance(0x40);
  EXPECT_EQ(sw.Elapsed(), 0x40);
  sw.Stop();
  // This second passes while stopped and must not count.
  clock.Advance(1000);
  sw.Resume();
  clock.Advance(10);
  EXPECT_EQ(sw.Elapsed(), 0x40 + 10);
}

TEST(TStopwatch, GlobalStopwatchesRunFromProgramStart) {
  EXPECT_EQ(gFrameStopwatch.stopped, 0);
  EXPECT_EQ(gRenderShowRasterStopwatch.stopped, 0);
  EXPECT_GE(gTotalStopwatch.Elapsed(), 0);
}

}  // namespace
