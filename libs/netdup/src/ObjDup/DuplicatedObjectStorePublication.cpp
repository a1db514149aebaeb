// Publication and discovery: new objects, their publication to the peers, discovery messages both ways
// and the control interfaces that hear of new duplicas.
#include "ObjDup/DuplicatedObjectStore.h"

#include "Cluster/Cluster.h"
#include "Cluster/Node.h"
#include "ObjDup/DOClassesTable.h"
#include "ObjDup/DOCtrlInterface.h"
#include "ObjDup/DOFactory.h"
#include "ObjDup/DiscoveryMecanism.h"
#include "ObjDup/DuplicatedObject.h"
#include "ObjDup/Operation.h"
#include "ObjDup/WKHandle.h"
#include "Utility/ExceptionGuard.h"
#include "Utility/Message.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

namespace {

// Placeholder master of an object made outside a session: the station class with object ID 0.
constexpr std::uint32_t PLACEHOLDER_MASTER = 0x00800000;

}  // namespace

DuplicatedObject* DuplicatedObjectStore::CreateDO(std::uint32_t ulClassID) {
  DuplicatedObject* pDO = DOFactory::CreateNew(ulClassID);
  if (pDO == nullptr) return nullptr;
  SYSTEMCHECK(pDO->GetClassID() == ulClassID, "pDO->GetClassID()==idDOClass");
  if (InSession()) {
    pDO->GetHandleRef().SetObjectID(AssignID(ulClassID));
    pDO->SetMasterStation(GetStationID());
  } else {
    pDO->SetMasterStation(PLACEHOLDER_MASTER);
  }
  return pDO;
}

bool DuplicatedObjectStore::RegisterDO(DuplicatedObject* pDO, bool bHold) {
  const DOClass* pClass = DOClassesTable::Find(pDO->GetClassID());
  if (pClass == nullptr) return false;
  GuardUserCallback("DuplicatedObject", "InitDO", true, [&] { pClass->InitDO(pDO); });
  const DOHandle dohDO = pDO->GetHandle();
  if (!SYSTEMCHECK(dohDO != INVALID_DOHANDLE, "hDO!=INVALID_DOHANDLE")) return false;
  // The node's own ID, not the one the last session left: a joiner has it from the join's acceptance on,
  // and a station that left one session and creates the next has none until its node starts.
  const bool bMaster = pDO->IsADuplicationMasterOn(GetStationID());
  {
    ScopedCS lock(m_csDOs);
    if (!m_mapDOs.emplace(dohDO.GetValue(), Entry{pDO}).second) {
      SystemError::SetLast(SYSTEMERROR_GEN_DUPLICATED_KEY);
      return false;
    }
    // The role is there from the first moment: a peer's arrival that walks the masters finds it.
    m_pAllDOs->Insert(dohDO.GetValue(), pDO);
    m_oDOSBP.GetSelectionByProperty(PROPERTY_ROLE)->AddProperty(pDO, bMaster ? ROLE_MASTER : ROLE_DUPLICA);
    pDO->AddRef();
    SYSTEMCHECK(pDO->GetRefCount() == 1, "pDO->GetRefCount()==1");
    if (bHold) pDO->AddRef();
  }
  if (m_pNode != nullptr && !WKHandle::IsWellKnown(dohDO))
    m_pNode->GetCluster()->GetDispatcher().GetIDGeneration().ExcludeID(OBJECTID_CATEGORY, dohDO.GetObjectID());
  if (bMaster)
    if (DiscoveryMecanism* pDiscovery = m_pDiscovery) pDiscovery->DORegistered(pDO);
  return true;
}

bool DuplicatedObjectStore::PublishDO(DuplicatedObject* pDO) {
  if (pDO == nullptr || pDO->GetRefCount() != 0) {
    SystemError::SetLast(SYSTEMERROR_OBJDUP_ALREADY_PUBLISHED);
    return false;
  }
  DOHandle& dohDO = pDO->GetHandleRef();
  if (!WKHandle::IsWellKnown(dohDO) && !InSession()) {
    SystemError::SetLast(SYSTEMERROR_DC_NOT_INITIALIZED);
    return false;
  }
  if (pDO->GetMasterStation() == 0) {
    SystemError::SetLast(SYSTEMERROR_OBJDUP_INVALID_CONSTRUCTION);
    return false;
  }
  if (dohDO.GetObjectID() == 0) {
    const std::uint32_t ulObjectID = AssignID(dohDO.GetClassID());
    if (ulObjectID == 0) return false;
    dohDO.SetObjectID(ulObjectID);
    pDO->SetMasterStation(GetStationID());
  }
  if (Contains(dohDO)) {
    SystemError::SetLast(SYSTEMERROR_OBJDUP_ALREADY_PUBLISHED);
    return false;
  }
  DOOperation oOperation(OPERATION_ADD_TO_STORE, dohDO, 1);
  oOperation.Attach(pDO);
  return RegisterDO(pDO);
}

