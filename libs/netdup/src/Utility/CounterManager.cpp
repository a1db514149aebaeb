/*
 * Keeps a list of sampled counters and samples them all at a regular period through a task on the
 * scheduler. Without a scheduler, no task is created and Refresh has to be called directly. The
 * latest manager constructed is the one that Find and GetInstance return.
 */
#include "Utility/CounterManager.h"

#include <algorithm>
#include <atomic>

#include "Utility/SystemCheck.h"
#include "Utility/TaskScheduler.h"

namespace {

std::atomic<CounterManager*> s_pManager{nullptr};

}  // namespace

CounterManager::CounterManager(TaskScheduler* pScheduler) : m_pScheduler(pScheduler) {
  SYSTEMCHECK(m_oStopwatch.Start(), "false");
  if (m_pScheduler != nullptr)
    m_pRefreshTask = m_pScheduler->ScheduleTask(&CounterManager::OnRefresh, reinterpret_cast<CallbackValue>(this),
                                                REFRESH_PERIOD, ScheduledTask::UNLIMITED);
  s_pManager = this;
}

CounterManager::~CounterManager() {
  // The task holds a bare pointer to this object, so it is cancelled first.
  if (m_pRefreshTask != nullptr) m_pScheduler->CancelTask(m_pRefreshTask);
  CounterManager* pThis = this;
  // Clears the global pointer only if it still names this manager, not a later one.
  s_pManager.compare_exchange_strong(pThis, nullptr);
}

// Returns null quietly when there is no manager, whereas GetInstance also raises a system check.
CounterManager* CounterManager::Find() { return s_pManager; }

CounterManager* CounterManager::GetInstance() {
  CounterManager* pInstance = s_pManager;
  SYSTEMCHECK(pInstance != nullptr, "_Instance != NULL");
  return pInstance;
}

void CounterManager::Register(SampledCounter* pCounter) {
  ScopedCS lock(m_cs);
  if (std::find(m_listCounters.begin(), m_listCounters.end(), pCounter) == m_listCounters.end())
    m_listCounters.push_back(pCounter);
}

void CounterManager::Unregister(SampledCounter* pCounter) {
  ScopedCS lock(m_cs);
  m_listCounters.remove(pCounter);
}

void CounterManager::EnableReports(std::uint32_t ulFlags) {
  ScopedCS lock(m_cs);
  m_ulReportFlags |= ulFlags;
}

CallbackValue CounterManager::OnRefresh(CallbackValue, CallbackValue context) {
  reinterpret_cast<CounterManager*>(context)->Refresh();
  return 0;
}

void CounterManager::Refresh() {
  // Holding the lock while sampling makes Unregister wait, so a counter can be destroyed once that
  // has returned.
  ScopedCS lock(m_cs);
  for (SampledCounter* pCounter : m_listCounters) {
    pCounter->Sample();
    if (m_ulReportFlags != 0) pCounter->Trace(m_ulReportFlags);
  }
}
