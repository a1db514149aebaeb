/*
 * Carries out what a duplicated object does by asking the store and its class descriptor, found in
 * the class table by class ID. Incoming messages are read dataset by dataset for an update, or in
 * one pass for the full state, with the class's hooks called around the read. Role questions
 * compare the object's master station with the local station ID, where 0 stands for not known.
 * Property changes are decided by the store, while the class can hear of them before and after.
 * The notification hooks run inside GuardUserCallback.
 */
#include "ObjDup/DuplicatedObject.h"

#include <memory>
#include <vector>

#include "ObjDup/DOClassesTable.h"
#include "ObjDup/DuplicatedObjectStore.h"
#include "ObjDup/Operation.h"
#include "Utility/ExceptionGuard.h"
#include "Utility/Counter.h"
#include "Utility/Message.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

std::atomic<std::uint32_t> DuplicatedObject::s_ulLocalStationID{0};

DOHandle DuplicatedObject::GetHandle() const {
  // An object ID of 0 marks an object that has no number yet, as DOFactory::CreateNew leaves it.
  if (m_dohHandle.GetObjectID() == 0) {
    SystemError::SetLast(SYSTEMERROR_GEN_INVALID_OPERATION);
    return INVALID_DOHANDLE;
  }
  return m_dohHandle;
}

const DOClass* DuplicatedObject::GetClass() const { return DOClassesTable::Get(GetClassID()); }

// Station 0 asks only whether a master is set. With master 3, stations 3 and 0 give true and 2
// gives false; without a master the answer is false.
bool DuplicatedObject::IsADuplicationMasterOn(std::uint32_t ulStation) const {
  const std::uint32_t ulMaster = m_ulMasterStation;
  if (ulMaster == 0) return false;
  return ulStation == 0 || ulMaster == ulStation;
}

// Any value but PROPERTY_NONE under the deletion property counts as marked. An object without an
// ID, or a process without a store, gives false.
bool DuplicatedObject::IsMarkedForDeletion() const {
  DuplicatedObjectStore* pStore = DuplicatedObjectStore::GetInstance();
  if (m_dohHandle.GetObjectID() == 0 || pStore == nullptr) return false;
  return pStore->GetDOSBP().GetSelectionByProperty(DuplicatedObjectStore::PROPERTY_DELETION)->GetProperty(m_dohHandle) !=
         DuplicatedObjectStore::PROPERTY_NONE;
}

// Needs both IDs to be known: master 1 on local station 2 is a duplica, but while the local ID is
// 0 the answer is false, even for an object mastered elsewhere.
bool DuplicatedObject::IsADuplica() const {
  const std::uint32_t ulMaster = m_ulMasterStation;
  if (ulMaster == 0) return false;
  const std::uint32_t ulLocal = s_ulLocalStationID;
  return ulLocal != 0 && ulMaster != ulLocal;
}

bool DuplicatedObject::SetProperty(std::uint32_t ulProperty, std::uint32_t ulValue) {
  DuplicatedObjectStore* pStore = DuplicatedObjectStore::GetInstance();
  if (pStore == nullptr) {
    SystemError::SetLast(SYSTEMERROR_GEN_NETDUP_NOT_INITIALIZED);
    return false;
  }
  return pStore->AddProperty(this, ulProperty, ulValue);
}

bool DuplicatedObject::ChangeProperty(std::uint32_t ulProperty, std::uint32_t ulPrevious, std::uint32_t ulNew,
                                      bool bCallWillChange, bool bCallHasChanged) {
  DuplicatedObjectStore* pStore = DuplicatedObjectStore::GetInstance();
  if (pStore == nullptr) {
    SystemError::SetLast(SYSTEMERROR_GEN_NETDUP_NOT_INITIALIZED);
    return false;
  }
  // The class hears of the value the object has, or of none (PROPERTY_NONE), which the store then refuses.
  if (ulPrevious == DuplicatedObjectStore::PROPERTY_UNKNOWN) {
    const SelectionByProperty* pSelections = pStore->GetDOSBP().GetSelectionByProperty(ulProperty);
    ulPrevious = pSelections != nullptr ? pSelections->GetProperty(m_dohHandle) : DuplicatedObjectStore::PROPERTY_NONE;
  }
  // This hook runs before the store decides, so a class may hear of a change that is then refused;
  // only the second hook confirms it.
  if (bCallWillChange) PropertyWillChange(ulProperty, ulPrevious, ulNew);
  if (!pStore->ChangeProperty(this, ulProperty, ulPrevious, ulNew)) return false;
  if (bCallHasChanged) PropertyHasChanged(ulProperty, ulPrevious, ulNew);
  return true;
}

