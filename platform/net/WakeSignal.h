#pragma once

namespace net {

// A handle that a readiness wait (Poll) can watch beside sockets, which another thread makes
// readable to wake the waiter. It stays readable until drained.
class WakeSignal {
 public:
  WakeSignal();
  ~WakeSignal();
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  // False when the system had no handle to give.
  bool IsValid() const { return handle_ >= 0; }
  int Handle() const { return handle_; }
  void Signal();
  void Drain();

 private:
  int handle_;
};

}  // namespace net
