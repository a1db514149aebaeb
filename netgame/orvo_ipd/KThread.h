#pragma once
#include <memory>
#include <thread>

#include "net/Socket.h"

namespace orvo_ipd {

// A thread that its owner may kill at any moment. The kill is cooperative: the thread ends at
// its next wait (which a kill wakes at once) or at its next entry into a protected region;
// inside a protected region the kill waits until the outermost region is left. The thread ends
// by an exception that unwinds the routine, so its clean-up (closing sockets) runs.
class KThread {
 public:
  using Routine = int (*)(void* parameter);

  // Starts routine(parameter) on a new killable thread; null when the thread cannot be made.
  static std::unique_ptr<KThread> create(Routine routine, void* parameter);

  // Kills the thread and waits for its end, so that the owner may free what the routine uses
  // once this returns. A kill from the thread itself only marks it. Killing an ended thread,
  // or killing twice, does nothing.
  void kill();

  // Kills the thread and waits for its end.
  ~KThread();

  // Enters (true) or leaves (false) a protected region of the calling killable thread; regions
  // nest. Leaving the outermost region while a kill waits ends the thread there, and a kill
  // that came before keeps a region from being entered. Does nothing on another thread.
  static void protect(bool enter);

  // Runs body inside a protected region; a failure thrown by body leaves the region on its way.
  template <class Body>
  static void runProtected(Body&& body) {
    protect(true);
    try {
      body();
    } catch (...) {
      protect(false);
      throw;
    }
    protect(false);
  }

  // True once the calling killable thread has been asked to end: a long protected region may
  // cut itself short.
  static bool killPending();

  enum class WaitResult { kReady, kTimeout, kFailed, kKilled };
  // Waits until the socket is readable (or writable) or the time is up, and wakes at a kill.
  // Outside a protected region a kill ends the thread here; inside one the wait returns
  // kKilled. kFailed leaves the socket layer's error.
  static WaitResult wait(const net::Socket& socket, bool forWriting, int timeoutMs);

  struct Control;

 private:
  KThread() = default;
  std::shared_ptr<Control> control_;
  std::thread thread_;
};

}  // namespace orvo_ipd
