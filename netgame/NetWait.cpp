#include "netgame/NetWait.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace {

std::mutex gWakeLock;
std::condition_variable gWakeSignal;
// Counts the wakes, so that a waiter sees one that came while it was testing its condition.
uint64_t gWakes = 0;
// A run-out that no wait has taken yet.
bool gRunOut = false;

// What the waits of that thread show while they wait.
std::atomic<void (*)()> gShow{nullptr};
std::atomic<std::thread::id> gShowingThread{};

void (*ShowingHere())() {
  return gShowingThread.load() == std::this_thread::get_id() ? gShow.load() : nullptr;
}

uint64_t Wakes() {
  std::lock_guard lock(gWakeLock);
  return gWakes;
}

bool TakeRunOut() {
  std::lock_guard lock(gWakeLock);
  return std::exchange(gRunOut, false);
}

}  // namespace

void NetWaitShowing(void (*show)()) {
  gShowingThread = std::this_thread::get_id();
  gShow = show;
}

void NetWaitWake() {
  {
    std::lock_guard lock(gWakeLock);
    ++gWakes;
  }
  gWakeSignal.notify_all();
}

void NetWaitRunOut() {
  {
    std::lock_guard lock(gWakeLock);
    gRunOut = true;
    ++gWakes;
  }
  gWakeSignal.notify_all();
}

bool NetWaitFor(const std::function<bool()>& done, int32_t ms, const std::function<void()>& resend,
                int32_t resendMs) {
  using Clock = std::chrono::steady_clock;
  using std::chrono::milliseconds;
  const Clock::time_point end = Clock::now() + milliseconds(ms > 0 ? ms : 0);
  // "More than resendMs" is the first whole millisecond past it.
  const milliseconds resendAfter(resendMs > 0 ? resendMs + 1 : 1);
  Clock::time_point sent = Clock::now();
  void (*const show)() = ShowingHere();
  Clock::time_point shown = sent;
  if (resend) resend();
  for (;;) {
    const uint64_t seen = Wakes();
    if (done()) {
      TakeRunOut();
      return true;
    }
    const Clock::time_point now = Clock::now();
    if (TakeRunOut() || now >= end) return false;
    if (resend && now - sent >= resendAfter) {
      resend();
      sent = now;
      continue;
    }
    if (show && now - shown >= milliseconds(kNetWaitShowMs)) {
      show();
      shown = now;
      continue;
    }
    Clock::time_point until = resend ? std::min(end, sent + resendAfter) : end;
    if (show) until = std::min(until, shown + milliseconds(kNetWaitShowMs));
    std::unique_lock lock(gWakeLock);
    gWakeSignal.wait_until(lock, until, [seen] { return gWakes != seen; });
  }
}
