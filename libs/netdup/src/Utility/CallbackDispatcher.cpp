/*
 * Runs callbacks on one dedicated thread, fed by events, watched sockets and an idle timer, and
 * passes m_subject to them. Run takes one pending event per turn, or polls the sockets when there
 * is none, then checks the idle timer. Signalling an event from another thread also signals
 * m_oWake, which sits in the poll and ends it. CallSynchronously uses this path to run a function
 * on the thread and wait for its end.
 */
#include "Utility/CallbackDispatcher.h"

#include <algorithm>

#include "Utility/LocalClock.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

namespace {

std::uint64_t NowMs() { return LocalClock::GetInstance()->GetTime().GetUInt64(); }

}  // namespace

CallbackDispatcher::CallbackDispatcher(CallbackValue subject)
    : m_subject(subject), m_pWakeEvent(m_oEvents.RegisterEvent(EVENT_WAKE)), m_pCallEvent(m_oEvents.RegisterEvent(EVENT_CALL)) {
  m_oEvents.SetSignalHook(Callback(&CallbackDispatcher::WakeWait, reinterpret_cast<CallbackValue>(this)));
  SYSTEMCHECK(m_oThread.Start(), "false");
}

CallbackDispatcher::~CallbackDispatcher() {
  if (!Stop(5000)) SystemError::TraceLast(TRACE_ERRORS);
  // The thread uses the events and this object, so nothing may be torn down before it ends, even
  // if the five seconds ran out.
  m_oThread.Wait(0xFFFFFFFF);
  m_oEvents.UnregisterEvent(m_pWakeEvent);
  m_oEvents.UnregisterEvent(m_pCallEvent);
}

CallbackValue CallbackDispatcher::WakeWait(CallbackValue, CallbackValue context) {
  CallbackDispatcher* pThis = reinterpret_cast<CallbackDispatcher*>(context);
  // The dispatcher thread looks at its events before each wait: only other threads need to wake it.
  if (!pThis->IsDispatcherThread()) pThis->m_oWake.Signal();
  return 0;
}

Event* CallbackDispatcher::RegisterEvent(CallbackFunction pfFunction, CallbackValue context) {
  return m_oEvents.RegisterEvent(EVENT_CALL, Callback(pfFunction, context));
}

void CallbackDispatcher::UnregisterEvent(Event* pEvent) {
  if (!SYSTEMCHECK(pEvent != nullptr, "pEvent!=NULL")) return;
  m_oEvents.UnregisterEvent(pEvent);
}

void CallbackDispatcher::SetIdleCallback(CallbackFunction pfFunction, CallbackValue context, std::uint32_t ulPeriod) {
  {
    std::lock_guard lock(m_mutexIdle);
    m_cbIdle = pfFunction != nullptr ? Callback(pfFunction, context) : Callback();
    m_ulIdlePeriod = ulPeriod;
    m_ui64NextIdle = NowMs() + ulPeriod;
  }
  // The thread may be waiting with a timeout worked out from the old settings; waking it makes it
  // compute a new one.
  m_pWakeEvent->Signal();
}

bool CallbackDispatcher::CallSynchronously(CallbackFunction pfFunction, CallbackValue context) {
  // Waiting here for its own thread would never end, so the function is called directly.
  if (IsDispatcherThread()) {
    pfFunction(m_subject, context);
    return true;
  }
  // All callers share m_pCallEvent and m_bCallDone, so only one call can be under way at a time.
  std::lock_guard lockCall(m_mutexCall);
  {
    std::lock_guard lock(m_mutexDone);
    if (m_bStopped) {
      SystemError::SetLast(SYSTEMERROR_NET_SHUTTING_DOWN);
      return false;
    }
    m_bCallDone = false;
  }
  m_pCallEvent->SetCallback(Callback(pfFunction, context));
  m_pCallEvent->Signal();
  std::unique_lock lock(m_mutexDone);
  // m_bStopped also ends the wait, because a thread that leaves its loop may never take the event.
  // The call then fails unless it was already done.
  m_cvDone.wait(lock, [this] { return m_bCallDone || m_bStopped; });
  if (!m_bCallDone) {
    SystemError::SetLast(SYSTEMERROR_NET_SHUTTING_DOWN);
    return false;
  }
  return true;
}

// A timeout only ends the waiting: m_bStop stays set, so the thread still finishes after its
// current callback, and Stop can be called again.
bool CallbackDispatcher::Stop(std::uint32_t ulMilliseconds) {
  if (!m_oThread.IsStarted()) return true;
  m_bStop = true;
  m_pWakeEvent->Signal();
  m_oWake.Signal();
  if (!m_oThread.Wait(ulMilliseconds)) {
    SystemError::SetLast(SYSTEMERROR_GEN_TIMEOUT);
    return false;
  }
  return true;
}

void CallbackDispatcher::WatchSocket(int hSocket, const Callback& cbReadable, const Callback& cbWritable) {
  {
    std::lock_guard lock(m_mutexWatches);
    m_vecWatches.push_back(Watch{hSocket, cbReadable, cbWritable});
  }
  m_oWake.Signal();
}