void DuplicatedObject::PropertyWillChange(std::uint32_t ulProperty, std::uint32_t ulOld, std::uint32_t ulNew) {
  TellPropertyChange(true, ulProperty, ulOld, ulNew);
}

void DuplicatedObject::PropertyHasChanged(std::uint32_t ulProperty, std::uint32_t ulOld, std::uint32_t ulNew) {
  TellPropertyChange(false, ulProperty, ulOld, ulNew);
}

void DuplicatedObject::TellPropertyChange(bool bWill, std::uint32_t ulProperty, std::uint32_t ulOld, std::uint32_t ulNew) {
  // Values print signed: "no value" reads -2.
  Trace::GetInstance()->Output(TRACE_PROPERTIES,
                               bWill ? "Property %d of <%d,%d> will change from %d to %d"
                                     : "Property %d of <%d,%d> has changed from %d to %d",
                               static_cast<int>(ulProperty), static_cast<int>(GetClassID()),
                               static_cast<int>(m_dohHandle.GetObjectID()), static_cast<int>(ulOld), static_cast<int>(ulNew));
  // Find and not Get: a missing class ends the notice here without a failed check.
  const DOClass* pClass = DOClassesTable::Find(GetClassID());
  if (pClass == nullptr) return;
  GuardUserCallback("DuplicatedObject", bWill ? "PropertyWillChange" : "PropertyHasChanged", true, [&] {
    if (bWill) pClass->PropertyWillChange(this, ulProperty, ulOld, ulNew);
    else pClass->PropertyHasChanged(this, ulProperty, ulOld, ulNew);
  });
}

// The message is a run of index byte and dataset, closed by a 0. For 1, data, 3, data, 0 two
// datasets are refreshed and the 0 returns the result. A dataset that fails to apply turns that
// result false; running out before the 0 also gives false.
bool DuplicatedObject::ProcessUpdateMessage(Message& oMessage, Counter* pUpdateCounter) {
  const DOClass* pClass = DOClassesTable::Find(GetClassID());
  bool bAllApplied = pClass != nullptr;
  std::uint8_t ucIndex = 0;
  while (pClass != nullptr) {
    if (!oMessage.ExtractUChar(ucIndex)) return false;
    if (ucIndex == 0) return bAllApplied;
    bool bApplied = false;
    // Only a dataset the class declares has hooks to run around its refresh.
    if (ucIndex <= pClass->GetNbDataSets())
      Refresh(*pClass, ucIndex, false, [&] { bApplied = pClass->ExtractDataSet(this, oMessage, ucIndex); });
    else
      bApplied = pClass->ExtractDataSet(this, oMessage, ucIndex);
    // Counted per dataset, applied or not.
    if (pUpdateCounter != nullptr) pUpdateCounter->Increment();
    if (!bApplied) {
      Trace::GetInstance()->Output(TRACE_ERRORS, "Received an update message for an invalid DataSet (%u)", ucIndex);
      SYSTEMCHECK(false, "false");
      bAllApplied = false;
    }
  }
  return false;
}