void DuplicatedObjectStore::SendDiscovery(DuplicatedObject* pDO, std::uint32_t ulStation) {
  const DOHandle dohDO = pDO->GetHandle();
  Trace::GetInstance()->Output(TRACE_OBJDUP, "Object <%u,%u> has been discovered", dohDO.GetClassID(), dohDO.GetObjectID());
  if (!SYSTEMCHECK(dohDO != INVALID_DOHANDLE, "ulID!=INVALID_DOHANDLE")) return;
  auto pMessage = ObjDupProtocol::CreateDiscoveryMessage(dohDO, GetStationID());
  if (const DOClass* pClass = DOClassesTable::Find(dohDO.GetClassID())) pClass->AddAllDataSetsToMessage(pDO, *pMessage);
  SendToPeer(*pMessage, ulStation);
}

void DuplicatedObjectStore::SetDiscoveryMecanism(DiscoveryMecanism* pDiscovery) {
  DiscoveryMecanism* pOld = m_pDiscovery.exchange(pDiscovery);
  // Another mechanism replaces the store's own, which stops listening for arrivals.
  if (m_pOwnDiscovery != nullptr && pOld == m_pOwnDiscovery.get() && pDiscovery != pOld) m_pOwnDiscovery->Dissociate();
}

void DuplicatedObjectStore::ForgetDiscoveryMecanism(DiscoveryMecanism* pDiscovery) {
  m_pDiscovery.compare_exchange_strong(pDiscovery, nullptr);
}

void DuplicatedObjectStore::SetDOCtrlInterface(DOCtrlInterface* pInterface) {
  std::atomic<DOCtrlInterface*>& pSlot = pInterface->IsCore() ? m_pCoreInterface : m_pUserInterface;
  DOCtrlInterface* pNone = nullptr;
  SYSTEMCHECK(pSlot.compare_exchange_strong(pNone, pInterface),
                   pInterface->IsCore() ? "!m_poAssociatedCoreDOCtrlInterface" : "!m_poAssociatedUserDOCtrlInterface");
}

void DuplicatedObjectStore::ForgetDOCtrlInterface(DOCtrlInterface* pInterface) {
  DOCtrlInterface* pExpected = pInterface;
  m_pUserInterface.compare_exchange_strong(pExpected, nullptr);
  pExpected = pInterface;
  m_pCoreInterface.compare_exchange_strong(pExpected, nullptr);
}

void DuplicatedObjectStore::SignalDiscovery(DuplicatedObject* pDO) {
  const DOHandle dohDO = pDO->GetHandleRef();
  if (dohDO.IsCoreDO()) {
    if (DOCtrlInterface* pCore = m_pCoreInterface) pCore->DiscoveryEvent(dohDO);
    return;
  }
  if (DOCtrlInterface* pUser = m_pUserInterface)
    GuardUserCallback("UserDOCtrlInterface", "DiscoveryEvent", true, [&] { pUser->DiscoveryEvent(dohDO); });
}

void DuplicatedObjectStore::OnDiscovery(DOHandle dohDO, std::uint32_t ulMaster, Message& oMessage) {
  if (Contains(dohDO)) return;
  const DOClass* pClass = DOClassesTable::Find(dohDO.GetClassID());
  if (pClass == nullptr || dohDO.GetObjectID() == 0 || ulMaster == 0 || ulMaster == GetStationID()) {
    Trace::GetInstance()->Output(TRACE_ERRORS, "Refused the discovery of <%u,%u> from %u", dohDO.GetClassID(), dohDO.GetObjectID(), ulMaster);
    m_oProtocol.GetRefusedCounter().Increment();
    return;
  }
  DuplicatedObject* pDO = DOFactory::CreateDuplica(dohDO, ulMaster);
  if (pDO == nullptr) return;
  bool bRegistered = false;
  {
    DOOperation oOperation(OPERATION_ADD_TO_STORE, dohDO, 0);
    oOperation.Attach(pDO);
    // A duplica whose datasets do not read whole is not made: its fields would be half the master's.
    // Once registered it is held here too: a deletion or a recovery on another thread cannot free it
    // under its discovery event and the end of its operation.
    bRegistered = pDO->ExtractAllDataSetsFromMessage(oMessage) && RegisterDO(pDO, true);
    if (bRegistered) {
      m_oProtocol.GetDiscoveryCounter().Increment();
      SignalDiscovery(pDO);
    }
  }
  if (bRegistered) {
    Release(dohDO);
  } else {
    m_oProtocol.GetRefusedCounter().Increment();
    DOFactory::Delete(pDO);
  }
}