// A wait already under way works on its own copy, so the socket's callbacks may still run once
// after another thread has removed it.
void CallbackDispatcher::UnwatchSocket(int hSocket) {
  std::lock_guard lock(m_mutexWatches);
  std::erase_if(m_vecWatches, [hSocket](const Watch& w) { return w.hSocket == hSocket; });
}

void CallbackDispatcher::SetWriteInterest(int hSocket, bool bOn) {
  {
    std::lock_guard lock(m_mutexWatches);
    for (Watch& w : m_vecWatches)
      if (w.hSocket == hSocket) w.bWantWrite = bOn;
  }
  // Only switching on needs a wake, since the current poll does not look for writability yet. The
  // dispatcher thread builds a new poll anyway.
  if (bOn && !IsDispatcherThread()) m_oWake.Signal();
}

void CallbackDispatcher::Dispatch(Event* pEvent) {
  if (pEvent->GetID() == EVENT_WAKE) return;
  if (!SYSTEMCHECK(pEvent->GetID() == EVENT_CALL, "false")) return;
  const Callback cbCallback = pEvent->GetCallback();
  if (SYSTEMCHECK(cbCallback.IsDefined(), "ISGOODPTR(pCallback)")) cbCallback.Invoke(m_subject);
  if (pEvent == m_pCallEvent) {
    {
      std::lock_guard lock(m_mutexDone);
      // Set under the mutex, so that the waiting caller cannot miss the change between its test
      // and its sleep.
      m_bCallDone = true;
    }
    m_cvDone.notify_all();
  }
}

// Gives the milliseconds until the idle callback is due: 300 if it is due at 1500 and now is 1200,
// 0 if overdue, and -1 if there is none.
std::int64_t CallbackDispatcher::IdleTimeout() {
  std::lock_guard lock(m_mutexIdle);
  if (!m_cbIdle.IsDefined()) return -1;
  const std::uint64_t ui64Now = NowMs();
  return m_ui64NextIdle > ui64Now ? std::int64_t(m_ui64NextIdle - ui64Now) : 0;
}

void CallbackDispatcher::RunIdleWhenDue() {
  Callback cbIdle;
  {
    std::lock_guard lock(m_mutexIdle);
    const std::uint64_t ui64Now = NowMs();
    if (!m_cbIdle.IsDefined() || ui64Now < m_ui64NextIdle) return;
    // Counted from now, not from the missed time, so delays do not pile up: with a period of 100,
    // a call due at 1000 but run at 1250 is next due at 1350.
    m_ui64NextIdle = ui64Now + m_ulIdlePeriod;
    cbIdle = m_cbIdle;
  }
  // Called outside the lock, so the callback may itself call SetIdleCallback.
  cbIdle.Invoke(m_subject);
}

void CallbackDispatcher::WaitOnSockets(std::int64_t i64Timeout) {
  {
    std::lock_guard lock(m_mutexWatches);
    // Polling a copy leaves the mutex free, so callbacks can watch or unwatch sockets; such
    // changes count from the next wait.
    m_vecWatchCopy = m_vecWatches;
  }
  m_vecItems.resize(m_vecWatchCopy.size() + 1);
  // Item 0 is the wake handle, so the watch at index ui has its result at ui + 1.
  m_vecItems[0] = net::PollItem{m_oWake.Handle(), true};
  for (std::size_t ui = 0; ui < m_vecWatchCopy.size(); ++ui)
    m_vecItems[ui + 1] = net::PollItem{m_vecWatchCopy[ui].hSocket, true, m_vecWatchCopy[ui].bWantWrite};
  if (net::Poll(m_vecItems, int(std::min<std::int64_t>(i64Timeout, 0x7FFFFFFF))) != net::PollStatus::kReady) return;
  if (m_vecItems[0].readable) m_oWake.Drain();
  for (std::size_t ui = 0; ui < m_vecWatchCopy.size(); ++ui) {
    const net::PollItem& oItem = m_vecItems[ui + 1];
    const Watch& oWatch = m_vecWatchCopy[ui];
    if (oItem.readable && oWatch.cbReadable.IsDefined()) oWatch.cbReadable.Invoke(m_subject);
    if (oItem.writable && oWatch.cbWritable.IsDefined()) oWatch.cbWritable.Invoke(m_subject);
  }
}

void CallbackDispatcher::Run() {
  m_idThread = std::this_thread::get_id();
  while (!m_bStop) {
    Event* pEvent = nullptr;
    if (m_oEvents.TryTake(&pEvent)) {
      Dispatch(pEvent);
    } else {
      WaitOnSockets(IdleTimeout());
    }
    RunIdleWhenDue();
  }
  // A caller still waiting for its call is let go.
  {
    std::lock_guard lock(m_mutexDone);
    m_bStopped = true;
  }
  m_cvDone.notify_all();
}
