/*
 * Runs callbacks at their due times on one thread of its own. Tasks wait in a list sorted by due
 * time, and the thread sleeps until the first is due or until an event tells it of an insertion, a
 * cancel or the stop. m_csList guards the list, the timeout and the stop flag. A cancel from
 * another thread is passed over in m_pTaskToCancel and answered under m_mutexCancelDone, so that
 * tasks leave the list on the scheduler thread.
 */
#include "Utility/TaskScheduler.h"

#include <algorithm>
#include <chrono>

#include "Utility/LocalClock.h"
#include "Utility/SpinTest.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"

namespace {

constexpr std::uint32_t CANCEL_TIMEOUT = 5000;

}  // namespace

TaskScheduler::TaskScheduler()
    : m_pRescheduleEvent(m_oEvents.RegisterEvent(EVENT_RESCHEDULE)), m_pCancelEvent(m_oEvents.RegisterEvent(EVENT_CANCEL)) {
  SYSTEMCHECK(m_oThread.Start(), "false");
}

// The stop flag is set before the signal, so the thread finds it on waking. The events and the
// remaining tasks are released only after the wait for the thread, which uses both.
TaskScheduler::~TaskScheduler() {
  {
    ScopedCS lock(m_csList);
    m_bStop = true;
  }
  m_pRescheduleEvent->Signal();
  m_oThread.Wait(0xFFFFFFFF);
  m_oEvents.UnregisterEvent(m_pRescheduleEvent);
  m_oEvents.UnregisterEvent(m_pCancelEvent);
  for (ScheduledTask* pTask : m_listTasks) delete pTask;
}

// The scheduler owns the task and deletes it after its last run or when it is cancelled, so the
// returned pointer must not be dereferenced after that.
ScheduledTask* TaskScheduler::ScheduleTask(CallbackFunction pfFunction, CallbackValue context, std::int32_t lPeriod,
                                           std::int16_t sRepeat, std::uint32_t ulUserValue) {
  ScheduledTask* pTask = new ScheduledTask(Callback(pfFunction, context), lPeriod, sRepeat, ulUserValue);
  Insert(pTask);
  return pTask;
}

ScheduledTask* TaskScheduler::ScheduleTaskAt(CallbackFunction pfFunction, CallbackValue context, Time tDue,
                                             std::uint32_t ulUserValue) {
  ScheduledTask* pTask =
      new ScheduledTask(Callback(pfFunction, context), ScheduledTask::AT_FIXED_TIME, 1, ulUserValue);
  pTask->m_tDue = tDue;
  Insert(pTask);
  return pTask;
}

std::size_t TaskScheduler::GetNbTasks() const {
  ScopedCS lock(m_csList);
  return m_listTasks.size();
}

void TaskScheduler::Insert(ScheduledTask* pTask) {
  {
    ScopedCS lock(m_csList);
    // A period counts from the moment of insertion, not from the previous due time: a task due at
    // 1000 with period 100 that is reinserted at 1030 is next due at 1130.
    if (pTask->m_lPeriod != ScheduledTask::AT_FIXED_TIME) pTask->m_tDue = LocalClock::Now() + pTask->m_lPeriod;
    // Before the first task due at the same time or later: among equal times the newest runs first.
    auto it = std::find_if(m_listTasks.begin(), m_listTasks.end(),
                           [pTask](const ScheduledTask* p) { return p->m_tDue >= pTask->m_tDue; });
    m_listTasks.insert(it, pTask);
  }
  m_pRescheduleEvent->Signal();
}

void TaskScheduler::ComputeTimeout() {
  if (m_listTasks.empty()) {
    m_i64Timeout = -1;
    return;
  }
  const TimeInterval tiLeft = m_listTasks.front()->m_tDue - LocalClock::Now();
  // An overdue task gives 0, so the next wait does not block; -1 is kept for the empty list, where
  // Run waits without limit.
  m_i64Timeout = std::max<TimeInterval>(tiLeft, 0);
}

// Compares addresses only and never reads pTask; the change in list size tells whether it was
// there.
bool TaskScheduler::RemoveFromList(ScheduledTask* pTask) {
  ScopedCS lock(m_csList);
  const std::size_t uiBefore = m_listTasks.size();
  m_listTasks.remove(pTask);
  ComputeTimeout();
  return m_listTasks.size() != uiBefore;
}

