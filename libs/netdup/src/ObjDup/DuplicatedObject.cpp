#include "ObjDup/DuplicatedObject.h"

#include "ObjDup/DOClassesTable.h"
#include "Utility/Counter.h"
#include "Utility/Message.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"

std::atomic<std::uint32_t> DuplicatedObject::s_ulLocalStationID{0};

DOHandle DuplicatedObject::GetHandle() const {
  if (m_dohHandle.GetObjectID() == 0) {
    SystemError::SetLast(SYSTEMERROR_GEN_INVALID_OPERATION);
    return INVALID_DOHANDLE;
  }
  return m_dohHandle;
}

const DOClass* DuplicatedObject::GetClass() const { return DOClassesTable::Get(GetClassID()); }

bool DuplicatedObject::IsADuplicationMaster() const {
  const std::uint32_t ulMaster = m_ulMasterStation;
  if (ulMaster == 0) return false;
  const std::uint32_t ulLocal = s_ulLocalStationID;
  return ulLocal == 0 || ulMaster == ulLocal;
}

bool DuplicatedObject::IsADuplica() const {
  const std::uint32_t ulMaster = m_ulMasterStation;
  if (ulMaster == 0) return false;
  const std::uint32_t ulLocal = s_ulLocalStationID;
  return ulLocal != 0 && ulMaster != ulLocal;
}

bool DuplicatedObject::ProcessUpdateMessage(Message& oMessage, Counter* pUpdateCounter) {
  const DOClass* pClass = DOClassesTable::Find(GetClassID());
  bool bAllApplied = pClass != nullptr;
  std::uint8_t ucIndex = 0;
  while (pClass != nullptr) {
    if (!oMessage.ExtractUChar(ucIndex)) return false;
    if (ucIndex == 0) return bAllApplied;
    const bool bApplied = pClass->ExtractDataSet(this, oMessage, ucIndex);
    if (pUpdateCounter != nullptr) pUpdateCounter->Increment();
    if (!bApplied) {
      Trace::GetInstance()->Output(1, "Received an update message for an invalid DataSet (%u)", ucIndex);
      SYSTEMCHECK_TEXT(false, "false");
      bAllApplied = false;
    }
  }
  return false;
}

bool DuplicatedObject::DispatchMethodCall(std::uint32_t ulMethodID, Message& oMessage) {
  const DOClass* pClass = DOClassesTable::Find(GetClassID());
  return pClass != nullptr && pClass->DispatchMethodCall(this, ulMethodID, oMessage);
}
