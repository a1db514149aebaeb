#include "Session/FailureRecovery.h"

#include <vector>

#include "Cluster/Node.h"
#include "ObjDup/DOClassesTable.h"
#include "ObjDup/DuplicatedObject.h"
#include "ObjDup/DuplicatedObjectStore.h"
#include "ObjDup/Migration.h"
#include "ObjDup/ObjDupProtocol.h"
#include "ObjDup/Operation.h"
#include "ObjDup/WKHandle.h"
#include "Utility/ExceptionGuard.h"
#include "Utility/Message.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

namespace {


// A well-known object always outlives its master; the class decides for the others, and each question
// counts as a fault.
bool ApproveRecovery(DuplicatedObject* pDO, Counter& cFaults) {
  bool bApproved = WKHandle::IsWellKnown(pDO->GetHandleRef());
  const DOClass* pClass = pDO->GetClass();
  if (!bApproved && pClass != nullptr) {
    cFaults.Increment();
    GuardUserCallback("DuplicatedObject", "ApproveFaultRecovery", true, [&] { bApproved = pClass->ApproveFaultRecovery(pDO); });
  }
  Trace::GetInstance()->Output(TRACE_FAULTS, "The call to ApproveFaultRecovery for <%u,%u> returned %d",
                               pDO->GetClassID(), pDO->GetHandleRef().GetObjectID(), int(bApproved));
  return bApproved;
}

}  // namespace

void FailureRecoveryMecanism::Associate(DuplicatedObjectStore* pStore, Node* pNode) {
  if (pStore == nullptr || pNode == nullptr || pNode->GetCluster() == nullptr) return;
  m_pStore = pStore;
  m_pNode = pNode;
  Cluster* pCluster = pNode->GetCluster();
  // Only a failed station's objects are recovered: one that leaves in order deleted or handed over its own,
  // and its news is applied before its departure (the store drains its link first).
  m_iFailureCookie = pCluster->RegisterNodeFailureCallback([this](PeerNode* p) { RecoverObjectsOf(p->GetID()); });
}

void FailureRecoveryMecanism::Dissociate() {
  if (m_pNode == nullptr) return;
  Cluster* pCluster = m_pNode->GetCluster();
  pCluster->UnregisterNodeFailureCallback(m_iFailureCookie);
  m_pStore = nullptr;
  m_pNode = nullptr;
}

std::uint32_t FailureRecoveryMecanism::RecoverObjectsOf(std::uint32_t ulGoneStation) {
  DuplicatedObjectStore* pStore = m_pStore;
  if (pStore == nullptr || m_pNode == nullptr) return 0;
  std::vector<DOHandle> vOrphans;
  pStore->ForEachDO([&](DuplicatedObject* pDO) {
    if (pDO->GetMasterStation() == ulGoneStation) vOrphans.push_back(pDO->GetHandleRef());
  });
  // The election of a new primary, when the gone station was it, ran before this cleanup.
  if (m_pNode->GetRole() != CLUSTER_ROLE_PRIMARY) return RecoverAsSecondary(ulGoneStation, vOrphans);
  const std::uint32_t ulTaken = RecoverAsPrimary(ulGoneStation, vOrphans);
  // The gone station's own object was marked as it left the session's group: it goes everywhere now.
  pStore->DeleteMarkedDOs([](DuplicatedObject* pDO) { return pDO->IsCoreDO(); });
  return ulTaken;
}

std::uint32_t FailureRecoveryMecanism::RecoverAsPrimary(std::uint32_t ulGoneStation, const std::vector<DOHandle>& vOrphans) {
  const std::uint32_t ulLocal = m_pStore->GetStationID();
  std::uint32_t ulTaken = 0;
  for (DOHandle dohDO : vOrphans) {
    DuplicatedObject* pDO = m_pStore->FindAndRef(dohDO);
    if (!SYSTEMCHECK(pDO != nullptr || SystemError::GetLast() == SYSTEMERROR_GEN_ITEM_NOT_FOUND, "pDO!=NULL") ||
        pDO == nullptr)
      continue;
    bool bTakenOver = false;
    {
      DOOperation oRecovery(OPERATION_FAULT_RECOVERY, dohDO);
      oRecovery.Attach(pDO);
      Trace::GetInstance()->Output(TRACE_FAULTS, "DO <%u,%u> was managed by %u", dohDO.GetClassID(), dohDO.GetObjectID(),
                                   ulGoneStation);
      // A master change that arrived meanwhile settled it already.
      if (pDO->GetMasterStation() == ulGoneStation) {
        if (ApproveRecovery(pDO, m_pStore->GetProtocol().GetFaultsCounter())) {
          bTakenOver = Migration::RecoverMaster(*m_pStore, pDO, ulGoneStation, ulLocal);
        } else {
          m_pStore->SendToDuplicas(pDO, *ObjDupProtocol::CreateDeleteMessage(dohDO));
          Trace::GetInstance()->Output(TRACE_FAULTS, "%s=%u", "(unsigned long) pDO->GetHandle()", dohDO.GetValue());
          // The store's own reference goes with the object.
          m_pStore->ReleaseStoreReference(dohDO);
        }
      }
    }
    if (bTakenOver) ++ulTaken;
    m_pStore->Release(dohDO);
  }
  return ulTaken;
}

std::uint32_t FailureRecoveryMecanism::RecoverAsSecondary(std::uint32_t ulGoneStation, const std::vector<DOHandle>& vOrphans) {
  const std::uint32_t ulPrimary = m_pNode->GetCluster()->GetPrimaryID();
  std::uint32_t ulRecorded = 0;
  for (DOHandle dohDO : vOrphans) {
    DuplicatedObject* pDO = m_pStore->FindAndRef(dohDO);
    if (pDO == nullptr) continue;
    // The primary keeps it or deletes it everywhere; until then it is the primary's here.
    if (pDO->GetMasterStation() == ulGoneStation && Migration::RecoverMaster(*m_pStore, pDO, ulGoneStation, ulPrimary))
      ++ulRecorded;
    m_pStore->Release(dohDO);
  }
  return ulRecorded;
}
