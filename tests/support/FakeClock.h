#pragma once
#include <cstdint>

#include "os/Clock.h"

namespace testsupport {

// Holds the program's clock at a time that the test sets and advances.
class FakeClock {
 public:
  explicit FakeClock(uint64_t startMs = 1000) : now_(startMs) { os::SetFakeTimeMs(now_); }
  ~FakeClock() { os::SetFakeTimeMs(std::nullopt); }
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;

  void Set(uint64_t ms) { os::SetFakeTimeMs(now_ = ms); }
  void Advance(uint64_t ms) { Set(now_ + ms); }
  uint64_t Now() const { return now_; }

 private:
  uint64_t now_;
};

}  // namespace testsupport
