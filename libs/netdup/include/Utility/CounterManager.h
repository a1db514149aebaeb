#pragma once
#include <cstdint>
#include <list>

#include "Utility/Callback.h"
#include "Utility/CriticalSection.h"
#include "Utility/SampledCounter.h"
#include "Utility/Stopwatch.h"

class ScheduledTask;
class TaskScheduler;

// The process's counters, sampled once a second by a task of the given scheduler (without one, the
// owner calls Refresh itself).
class CounterManager {
 public:
  static constexpr std::uint32_t REFRESH_PERIOD = 1000;

  explicit CounterManager(TaskScheduler* pScheduler = nullptr);
  ~CounterManager();
  CounterManager(const CounterManager&) = delete;
  CounterManager& operator=(const CounterManager&) = delete;

  // Null after a failed check when there is no manager.
  static CounterManager* GetInstance();
  // Null, quietly, when there is no manager: for counters that run with or without one.
  static CounterManager* Find();

  void Register(SampledCounter* pCounter);
  void Unregister(SampledCounter* pCounter);
  void EnableReports(std::uint32_t ulFlags);
  // Samples every counter in registration order and, when reports are on, traces them.
  void Refresh();
  // Milliseconds since the manager was made.
  std::int32_t GetElapsed() const { return m_oStopwatch.GetElapsed(); }

 private:
  static CallbackValue OnRefresh(CallbackValue pTask, CallbackValue context);

  Stopwatch m_oStopwatch;
  TaskScheduler* m_pScheduler;
  ScheduledTask* m_pRefreshTask = nullptr;
  std::uint32_t m_ulReportFlags = 0;
  std::list<SampledCounter*> m_listCounters;
  CriticalSection m_cs;
};
