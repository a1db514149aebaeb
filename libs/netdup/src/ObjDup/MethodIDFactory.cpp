/*
 * Gives each method name a number: the first registration takes the next value of a counter, and
 * later ones get the same number back. A lookup never adds a name. All table access goes through
 * one lock.
 */
#include "ObjDup/MethodIDFactory.h"

#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

MethodIDFactory& MethodIDFactory::GetInstance() {
  static MethodIDFactory s_oFactory;
  return s_oFactory;
}

std::uint32_t MethodIDFactory::AssignMethodID(const char* szName) {
  ScopedCS lock(m_cs);
  // try_emplace leaves an existing entry alone: after a reset, A, B, A give 1, 2, 1.
  auto [it, bNew] = m_mapIDs.try_emplace(szName, m_ulNextID);
  if (bNew) ++m_ulNextID;
  Trace::GetInstance()->Output(TRACE_CREATION, "Assign ID %u to method %s", it->second, szName);
  SYSTEMCHECK(it->second != UNASSIGNED_METHODID, "id!=UNASSIGNED_METHODID");
  return it->second;
}

std::uint32_t MethodIDFactory::GetMethodID(const char* szName) {
  ScopedCS lock(m_cs);
  const auto it = m_mapIDs.find(szName);
  if (it != m_mapIDs.end()) return it->second;
  Trace::GetInstance()->Output(TRACE_ERRORS, "Method %s is incorrectly defined", szName);
  SystemError::SetLast(SYSTEMERROR_OBJDUP_CALLBACK_NOT_DEFINED);
  return UNASSIGNED_METHODID;
}

void MethodIDFactory::Reset() {
  ScopedCS lock(m_cs);
  m_mapIDs.clear();
  m_ulNextID = 1;
}
