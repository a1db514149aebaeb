// Deletion and migration: marking and completing deletions, handing masters to other stations, and the
// store's leave.
#include "ObjDup/DuplicatedObjectStore.h"

#include <chrono>
#include <thread>

#include "Cluster/Cluster.h"
#include "Cluster/Node.h"
#include "ObjDup/DuplicatedObject.h"
#include "ObjDup/Migration.h"
#include "ObjDup/SelectionFilter.h"
#include "Utility/ExceptionGuard.h"
#include "Utility/Message.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

bool DuplicatedObjectStore::Delete(DuplicatedObject* pDO, bool bNotifyDuplicas) {
  if (pDO->IsADuplica()) {
    SystemError::SetLast(SYSTEMERROR_OBJDUP_INVALID_ON_DUPLICA);
    return false;
  }
  ScopedCS lock(m_csDOs);
  const auto it = m_mapDOs.find(pDO->GetHandleRef().GetValue());
  SelectionByProperty* pMarks = m_oDOSBP.GetSelectionByProperty(PROPERTY_DELETION);
  if (pDO->GetHandleRef().GetObjectID() == 0 || it == m_mapDOs.end() || pMarks->HasProperty(pDO->GetHandleRef())) {
    SystemError::SetLast(SYSTEMERROR_OBJDUP_INVALID_PROPERTY_TRANSITION);
    return false;
  }
  return pMarks->AddProperty(pDO, bNotifyDuplicas ? DELETE_EVERYWHERE : DELETE_LOCALLY);
}

void DuplicatedObjectStore::DeleteMarkedDOs(const std::function<bool(DuplicatedObject*)>& fFilter) {
  for (const std::uint32_t ulMark : {std::uint32_t(DELETE_EVERYWHERE), std::uint32_t(DELETE_LOCALLY)})
    for (DOHandle dohDO : m_oDOSBP.GetSelectionByProperty(PROPERTY_DELETION)->GetHandles(ulMark)) {
      DuplicatedObject* pDO = nullptr;
      {
        // Only one caller completes a deletion: it takes the object out of every selection first.
        ScopedCS lock(m_csDOs);
        const auto it = m_mapDOs.find(dohDO.GetValue());
        if (it == m_mapDOs.end() || m_oDOSBP.GetSelectionByProperty(PROPERTY_DELETION)->GetProperty(dohDO) != ulMark)
          continue;
        if (fFilter && !fFilter(it->second.pDO)) continue;
        m_oSelections.RemoveFromSelections(it->first);
        pDO = it->second.pDO;
        pDO->AddRef();
      }
      if (ulMark == DELETE_EVERYWHERE) SendToDuplicas(pDO, *ObjDupProtocol::CreateDeleteMessage(dohDO));
      Release(dohDO);
      Release(dohDO);
    }
}

std::uint32_t DuplicatedObjectStore::AttemptEmigrationOnDuplicationMasters(std::uint32_t ulReason, std::uint32_t ulMaxCount,
                                                                           std::uint32_t ulDestination,
                                                                           const SelectionFilter* pFilter) {
  Trace::GetInstance()->Output(TRACE_MIGRATION, "AttemptingEmigrationOnDuplicationMasters(%u,%u,%x)", ulReason, ulMaxCount,
                               ulDestination);
  std::uint32_t ulEmigrated = 0;
  // The candidates are taken first: an emigration must not run under the store's lock.
  for (DOHandle dohDO : m_oDOSBP.GetSelectionByProperty(PROPERTY_ROLE)->GetHandles(ROLE_MASTER, pFilter)) {
    if (ulEmigrated >= ulMaxCount) break;
    DuplicatedObject* pDO = FindAndRef(dohDO);
    // A master that went meanwhile is no candidate any more.
    if (pDO == nullptr) continue;
    if ((pFilter == nullptr || pFilter->AcceptDO(pDO)) && Migration::Emigrate(*this, pDO, ulDestination, ulReason)) ++ulEmigrated;
    Release(dohDO);
  }
  return ulEmigrated;
}

bool DuplicatedObjectStore::RequestEmigration(DuplicatedObject* pDO, std::uint32_t ulStation) {
  return Migration::Emigrate(*this, pDO, ulStation, Migration::APPROVED | Migration::REASON_REQUEST);
}

