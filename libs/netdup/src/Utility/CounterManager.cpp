#include "Utility/CounterManager.h"

#include <algorithm>
#include <atomic>

#include "Utility/SystemCheck.h"

namespace {

std::atomic<CounterManager*> s_pInstance{nullptr};

}  // namespace

CounterManager::CounterManager() { s_pInstance = this; }

CounterManager::~CounterManager() {
  CounterManager* pThis = this;
  s_pInstance.compare_exchange_strong(pThis, nullptr);
}

CounterManager* CounterManager::GetInstance() {
  CounterManager* pInstance = s_pInstance;
  SYSTEMCHECK_TEXT(pInstance != nullptr, "_Instance != NULL");
  return pInstance;
}

void CounterManager::Register(RateCounter* pCounter) {
  ScopedCS lock(m_cs);
  if (std::find(m_listCounters.begin(), m_listCounters.end(), pCounter) == m_listCounters.end())
    m_listCounters.push_back(pCounter);
}

void CounterManager::Unregister(RateCounter* pCounter) {
  ScopedCS lock(m_cs);
  m_listCounters.remove(pCounter);
}

void CounterManager::EnableReports(std::uint32_t ulFlags) {
  ScopedCS lock(m_cs);
  m_ulReportFlags |= ulFlags;
}

void CounterManager::Refresh() {
  ScopedCS lock(m_cs);
  for (RateCounter* pCounter : m_listCounters) {
    pCounter->Sample();
    if (m_ulReportFlags != 0) pCounter->Trace(m_ulReportFlags);
  }
}
