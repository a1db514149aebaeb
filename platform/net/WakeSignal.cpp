/*
 * Wakes a waiting thread through an eventfd, a system counter that polls readable while it is
 * above zero.
 */
#include "net/WakeSignal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace net {

WakeSignal::WakeSignal() : handle_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

WakeSignal::~WakeSignal() {
  if (handle_ >= 0) ::close(handle_);
}

// Adds one to the counter, so several signals before a drain merge into one wake-up.
void WakeSignal::Signal() {
  uint64_t one = 1;
  [[maybe_unused]] ssize_t written = ::write(handle_, &one, sizeof one);
}

// One read resets the whole counter to zero; being non-blocking, it returns at once when no signal
// came.
void WakeSignal::Drain() {
  uint64_t count = 0;
  [[maybe_unused]] ssize_t read = ::read(handle_, &count, sizeof count);
}

}  // namespace net
