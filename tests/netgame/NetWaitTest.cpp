#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "netgame/NetWait.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Another thread sets the flag and wakes the waits: the wait ends then, having tested its
// condition only when it began and when it was woken, not on a clock in between.
TEST(NetWait, AWakeEndsTheWaitWhichTestsItsConditionOnlyWhenWoken) {
  std::atomic<bool> flag{false};
  int tests = 0;
  std::thread other([&] {
    std::this_thread::sleep_for(milliseconds(200));
    flag = true;
    NetWaitWake();
  });
  const Clock::time_point start = Clock::now();
  const bool done = NetWaitFor(
      [&] {
        ++tests;
        return flag.load();
      },
      60000);
  const Clock::duration took = Clock::now() - start;
  other.join();
  EXPECT_TRUE(done);
  EXPECT_LT(took, std::chrono::seconds(30)) << "woken, not ended by its bound";
  EXPECT_LE(tests, 3);
}

// A wake that comes while the condition is being tested is not lost: the wait tests it again.
TEST(NetWait, AWakeDuringTheTestOfTheConditionIsNotLost) {
  int tests = 0;
  const Clock::time_point start = Clock::now();
  const bool done = NetWaitFor(
      [&] {
        if (++tests > 1) return true;
        NetWaitWake();  // what it tested is older than the wake
        return false;
      },
      60000);
  EXPECT_TRUE(done);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
}

// Nothing wakes it: it gives up at its bound, having resent at once and then only after more than
// the gap each time.
TEST(NetWait, UnwokenItGivesUpAtItsBoundResendingAfterEachGap) {
  std::vector<Clock::time_point> sent;
  const Clock::time_point start = Clock::now();
  const bool done = NetWaitFor([] { return false; }, 400, [&] { sent.push_back(Clock::now()); }, 50);
  const Clock::duration took = Clock::now() - start;
  EXPECT_FALSE(done);
  EXPECT_GE(took, milliseconds(400));
  ASSERT_GE(sent.size(), 3u);
  EXPECT_LE(sent.size(), 8u);  // at 0 ms, then never sooner than 50 ms after the last
  EXPECT_LT(sent[0] - start, milliseconds(50));
  for (size_t i = 1; i < sent.size(); ++i) EXPECT_GT(sent[i] - sent[i - 1], milliseconds(50)) << i;
}

// A condition that already holds ends the wait before any sleep, even with no time at all.
TEST(NetWait, AConditionThatHoldsEndsTheWaitAtOnceWhateverTheBound) {
  int resends = 0;
  EXPECT_TRUE(NetWaitFor([] { return true; }, 0, [&] { ++resends; }, 50));
  EXPECT_EQ(resends, 1);
  EXPECT_FALSE(NetWaitFor([] { return false; }, -5));
}

// A run-out ends the wait that runs as its bound would, or else the next to begin; the one wait
// that it ends, or that its condition ends, takes it, and the waits after it run their own time.
TEST(NetWait, ARunOutEndsTheRunningOrNextWaitAsItsBoundWouldAndThatOneOnly) {
  std::atomic<bool> waiting{false};
  std::thread other([&] {
    while (!waiting) std::this_thread::sleep_for(milliseconds(1));
    NetWaitRunOut();
  });
  const Clock::time_point start = Clock::now();
  const bool done = NetWaitFor(
      [&] {
        waiting = true;
        return false;
      },
      60000);
  other.join();
  EXPECT_FALSE(done);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
  NetWaitRunOut();
  int tests = 0;
  EXPECT_FALSE(NetWaitFor([&] { return ++tests > 1; }, 60000)) << "the next wait, at once";
  EXPECT_EQ(tests, 1);
  NetWaitRunOut();
  EXPECT_TRUE(NetWaitFor([] { return true; }, 0)) << "its condition holds";
  const Clock::time_point later = Clock::now();
  EXPECT_FALSE(NetWaitFor([] { return false; }, 100));
  EXPECT_GE(Clock::now() - later, milliseconds(100)) << "no run-out left";
}

}  // namespace
