#include "netgame/NetWait.h"

#include <chrono>
#include <thread>

bool NetWaitFor(const std::function<bool()>& done, int32_t ms, const std::function<void()>& resend,
                int32_t resendMs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms > 0 ? ms : 0);
  Clock::time_point sent = Clock::now();
  if (resend) resend();
  while (!done()) {
    if (Clock::now() >= end) return false;
    if (resend && Clock::now() - sent > std::chrono::milliseconds(resendMs)) {
      resend();
      sent = Clock::now();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}
