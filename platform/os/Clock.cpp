/*
 * Gives a nanosecond counter from the system's monotonic clock, unless a fake time is set, which
 * then replaces it for all threads.
 */
#include "os/Clock.h"

#include <atomic>
#include <ctime>

namespace os {
namespace {
constexpr int64_t kTicksPerSecond = 1'000'000'000;
// Marks "no fake time", so that a fake time of 0 stays usable.
constexpr int64_t kNoFakeTime = -1;
std::atomic<int64_t> gFakeTicks{kNoFakeTime};
}  // namespace

int64_t CounterFrequency() { return kTicksPerSecond; }

int64_t ReadCounter() {
  // Relaxed order is enough, as no other data is published along with this value.
  const int64_t fake = gFakeTicks.load(std::memory_order_relaxed);
  if (fake != kNoFakeTime) return fake;
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * kTicksPerSecond + ts.tv_nsec;
}

void SetFakeTimeMs(std::optional<uint64_t> ms) {
  // 1500 ms becomes 1,500,000,000 ticks.
  gFakeTicks.store(ms ? static_cast<int64_t>(*ms) * (kTicksPerSecond / 1000) : kNoFakeTime,
                   std::memory_order_relaxed);
}

}  // namespace os
