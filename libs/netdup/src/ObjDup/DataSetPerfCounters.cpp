/*
 * Counts updates per dataset name, in a process-wide registry that creates an entry the first time
 * a name is asked for. An entry must be registered before it can count, as its rate counters exist
 * only between Register and Unregister. The counter manager, when there is one, is told of each
 * counter and of its removal. The registry's lock guards lookups and the mass unregistering, not
 * the counting.
 */
#include "ObjDup/DataSetPerfCounters.h"

#include <cstdio>
#include <map>
#include <mutex>

#include "Utility/CounterManager.h"
#include "Utility/RateCounter.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"

namespace {

// A counter traces its samplings when the sampler's flags share a bit with its mask.
constexpr std::uint32_t DATASET_TRACE_MASK = 4;
const char* const s_aszCounterNames[DataSetPerfCounters::NB_COUNTERS] = {"Update", "UpdateSent", "UpdateMsgSent"};

std::mutex s_mutexRegistry;

std::map<std::string, std::unique_ptr<DataSetPerfCounters>>& Registry() {
  static std::map<std::string, std::unique_ptr<DataSetPerfCounters>> s_map;
  return s_map;
}

}  // namespace

DataSetPerfCounters::DataSetPerfCounters(const char* szName) : m_strName(szName != nullptr ? szName : "") {}

DataSetPerfCounters::~DataSetPerfCounters() {
  if (m_bRegistered) Unregister();
}

DataSetPerfCounters* DataSetPerfCounters::Get(const char* szName) {
  std::lock_guard lock(s_mutexRegistry);
  auto& pCounters = Registry()[szName];
  if (pCounters == nullptr) pCounters = std::make_unique<DataSetPerfCounters>(szName);
  // The map owns the entry and nothing here erases one, so the pointer stays valid after
  // UnregisterAll, which only drops the rate counters.
  return pCounters.get();
}

void DataSetPerfCounters::UnregisterAll() {
  std::lock_guard lock(s_mutexRegistry);
  for (auto& [strName, pCounters] : Registry())
    if (pCounters->IsRegistered()) pCounters->Unregister();
}

void DataSetPerfCounters::Register() {
  if (!SYSTEMCHECK(!m_bRegistered, "!m_bRegistered")) return;
  m_bRegistered = true;
  CounterManager* pManager = CounterManager::Find();
  for (std::uint32_t ul = 0; ul < NB_COUNTERS; ++ul) {
    char szName[128];
    // A dataset named Position gives Position::Update, Position::UpdateSent and
    // Position::UpdateMsgSent; a longer result is cut at 127 characters.
    std::snprintf(szName, sizeof szName, "%s::%s", m_strName.c_str(), s_aszCounterNames[ul]);
    m_apCounters[ul] = std::make_unique<RateCounter>(szName, DATASET_TRACE_MASK);
    if (pManager != nullptr) pManager->Register(m_apCounters[ul].get());
  }
}

void DataSetPerfCounters::Unregister() {
  if (!SYSTEMCHECK(m_bRegistered, "m_bRegistered")) return;
  CounterManager* pManager = CounterManager::Find();
  for (auto& pCounter : m_apCounters) {
    // The manager was given a plain pointer, so it must let go before the counter is destroyed.
    if (pManager != nullptr) pManager->Unregister(pCounter.get());
    pCounter.reset();
  }
  m_bRegistered = false;
}

void DataSetPerfCounters::CountUpdate(std::uint32_t ulMessagesSent) {
  if (!SYSTEMCHECK(m_bRegistered, "m_bRegistered")) return;
  m_apCounters[COUNTER_UPDATE]->Add(1);
  // An update sent as 3 messages adds 1, 1 and 3 to the three counters; one that sent no message
  // adds 1, nothing and 0.
  if (ulMessagesSent != 0) m_apCounters[COUNTER_UPDATE_SENT]->Add(1);
  m_apCounters[COUNTER_UPDATE_MSG_SENT]->Add(ulMessagesSent);
}

std::uint32_t DataSetPerfCounters::GetValue(std::uint32_t ulCounter, std::uint32_t ulKind) const {
  if (ulKind == 0) {
    SYSTEMCHECK(false, "false");
    return 0;
  }
  if (ulKind > RateCounter::TOTAL || ulCounter >= NB_COUNTERS || !m_bRegistered) {
    SystemError::SetLast(SYSTEMERROR_GEN_PARAMETER_OUT_OF_RANGE);
    return 0;
  }
  return m_apCounters[ulCounter]->GetValue(RateCounter::ValueKind(ulKind));
}

void DataSetPerfCounters::TraceAll() {
  if (!SYSTEMCHECK(m_bRegistered, "m_bRegistered")) return;
  // With all bits set, the flags share a bit with DATASET_TRACE_MASK, so the counters do trace.
  for (auto& pCounter : m_apCounters) pCounter->Trace(0xFFFFFFFF);
}

void DataSetPerfCounters::ResetAll() {
  if (!SYSTEMCHECK(m_bRegistered, "m_bRegistered")) return;
  for (auto& pCounter : m_apCounters) pCounter->Reset();
}