// Both hooks get the same operation object and fRead runs between them, so a class can prepare
// before the dataset changes and react after.
template <class F>
void DuplicatedObject::Refresh(const DOClass& oClass, std::uint8_t ucIndex, bool bInitial, F&& fRead) {
  RefreshOperation oOperation(m_dohHandle, ucIndex, bInitial);
  GuardUserCallback("DataSet", "OperationBegin", true, [&] { oClass.DataSetOperationBegin(this, ucIndex, oOperation); });
  oOperation.Trace(OPERATION_BEGIN);
  fRead();
  GuardUserCallback("DataSet", "OperationEnd", true, [&] { oClass.DataSetOperationEnd(this, ucIndex, oOperation); });
  oOperation.Trace(OPERATION_END);
  GuardUserCallback("DataSet", "DataSetRefreshed", true, [&] { oClass.DataSetRefreshed(this, ucIndex); });
}

bool DuplicatedObject::ExtractAllDataSetsFromMessage(Message& oMessage) {
  const DOClass* pClass = DOClassesTable::Find(GetClassID());
  if (pClass == nullptr) return false;
  // The class reads its datasets in one pass; each dataset's hooks see that pass as its initial refresh.
  const std::uint8_t ucNb = pClass->GetNbDataSets();
  // Kept alive over the shared read, so each dataset's end hook gets the operation its begin hook
  // had; dataset 1 is at position 0.
  std::vector<std::unique_ptr<RefreshOperation>> vOperations;
  for (std::uint8_t uc = 1; uc <= ucNb; ++uc) {
    vOperations.push_back(std::make_unique<RefreshOperation>(m_dohHandle, uc, true));
    GuardUserCallback("DataSet", "OperationBegin", true, [&] { pClass->DataSetOperationBegin(this, uc, *vOperations.back()); });
    vOperations.back()->Trace(OPERATION_BEGIN);
  }
  const bool bRead = pClass->ExtractAllDataSetsFromMessage(this, oMessage);
  for (std::uint8_t uc = 1; uc <= ucNb; ++uc) {
    const RefreshOperation& oOperation = *vOperations[uc - 1];
    // Runs even when the read failed, so each begin has its end; DataSetRefreshed is held back in
    // that case.
    GuardUserCallback("DataSet", "OperationEnd", true, [&] { pClass->DataSetOperationEnd(this, uc, oOperation); });
    oOperation.Trace(OPERATION_END);
    if (bRead) GuardUserCallback("DataSet", "DataSetRefreshed", true, [&] { pClass->DataSetRefreshed(this, uc); });
  }
  return bRead;
}

// The call for a station that is not the master: it passes index 0 instead of a dataset and
// ignores the class's answer, so true does not mean that a refresh will follow.
bool DuplicatedObject::NeedsRefresh() {
  if (IsADuplicationMaster()) {
    SystemError::SetLast(SYSTEMERROR_OBJDUP_INVALID_ON_MASTER);
    return false;
  }
  if (const DOClass* pClass = DOClassesTable::Find(GetClassID()))
    GuardUserCallback("DataSet", "NeedsRefresh", true, [&] { pClass->NeedsRefresh(this, 0); });
  return true;
}

// The call for a master, naming one dataset. An index outside 1 to the dataset count and a class
// that answers false end alike, in an invalid parameter error.
bool DuplicatedObject::NeedsRefresh(std::uint8_t ucDataSet) {
  if (!IsADuplicationMaster()) {
    SystemError::SetLast(SYSTEMERROR_OBJDUP_INVALID_ON_DUPLICA);
    return false;
  }
  const DOClass* pClass = DOClassesTable::Find(GetClassID());
  bool bNeeded = false;
  if (pClass != nullptr && ucDataSet >= 1 && ucDataSet <= pClass->GetNbDataSets())
    GuardUserCallback("DataSet", "NeedsRefresh", true, [&] { bNeeded = pClass->NeedsRefresh(this, ucDataSet); });
  if (!bNeeded) SystemError::SetLast(SYSTEMERROR_GEN_INVALID_PARAMETER);
  return bNeeded;
}

bool DuplicatedObject::DispatchMethodCall(std::uint32_t ulMethodID, Message& oMessage) {
  const DOClass* pClass = DOClassesTable::Find(GetClassID());
  return pClass != nullptr && pClass->DispatchMethodCall(this, ulMethodID, oMessage);
}
