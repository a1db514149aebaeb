#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>

#include "Utility/Callback.h"
#include "Utility/CriticalSection.h"
#include "Utility/EventHandler.h"
#include "Utility/ObjectThreadRoot.h"
#include "Utility/Time.h"

// One entry of the scheduler. Its callback receives the task (as a pointer value) and its context.
class ScheduledTask {
 public:
  static constexpr std::int32_t AT_FIXED_TIME = -1;
  static constexpr std::int16_t UNLIMITED = -1;

  ScheduledTask(const Callback& cbCallback, std::int32_t lPeriod, std::int16_t sRepeat, std::uint32_t ulUserValue)
      : m_cbCallback(cbCallback), m_lPeriod(lPeriod), m_sRepeat(sRepeat), m_ulUserValue(ulUserValue) {}

  std::uint32_t GetUserValue() const { return m_ulUserValue; }
  std::int32_t GetPeriod() const { return m_lPeriod; }
  std::int16_t GetRepeatCount() const { return m_sRepeat; }
  Time GetDueTime() const { return m_tDue; }

 private:
  friend class TaskScheduler;
  Callback m_cbCallback;
  std::int32_t m_lPeriod;
  std::int16_t m_sRepeat;
  std::uint32_t m_ulUserValue;
  Time m_tDue;
};

// Runs timed and periodic callbacks on its own "TaskScheduler" thread, one at a time and never before
// they are due; the thread sleeps until the first due time.
class TaskScheduler {
 public:
  TaskScheduler();
  ~TaskScheduler();
  TaskScheduler(const TaskScheduler&) = delete;
  TaskScheduler& operator=(const TaskScheduler&) = delete;

  // First run one period from now; a repeat count of -1 runs until cancelled.
  ScheduledTask* ScheduleTask(CallbackFunction pfFunction, CallbackValue context, std::int32_t lPeriod,
                              std::int16_t sRepeat, std::uint32_t ulUserValue = 0);
  // One run at the given time (at once when it is past).
  ScheduledTask* ScheduleTaskAt(CallbackFunction pfFunction, CallbackValue context, Time tDue,
                                std::uint32_t ulUserValue = 0);
  // Removes and deletes a task that is still scheduled, once the scheduler thread has done so; a run of it
  // under way is waited for, however long it takes. A task that is no longer scheduled (a one-shot task
  // after its run) is not touched: false with SYSTEMERROR_GEN_ITEM_NOT_FOUND.
  bool CancelTask(ScheduledTask* pTask);

  std::size_t GetNbTasks() const;

 private:
  enum : std::uint32_t { EVENT_RESCHEDULE = 0, EVENT_CANCEL = 1 };

  void Run();
  void Insert(ScheduledTask* pTask);
  // Called with the list lock held.
  void ComputeTimeout();
  void RunFirstTask();
  void ProcessCancel();
  bool RemoveFromList(ScheduledTask* pTask);

  std::list<ScheduledTask*> m_listTasks;
  ScheduledTask* m_pCurrentTask = nullptr;
  ScheduledTask* m_pTaskToCancel = nullptr;
  bool m_bCancelFound = false;
  EventHandler m_oEvents{2};
  Event* m_pRescheduleEvent;
  Event* m_pCancelEvent;
  std::int64_t m_i64Timeout = -1;
  mutable CriticalSection m_csList;
  std::mutex m_mutexCancel;  // one cancellation at a time
  std::mutex m_mutexCancelDone;
  std::condition_variable m_cvCancelDone;
  bool m_bStop = false;
  std::atomic<std::thread::id> m_idThread;
  ObjectThread<TaskScheduler> m_oThread{"TaskScheduler", this, &TaskScheduler::Run};
};
