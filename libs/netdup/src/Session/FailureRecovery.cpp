#include "Session/FailureRecovery.h"

#include <algorithm>
#include <vector>

#include "Cluster/Node.h"
#include "ObjDup/DOClassesTable.h"
#include "ObjDup/DuplicatedObjectStore.h"
#include "Session/Application.h"
#include "Session/ApplicationCtrlInterface.h"
#include "Utility/Trace.h"

namespace {

constexpr std::uint32_t TRACE_RECOVERY = 0x20;

}  // namespace

void FailureRecoveryMecanism::Associate(DuplicatedObjectStore* pStore, Node* pNode) {
  if (pStore == nullptr || pNode == nullptr || pNode->GetCluster() == nullptr) return;
  m_pStore = pStore;
  m_pNode = pNode;
  Cluster* pCluster = pNode->GetCluster();
  m_iLeavingCookie = pCluster->RegisterNodeLeavingCallback([this](PeerNode* p) { RecoverObjectsOf(p->GetID()); });
  m_iFailureCookie = pCluster->RegisterNodeFailureCallback([this](PeerNode* p) { RecoverObjectsOf(p->GetID()); });
}

void FailureRecoveryMecanism::Dissociate() {
  if (m_pNode == nullptr) return;
  Cluster* pCluster = m_pNode->GetCluster();
  pCluster->UnregisterNodeLeavingCallback(m_iLeavingCookie);
  pCluster->UnregisterNodeFailureCallback(m_iFailureCookie);
  m_pStore = nullptr;
  m_pNode = nullptr;
}

void FailureRecoveryMecanism::HandOverBeforeLeaving() {
  if (m_pStore == nullptr) return;
  ApplicationCtrlInterface* pInterface = ApplicationCtrlInterface::GetInstance();
  // A terminating session hands nothing over: everything goes with the station.
  if (pInterface != nullptr && pInterface->GetSystemState() == ApplicationCtrlInterface::TERMINATING) return;
  if (m_pStore->GetNbPeers() == 0) return;
  std::vector<DOHandle> vHandOver;
  m_pStore->ForEachDO([&](DuplicatedObject* pDO) {
    const DOClass* pClass = pDO->GetClass();
    if (pDO->IsADuplicationMaster() && pClass != nullptr && pClass->ApproveFaultRecovery(pDO))
      vHandOver.push_back(pDO->GetHandle());
  });
  for (DOHandle dohDO : vHandOver) {
    // The store's own reference goes, without a deletion notice to the duplicas.
    if (m_pStore->FindAndRef(dohDO) == nullptr) continue;
    m_pStore->Release(dohDO);
    m_pStore->Release(dohDO);
  }
}

std::uint32_t FailureRecoveryMecanism::RecoverObjectsOf(std::uint32_t ulGoneStation) {
  DuplicatedObjectStore* pStore = m_pStore;
  if (pStore == nullptr || m_pNode == nullptr) return 0;
  // The taker is the lowest station still there; every survivor finds the same one.
  std::uint32_t ulTaker = m_pNode->GetID();
  m_pNode->GetCluster()->ForEachPeerNode([&](PeerNode* p) {
    if (p->GetID() != ulGoneStation && p->GetID() != NODE_ID_UNDEFINED) ulTaker = std::min(ulTaker, p->GetID());
  });
  std::vector<DOHandle> vOrphans;
  pStore->ForEachDO([&](DuplicatedObject* pDO) {
    if (pDO->GetMasterStation() == ulGoneStation) vOrphans.push_back(pDO->GetHandle());
  });
  std::uint32_t ulTaken = 0;
  for (DOHandle dohDO : vOrphans) {
    DuplicatedObject* pDO = pStore->FindAndRef(dohDO);
    if (pDO == nullptr) continue;
    const DOClass* pClass = pDO->GetClass();
    if (pClass != nullptr && pClass->ApproveFaultRecovery(pDO)) {
      pDO->SetMasterStation(ulTaker);
      Trace::GetInstance()->Output(TRACE_RECOVERY, "Object %x of station %u recovered by station %u", dohDO.GetValue(),
                                   ulGoneStation, ulTaker);
      ++ulTaken;
      pStore->Release(dohDO);
    } else {
      // A refusing object goes with its station: each survivor drops its copy.
      pStore->Release(dohDO);
      pStore->Release(dohDO);
    }
  }
  return ulTaken;
}
