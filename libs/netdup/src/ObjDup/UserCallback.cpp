#include "ObjDup/UserCallback.h"

#include <vector>

#include "ObjDup/DOClassesTable.h"
#include "ObjDup/DuplicatedObject.h"
#include "ObjDup/DuplicatedObjectStore.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

namespace {


// The object's callback result, or false when its class has none of that number.
bool Invoke(DuplicatedObject* pDO, std::uint32_t ulMethodID, std::uint32_t ulArgument, std::uint32_t& ulResult) {
  const DOClass* pClass = DOClassesTable::Find(pDO->GetClassID());
  if (pClass == nullptr || !pClass->HasUserCallback(ulMethodID)) return false;
  SYSTEMCHECK(pClass->InvokeUserCallback(pDO, ulMethodID, ulArgument, ulResult), "bResult");
  return true;
}

}  // namespace

std::uint32_t UserCallback::Call(DuplicatedObjectStore& oStore, DOHandle dohDO, std::uint32_t ulMethodID,
                                 std::uint32_t ulArgument, const Filter& fFilter) {
  DuplicatedObject* pDO = oStore.FindAndRef(dohDO);
  if (pDO != nullptr && fFilter && !fFilter(pDO)) {
    oStore.Release(dohDO);
    pDO = nullptr;
  }
  if (pDO == nullptr) {
    SystemError::SetLast(SYSTEMERROR_OBJDUP_DO_NOT_FOUND);
    return std::uint32_t(-1);
  }
  Trace::GetInstance()->Output(TRACE_CALLS, "Call method %u for object %u", ulMethodID, dohDO.GetObjectID());
  std::uint32_t ulResult = 0;
  const bool bDefined = Invoke(pDO, ulMethodID, ulArgument, ulResult);
  oStore.Release(dohDO);
  if (bDefined) return ulResult;
  SystemError::SetLast(SYSTEMERROR_OBJDUP_CALLBACK_NOT_DEFINED);
  return std::uint32_t(-1);
}

DOHandle UserCallback::Iterate(DuplicatedObjectStore& oStore, std::uint32_t ulMethodID, std::uint32_t ulArgument,
                               std::uint32_t ulMode, std::uint32_t ulTarget, const Filter& fFilter) {
  if (ulMode > STOP_ON_DIFFERENT) {
    SystemError::SetLast(SYSTEMERROR_OBJDUP_INVALID_PARAMETER);
    return INVALID_DOHANDLE;
  }
  std::vector<DOHandle> vHandles;
  oStore.ForEachDO([&](DuplicatedObject* pDO) { vHandles.push_back(pDO->GetHandle()); });
  for (DOHandle dohDO : vHandles) {
    DuplicatedObject* pDO = oStore.FindAndRef(dohDO);
    if (pDO == nullptr) continue;  // deleted since the walk began
    Trace::GetInstance()->Output(TRACE_CALLS, "Testing to iterate method %u for object %u", ulMethodID, dohDO.GetObjectID());
    std::uint32_t ulResult = 0;
    const bool bInvoked = (!fFilter || fFilter(pDO)) && Invoke(pDO, ulMethodID, ulArgument, ulResult);
    oStore.Release(dohDO);
    if (!bInvoked) continue;
    if ((ulMode == STOP_ON_EQUAL && ulResult == ulTarget) || (ulMode == STOP_ON_DIFFERENT && ulResult != ulTarget))
      return dohDO;
  }
  return INVALID_DOHANDLE;
}

DOHandle UserCallback::IterateRole(DuplicatedObjectStore& oStore, std::uint32_t ulRole, std::uint32_t ulMethodID,
                                   std::uint32_t ulArgument, std::uint32_t ulMode, std::uint32_t ulTarget) {
  return Iterate(oStore, ulMethodID, ulArgument, ulMode, ulTarget, [&](DuplicatedObject* pDO) {
    return oStore.GetDOSBP().GetSelectionByProperty(DuplicatedObjectStore::PROPERTY_ROLE)->GetProperty(pDO->GetHandleRef()) ==
           ulRole;
  });
}
