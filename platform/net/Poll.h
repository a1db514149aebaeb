#pragma once
#include <span>

namespace net {

// One handle of a readiness wait: what is asked, and what the wait found. A closed or failed
// connection counts as readable, so that the reader meets its end.
struct PollItem {
  int handle = -1;
  bool wantRead = false;
  bool wantWrite = false;
  bool readable = false;
  bool writable = false;
};

enum class PollStatus { kReady, kTimeout, kFailed };

// Waits until one item is ready or the time is up (a negative time waits without end).
// A wait interrupted by a signal starts again; kFailed leaves LastError.
PollStatus Poll(std::span<PollItem> items, int timeoutMs);

}  // namespace net
