#pragma once
#include <cstdint>
#include <list>

#include "Utility/CriticalSection.h"

// A counter measured per sampling period.
class RateCounter {
 public:
  virtual ~RateCounter() = default;
  // Closes one sampling period.
  virtual void Sample() = 0;
  virtual void Trace(std::uint32_t ulFlags) = 0;
};

// The process's rate counters, sampled once a second by a task of the utility subsystem's scheduler,
// which calls Refresh.
class CounterManager {
 public:
  static constexpr std::uint32_t REFRESH_PERIOD = 1000;

  CounterManager();
  ~CounterManager();
  CounterManager(const CounterManager&) = delete;
  CounterManager& operator=(const CounterManager&) = delete;

  // Null after a failed check when there is no manager.
  static CounterManager* GetInstance();

  void Register(RateCounter* pCounter);
  void Unregister(RateCounter* pCounter);
  void EnableReports(std::uint32_t ulFlags);
  // Samples every counter in registration order and, when reports are on, traces them.
  void Refresh();

 private:
  std::uint32_t m_ulReportFlags = 0;
  std::list<RateCounter*> m_listCounters;
  CriticalSection m_cs;
};
