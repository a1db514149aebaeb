#include "ObjDup/UserCallback.h"

#include "ObjDup/DOClassesTable.h"
#include "ObjDup/DuplicatedObject.h"
#include "ObjDup/DuplicatedObjectStore.h"
#include "ObjDup/GenericSelectionIterator.h"
#include "ObjDup/SelectionFilter.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

namespace {

// The object's callback result, traced as a call or a step of a walk, or false when its class has none of
// that number.
bool Invoke(bool bWalk, DuplicatedObject* pDO, std::uint32_t ulMethodID, std::uint32_t ulArgument,
            std::uint32_t& ulResult) {
  const DOClass* pClass = DOClassesTable::Find(pDO->GetClassID());
  if (pClass == nullptr || !pClass->HasUserCallback(ulMethodID)) return false;
  const std::uint32_t ulObjectID = pDO->GetHandleRef().GetObjectID();
  if (bWalk)
    Trace::GetInstance()->Output(TRACE_CALLS, "Iterate method %u for object %u", ulMethodID, ulObjectID);
  else
    Trace::GetInstance()->Output(TRACE_CALLS, "Call method %u for object %u", ulMethodID, ulObjectID);
  SYSTEMCHECK(pClass->InvokeUserCallback(pDO, ulMethodID, ulArgument, ulResult), "bResult");
  return true;
}

}  // namespace

std::uint32_t UserCallback::Call(DuplicatedObjectStore& oStore, PtrSelection<DuplicatedObject>& oSelection, DOHandle dohDO,
                                 std::uint32_t ulMethodID, std::uint32_t ulArgument,
                                 const std::shared_ptr<const SelectionFilter>& pFilter) {
  const bool bSelected = oSelection.Contains(dohDO.GetValue()) && (pFilter == nullptr || pFilter->AcceptHandle(dohDO));
  // Found again in the store: an object that left the selection meanwhile is no longer there.
  DuplicatedObject* pDO = bSelected ? oStore.FindAndRef(dohDO) : nullptr;
  if (pDO == nullptr) {
    SystemError::SetLast(SYSTEMERROR_OBJDUP_DO_NOT_FOUND);
    return std::uint32_t(-1);
  }
  std::uint32_t ulResult = 0;
  const bool bDefined = Invoke(false, pDO, ulMethodID, ulArgument, ulResult);
  oStore.Release(dohDO);
  if (bDefined) return ulResult;
  SystemError::SetLast(SYSTEMERROR_OBJDUP_CALLBACK_NOT_DEFINED);
  return std::uint32_t(-1);
}

DOHandle UserCallback::Iterate(DuplicatedObjectStore& oStore, PtrSelection<DuplicatedObject>& oSelection, std::uint32_t ulMethodID,
                               std::uint32_t ulArgument, std::uint32_t ulMode, std::uint32_t ulTarget,
                               const std::shared_ptr<const SelectionFilter>& pFilter) {
  if (ulMode > STOP_ON_DIFFERENT) {
    SystemError::SetLast(SYSTEMERROR_OBJDUP_INVALID_PARAMETER);
    return INVALID_DOHANDLE;
  }
  // The walk reads the selection's handles as it starts and stands on none of its entries: a callback may
  // change the selection (delete an object, publish one) without waiting for the walk.
  for (GenericSelectionIterator itDOs(&oSelection); !itDOs.EndReached(); itDOs.GotoNext()) {
    const DOHandle dohDO = itDOs.GetCurrent();
    DuplicatedObject* pDO = oStore.FindAndRef(dohDO);
    if (pDO == nullptr) continue;  // gone since the walk began
    Trace::GetInstance()->Output(TRACE_CALLS, "Testing to iterate method %u for object %u", ulMethodID, dohDO.GetObjectID());
    std::uint32_t ulResult = 0;
    const bool bInvoked = (pFilter == nullptr || pFilter->AcceptDO(pDO)) &&
                          Invoke(true, pDO, ulMethodID, ulArgument, ulResult);
    oStore.Release(dohDO);
    if (!bInvoked) continue;
    if ((ulMode == STOP_ON_EQUAL && ulResult == ulTarget) || (ulMode == STOP_ON_DIFFERENT && ulResult != ulTarget))
      return dohDO;
  }
  return INVALID_DOHANDLE;
}