bool TaskScheduler::CancelTask(ScheduledTask* pTask) {
  // A task's own callback may cancel a task: the scheduler thread does it at once.
  if (std::this_thread::get_id() == m_idThread) {
    if (!RemoveFromList(pTask)) {
      SystemError::SetLast(SYSTEMERROR_GEN_ITEM_NOT_FOUND);
      return false;
    }
    delete pTask;
    return true;
  }
  // There is one slot for the request and one for its answer, so cancelling threads take turns.
  std::lock_guard lockCancel(m_mutexCancel);
  {
    std::lock_guard lock(m_mutexCancelDone);
    m_pTaskToCancel = pTask;
  }
  m_pCancelEvent->Signal();
  // The thread takes the task off between runs: a run under way is waited for however long it takes, since
  // its owner frees the task's context once this returns. Past the time-out the wait says so, and goes on.
  std::unique_lock lock(m_mutexCancelDone);
  while (!m_cvCancelDone.wait_for(lock, std::chrono::milliseconds(CANCEL_TIMEOUT),
                                  [this] { return m_pTaskToCancel == nullptr; }))
    SpinTest::TraceTimeout(__FILE_NAME__, __LINE__, "m_pTaskToCancel != NULL");
  if (!m_bCancelFound) {
    SystemError::SetLast(SYSTEMERROR_GEN_ITEM_NOT_FOUND);
    return false;
  }
  return true;
}

void TaskScheduler::ProcessCancel() {
  ScheduledTask* pTask;
  {
    std::lock_guard lock(m_mutexCancelDone);
    pTask = m_pTaskToCancel;
  }
  if (pTask == nullptr) return;
  const bool bFound = RemoveFromList(pTask);
  // The task is freed before m_pTaskToCancel is cleared, because that clearing is what lets the
  // waiting caller return.
  if (bFound) delete pTask;
  {
    std::lock_guard lock(m_mutexCancelDone);
    m_bCancelFound = bFound;
    m_pTaskToCancel = nullptr;
  }
  m_cvCancelDone.notify_all();
}

void TaskScheduler::RunFirstTask() {
  {
    ScopedCS lock(m_csList);
    // The list may have changed since the timeout was computed, so the due time is checked again
    // before anything runs.
    if (m_listTasks.empty() || m_listTasks.front()->m_tDue > LocalClock::Now()) {
      ComputeTimeout();
      return;
    }
    m_pCurrentTask = m_listTasks.front();
    m_listTasks.pop_front();
  }
  ScheduledTask* pTask = m_pCurrentTask;
  // A count of 3 goes to 2, 1, 0, and the run that reaches 0 is the last; UNLIMITED is never
  // counted down.
  if (pTask->m_sRepeat != ScheduledTask::UNLIMITED) --pTask->m_sRepeat;
  const bool bAgain = pTask->m_sRepeat != 0;
  // Reinserting before the call lets a callback find and cancel its own repeating task. That frees
  // the task, which is why bAgain is held in a local and pTask is not read after the call when it
  // is true.
  if (bAgain) Insert(pTask);
  pTask->m_cbCallback.Invoke(reinterpret_cast<CallbackValue>(pTask));
  if (!bAgain) delete pTask;
  ScopedCS lock(m_csList);
  m_pCurrentTask = nullptr;
  ComputeTimeout();
}

void TaskScheduler::Run() {
  m_idThread = std::this_thread::get_id();
  for (;;) {
    std::int64_t i64Timeout;
    {
      ScopedCS lock(m_csList);
      if (m_bStop) break;
      i64Timeout = m_i64Timeout;
    }
    Event* pEvent = nullptr;
    const bool bSignaled =
        m_oEvents.Wait(i64Timeout < 0 ? EventHandler::INFINITE_WAIT : std::uint32_t(i64Timeout), &pEvent);
    {
      ScopedCS lock(m_csList);
      if (m_bStop) break;
    }
    if (bSignaled && pEvent == m_pRescheduleEvent) {
      ScopedCS lock(m_csList);
      ComputeTimeout();
    } else if (bSignaled && pEvent == m_pCancelEvent) {
      ProcessCancel();
    } else {
      // Neither event was signaled: the wait ran out because the first task's time has come.
      RunFirstTask();
    }
  }
}
