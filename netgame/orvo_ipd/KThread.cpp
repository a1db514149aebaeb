#include "netgame/orvo_ipd/KThread.h"

#include <mutex>
#include <system_error>

#include "net/Poll.h"
#include "net/WakeSignal.h"

namespace orvo_ipd {

// What the owner and the thread share: the kill request, the region depth, and the signal
// that wakes the thread's waits. The guard makes a kill and a change of region exclusive.
struct KThread::Control {
  std::mutex guard;
  bool killRequested = false;
  int depth = 0;
  net::WakeSignal wake;
};

namespace {

// The exception that ends a killed thread; only the start wrapper catches it.
struct KillException {};

thread_local KThread::Control* tControl = nullptr;

void Start(std::shared_ptr<KThread::Control> control, KThread::Routine routine, void* parameter) {
  tControl = control.get();
  try {
    routine(parameter);
  } catch (const KillException&) {
  }
  tControl = nullptr;
}

}  // namespace

std::unique_ptr<KThread> KThread::create(Routine routine, void* parameter) {
  std::unique_ptr<KThread> thread(new KThread);
  thread->control_ = std::make_shared<Control>();
  if (!thread->control_->wake.IsValid()) return nullptr;
  try {
    thread->thread_ = std::thread(Start, thread->control_, routine, parameter);
  } catch (const std::system_error&) {
    return nullptr;
  }
  return thread;
}

void KThread::kill() {
  {
    std::lock_guard lock(control_->guard);
    if (!control_->killRequested) {
      control_->killRequested = true;
      control_->wake.Signal();  // left signalled: every later wait of the thread wakes too
    }
  }
  if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id()) return;
  thread_.join();
}

KThread::~KThread() {
  kill();
  // Destroyed by its own routine: the thread ends on its own later.
  if (thread_.joinable()) thread_.detach();
}

void KThread::protect(bool enter) {
  Control* control = tControl;
  if (!control) return;
  std::unique_lock lock(control->guard);
  if (enter) {
    if (control->depth == 0 && control->killRequested) throw KillException{};
    ++control->depth;
    return;
  }
  if (control->depth > 0) --control->depth;
  if (control->depth == 0 && control->killRequested) throw KillException{};
}

bool KThread::killPending() {
  Control* control = tControl;
  if (!control) return false;
  std::lock_guard lock(control->guard);
  return control->killRequested;
}

KThread::WaitResult KThread::wait(const net::Socket& socket, bool forWriting, int timeoutMs) {
  Control* control = tControl;
  net::PollItem items[2];
  items[0].handle = socket.Handle();
  items[0].wantRead = !forWriting;
  items[0].wantWrite = forWriting;
  int count = 1;
  if (control) {
    items[1].handle = control->wake.Handle();
    items[1].wantRead = true;
    count = 2;
  }
  net::PollStatus status = net::Poll(std::span(items, count), timeoutMs);
  if (control) {
    std::lock_guard lock(control->guard);
    if (control->killRequested) {
      if (control->depth == 0) throw KillException{};
      return WaitResult::kKilled;
    }
  }
  if (status == net::PollStatus::kFailed) return WaitResult::kFailed;
  if (status == net::PollStatus::kTimeout) return WaitResult::kTimeout;
  return items[0].readable || items[0].writable ? WaitResult::kReady : WaitResult::kTimeout;
}

}  // namespace orvo_ipd
