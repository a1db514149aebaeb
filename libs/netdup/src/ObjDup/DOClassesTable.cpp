/*
 * Holds one process-wide array of class descriptors, indexed by class ID, and owns what it holds.
 * Registering a class fills its slot and sets up performance counters for its named datasets;
 * lookups then hand out plain pointers that stay the table's. Destroying the table unregisters the
 * counters and frees the descriptors, so pointers obtained earlier must not be used after it.
 */
#include "ObjDup/DOClassesTable.h"

#include <memory>
#include <vector>

#include "ObjDup/DOHandle.h"
#include "ObjDup/DataSetPerfCounters.h"
#include "Utility/SystemCheck.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

namespace {

std::vector<std::unique_ptr<DOClass>>& Table() {
  static std::vector<std::unique_ptr<DOClass>> s_vTable;
  return s_vTable;
}

}  // namespace

void DOClassesTable::Register(std::uint32_t ulClassID, DOClass* pClass) {
  Trace::GetInstance()->Output(TRACE_CREATION, "Class %u registers with the DOClass table", ulClassID);
  auto& vTable = Table();
  // Ownership passes with the call, so a refused ID still deletes the descriptor.
  if (!SYSTEMCHECK(ulClassID < DOHandle::MAX_NB_CLASSID, "ulClassID<MAX_NB_CLASSID")) {
    delete pClass;
    return;
  }
  while (ulClassID >= vTable.size()) vTable.resize(vTable.size() + GROWTH);
  SYSTEMCHECK(vTable[ulClassID] == nullptr, "m_ppTable[ulClassID]==NULL");
  vTable[ulClassID].reset(pClass);
  for (std::uint8_t uc = 1; uc <= pClass->GetNbDataSets(); ++uc)
    if (const char* szName = pClass->GetDataSetName(uc)) {
      DataSetPerfCounters* pCounters = DataSetPerfCounters::Get(szName);
      if (!pCounters->IsRegistered()) pCounters->Register();
    }
}

// Reports a missing class through SYSTEMCHECK and still returns null; Find does the same lookup
// silently.
DOClass* DOClassesTable::Get(std::uint32_t ulClassID) {
  DOClass* pClass = Find(ulClassID);
  SYSTEMCHECK(pClass != nullptr, "m_ppTable[ulClassID]!=NULL");
  return pClass;
}

DOClass* DOClassesTable::Find(std::uint32_t ulClassID) {
  const auto& vTable = Table();
  return ulClassID < vTable.size() ? vTable[ulClassID].get() : nullptr;
}

std::uint32_t DOClassesTable::GetCurrentSize() { return std::uint32_t(Table().size()); }

void DOClassesTable::Destroy() {
  DataSetPerfCounters::UnregisterAll();
  auto& vTable = Table();
  vTable.clear();
  vTable.shrink_to_fit();
}
