/*
 * Gives the process one clock, built on the steady counter and created at first use. GetTime
 * converts a counter reading into a Time unless a test time is set, which then replaces the
 * reading for all callers until SetTestTime gets an empty value.
 */
#include "Utility/LocalClock.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace {

using PerformanceCounter = std::chrono::steady_clock;

std::atomic<LocalClock*> s_pClock{nullptr};
std::mutex s_mutexClock;
constexpr std::int64_t NO_TEST_TIME = -1;
std::atomic<std::int64_t> s_i64TestTime{NO_TEST_TIME};

}  // namespace

Time LocalClock::GetTime() const {
  const std::int64_t i64Test = s_i64TestTime.load(std::memory_order_relaxed);
  return i64Test != NO_TEST_TIME ? Time(std::uint64_t(i64Test)) : GetTimeAt(ReadCounter());
}

void LocalClock::SetTestTime(std::optional<Time> tTime) {
  s_i64TestTime.store(tTime ? std::int64_t(tTime->GetUInt64()) : NO_TEST_TIME, std::memory_order_relaxed);
}

std::uint64_t LocalClock::ReadCounter() { return std::uint64_t(PerformanceCounter::now().time_since_epoch().count()); }

// Ticks per second, the inverse of the tick period: a period of 1/1000000000 s gives 1000000000.
std::uint64_t LocalClock::CounterFrequency() { return PerformanceCounter::period::den / PerformanceCounter::period::num; }

LocalClock* LocalClock::GetInstance() {
  // Acquire pairs with the release store below, so a thread that sees the pointer also sees the
  // finished object, without taking the lock.
  LocalClock* pClock = s_pClock.load(std::memory_order_acquire);
  if (pClock != nullptr) return pClock;
  std::lock_guard lock(s_mutexClock);
  // Looked at again under the lock, since another thread may have created the clock after the
  // first load.
  pClock = s_pClock.load(std::memory_order_relaxed);
  if (pClock == nullptr) {
    pClock = new LocalClock(CounterFrequency(), ReadCounter());
    s_pClock.store(pClock, std::memory_order_release);
  }
  return pClock;
}

void LocalClock::ReleaseInstance() {
  std::lock_guard lock(s_mutexClock);
  // Pointers from earlier GetInstance calls are dead after this; the next call builds a new clock.
  delete s_pClock.exchange(nullptr);
}
