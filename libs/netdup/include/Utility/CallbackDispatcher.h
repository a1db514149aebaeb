#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "Utility/Callback.h"
#include "Utility/EventHandler.h"
#include "Utility/ObjectThreadRoot.h"
#include "net/Poll.h"
#include "net/WakeSignal.h"

// The "CallbackDispatcher" thread of one transport: it sleeps on its events and on the sockets it watches,
// and runs their callbacks, the calls that other threads hand to it and a periodic idle callback, all one
// at a time. Every callback receives the subject.
class CallbackDispatcher {
 public:
  static constexpr std::uint16_t MAX_EVENTS = 10;

  explicit CallbackDispatcher(CallbackValue subject);
  ~CallbackDispatcher();
  CallbackDispatcher(const CallbackDispatcher&) = delete;
  CallbackDispatcher& operator=(const CallbackDispatcher&) = delete;

  // An event whose callback runs on the dispatcher thread each time it is signalled.
  Event* RegisterEvent(CallbackFunction pfFunction, CallbackValue context);
  void UnregisterEvent(Event* pEvent);
  // The idle callback runs every period, whether or not events keep the thread busy meanwhile.
  void SetIdleCallback(CallbackFunction pfFunction, CallbackValue context, std::uint32_t ulPeriod);
  // Runs the function on the dispatcher thread and returns once it has run; at once when called from that
  // thread. After the thread has stopped nothing runs: false with SYSTEMERROR_NET_SHUTTING_DOWN.
  bool CallSynchronously(CallbackFunction pfFunction, CallbackValue context);
  bool Stop(std::uint32_t ulMilliseconds);
  bool SetPriority(int iPriority) { return m_oThread.SetPriority(iPriority); }
  bool IsDispatcherThread() const { return std::this_thread::get_id() == m_idThread.load(); }

  // A socket the thread's wait also watches: its callbacks run when it is readable (an error queued on it
  // counts) and, while write interest is on, when it is writable.
  void WatchSocket(int hSocket, const Callback& cbReadable, const Callback& cbWritable);
  void UnwatchSocket(int hSocket);
  void SetWriteInterest(int hSocket, bool bOn);

 private:
  struct Watch {
    int hSocket;
    Callback cbReadable, cbWritable;
    bool bWantWrite = false;
  };
  enum : std::uint32_t { EVENT_WAKE = 0, EVENT_CALL = 1 };

  static CallbackValue WakeWait(CallbackValue, CallbackValue context);
  void Run();
  void Dispatch(Event* pEvent);
  void WaitOnSockets(std::int64_t i64Timeout);
  void RunIdleWhenDue();
  std::int64_t IdleTimeout();

  CallbackValue m_subject;
  EventHandler m_oEvents{MAX_EVENTS};
  Event* m_pWakeEvent;
  Event* m_pCallEvent;
  net::WakeSignal m_oWake;
  std::mutex m_mutexWatches;
  std::vector<Watch> m_vecWatches;
  std::vector<net::PollItem> m_vecItems;  // the dispatcher thread's own, for each wait
  std::vector<Watch> m_vecWatchCopy;

  std::mutex m_mutexCall;  // one synchronous call at a time
  std::mutex m_mutexDone;
  std::condition_variable m_cvDone;
  bool m_bCallDone = false;

  std::mutex m_mutexIdle;
  Callback m_cbIdle;
  std::uint32_t m_ulIdlePeriod = 0;
  std::uint64_t m_ui64NextIdle = 0;

  std::atomic<bool> m_bStop{false};
  std::atomic<bool> m_bStopped{false};
  std::atomic<std::thread::id> m_idThread;
  ObjectThread<CallbackDispatcher> m_oThread{"CallbackDispatcher", this, &CallbackDispatcher::Run};
};
