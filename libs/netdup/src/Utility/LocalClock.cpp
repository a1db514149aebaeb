#include "Utility/LocalClock.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace {

using PerformanceCounter = std::chrono::steady_clock;

std::atomic<LocalClock*> s_pInstance{nullptr};
std::mutex s_mutexInstance;

}  // namespace

std::uint64_t LocalClock::ReadCounter() { return std::uint64_t(PerformanceCounter::now().time_since_epoch().count()); }

std::uint64_t LocalClock::CounterFrequency() { return PerformanceCounter::period::den / PerformanceCounter::period::num; }

LocalClock* LocalClock::GetInstance() {
  LocalClock* pClock = s_pInstance.load(std::memory_order_acquire);
  if (pClock != nullptr) return pClock;
  std::lock_guard lock(s_mutexInstance);
  pClock = s_pInstance.load(std::memory_order_relaxed);
  if (pClock == nullptr) {
    pClock = new LocalClock(CounterFrequency(), ReadCounter());
    s_pInstance.store(pClock, std::memory_order_release);
  }
  return pClock;
}

void LocalClock::ReleaseInstance() {
  std::lock_guard lock(s_mutexInstance);
  delete s_pInstance.exchange(nullptr);
}