bool DuplicatedObjectStore::MigrateAndWait(DuplicatedObject* pDO, std::uint32_t ulStation, std::uint32_t ulLimitMs) {
  if (!RequestEmigration(pDO, ulStation)) return false;
  constexpr std::uint32_t STEP_MS = 100;
  for (std::uint32_t ulWaited = 0;; ulWaited += STEP_MS) {
    if (pDO->IsADuplica()) return true;
    if (ulWaited >= ulLimitMs) {
      Trace::GetInstance()->Output(TRACE_ERRORS, "Gave up waiting %u ms for <%u,%u> to emigrate to %u", ulWaited,
                                   pDO->GetClassID(), pDO->GetHandleRef().GetObjectID(), ulStation);
      SystemError::SetLast(SYSTEMERROR_GEN_TIMEOUT);
      return false;
    }
    {
      ScopedCS lock(m_csPeers);
      if (m_mapPeers.count(ulStation) == 0) {
        SystemError::SetLast(SYSTEMERROR_OBJDUP_CANNOT_EMIGRATE);
        return false;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(STEP_MS));
  }
}

void DuplicatedObjectStore::PrepareToLeave() {
  m_bLeaving = true;
  // A handler still running holds references on the objects it uses, and the store stays: the leave may
  // go on without it. The store's owner waits for it again before the destruction, and keeps the store
  // when it still runs.
  m_oProtocol.WaitForDispatchEnd(m_ulDispatchWaitLimitMs);
}

bool DuplicatedObjectStore::Leave(const SelectionFilter* pFilter) {
  // Process-wide, not for this thread alone: while the store clears itself the middleware's other threads
  // (dispatch, fault processing) may still run the program's callbacks on objects that are going, and an
  // exception there must neither end the process nor stop the leave. They stay off until the middleware
  // is started again, so a later session of the same program still hears of its exceptions.
  DisableExceptionTracing();
  DisableExceptionPropagation();
  bool bResult = true;
  // An exception out of the clearing ends it, and the leave counts as done.
  GuardUserCallback("Clearing the Store", "bug241 special handler", false, [&] { bResult = LeaveSelected(pFilter); });
  return bResult;
}

bool DuplicatedObjectStore::LeaveSelected(const SelectionFilter* pFilter) {
  SYSTEMCHECK(m_bLeaving, "m_bLeaving");
  DeleteMarkedDOs();
  const DOHandle dohSession = m_dohSession.load();
  Cluster* pCluster = m_pNode != nullptr ? m_pNode->GetCluster() : nullptr;
  // A terminating session hands nothing over: everything goes with the station.
  const bool bHandOver = dohSession != INVALID_DOHANDLE && Contains(dohSession) &&
                         (pCluster == nullptr || pCluster->GetState() != Cluster::STATE_TERMINATING);
  for (DOHandle dohDO : m_oDOSBP.GetSelectionByProperty(PROPERTY_ROLE)->GetHandles(ROLE_MASTER, pFilter)) {
    DuplicatedObject* pDO = FindAndRef(dohDO);
    if (!SYSTEMCHECK(pDO != nullptr, "pDO!=NULL")) continue;
    bool bNotifyDuplicas = true;
    if (bHandOver && Migration::ApproveEmigration(pDO, Migration::REASON_LEAVE)) {
      std::uint32_t ulSelectedCountry = Migration::MIGRATE_TO_ANY_LOCATION;
      // It stays master here until it is forgotten: the new master's news finds nothing to demote.
      if (Migration::Emigrate(*this, pDO, Migration::MIGRATE_TO_ANY_LOCATION, Migration::REASON_LEAVE | Migration::APPROVED,
                              &ulSelectedCountry)) {
        SYSTEMCHECK(ulSelectedCountry != Migration::MIGRATE_TO_ANY_LOCATION,
                    "ulSelectedCountry!=MIGRATE_TO_ANY_LOCATION");
        bNotifyDuplicas = false;
      } else {
        SYSTEMCHECK(SystemError::GetLast() == SYSTEMERROR_OBJDUP_CANNOT_EMIGRATE,
                    "SystemError::GetLast()==SYSTEMERROR_OBJDUP_CANNOT_EMIGRATE");
      }
    }
    const bool bMarked = Delete(pDO, bNotifyDuplicas);
    Release(dohDO);
    if (!bMarked) return false;
  }
  DeleteMarkedDOs();
  WaitUntilPeersSent();
  for (DOHandle dohDO : m_oDOSBP.GetSelectionByProperty(PROPERTY_ROLE)->GetHandles(ROLE_DUPLICA, pFilter))
    if (!ReleaseStoreReference(dohDO)) return false;
  return true;
}

bool DuplicatedObjectStore::ReleaseStoreReference(DOHandle dohDO) {
  {
    ScopedCS lock(m_csDOs);
    const auto it = m_mapDOs.find(dohDO.GetValue());
    if (it == m_mapDOs.end() || !m_oDOSBP.GetSelectionByProperty(PROPERTY_ROLE)->HasProperty(dohDO)) {
      SystemError::SetLast(SYSTEMERROR_GEN_ITEM_NOT_FOUND);
      return false;
    }
    // Out of every selection: nobody else takes the store's reference back.
    m_oSelections.RemoveFromSelections(it->first);
  }
  return Release(dohDO);
}

void DuplicatedObjectStore::OnDelete(DOHandle dohDO) {
  DuplicatedObject* pDO = FindAndRef(dohDO);
  if (pDO == nullptr) return;
  // Only a duplica is removed by a peer; a master here is not that peer's to delete.
  const bool bDuplica = pDO->IsADuplica();
  Release(dohDO);
  if (bDuplica) ReleaseStoreReference(dohDO);
}

void DuplicatedObjectStore::OnImmigrationRequest(DOHandle dohDO, std::uint32_t ulOldMaster) {
  if (m_bLeaving) return;
  DuplicatedObject* pDO = FindAndRef(dohDO);
  if (!SYSTEMCHECK(pDO != nullptr, "(*ppDO)!=NULL")) return;
  if (s_ulDispatchSender == 0 || Migration::MaySendImmigrationRequest(pDO, s_ulDispatchSender, ulOldMaster))
    Migration::HandleImmigrationRequest(*this, pDO, ulOldMaster);
  else
    m_oProtocol.GetRefusedCounter().Increment();
  Release(dohDO);
}

void DuplicatedObjectStore::OnMasterChange(DOHandle dohDO, std::uint32_t ulOldMaster, std::uint32_t ulNewMaster) {
  DuplicatedObject* pDO = FindAndRef(dohDO);
  if (pDO == nullptr) return;
  if (s_ulDispatchSender == 0 || Migration::MaySendMasterChange(*this, pDO, s_ulDispatchSender, ulOldMaster, ulNewMaster)) {
    Migration::HandleMasterChange(*this, pDO, ulOldMaster, ulNewMaster);
  } else {
    m_oProtocol.GetRefusedCounter().Increment();
    // A third station cannot tell a false claim from a true one: the master it was about restates
    // itself, in the form those stations accept from it.
    if (pDO->GetMasterStation() == GetStationID()) Migration::AnnounceMasterChange(*this, pDO, ulNewMaster, GetStationID());
  }
  Release(dohDO);
}
