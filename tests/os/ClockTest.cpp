/*
 * Checks the real counter against itself, and the fake clock against milliseconds scaled to
 * counter ticks.
 */
#include "os/Clock.h"

#include <gtest/gtest.h>

#include "support/FakeClock.h"

namespace {

TEST(Clock, RealCounterIsMonotonic) {
  const int64_t a = os::ReadCounter();
  const int64_t b = os::ReadCounter();
  EXPECT_GT(a, 0);
  EXPECT_GE(b, a);
  EXPECT_GT(os::CounterFrequency(), 0);
}

TEST(Clock, FakeTimeIsReportedAndReleased) {
  {
    testsupport::FakeClock clock(2500);
    EXPECT_EQ(os::ReadCounter(), 2500 * os::CounterFrequency() / 1000);
    clock.Advance(500);
    EXPECT_EQ(os::ReadCounter(), 3000 * os::CounterFrequency() / 1000);
  }
  // The fake clock's scope has ended, so the counter must no longer read the faked 3000 ms.
  EXPECT_NE(os::ReadCounter(), 3000 * os::CounterFrequency() / 1000);
}

}  // namespace
