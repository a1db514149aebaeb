// The store itself: its one instance, its node and session, the object IDs, and its objects by handle
// with their references.
#include "ObjDup/DuplicatedObjectStore.h"

#include <vector>

#include "Cluster/Cluster.h"
#include "Cluster/Node.h"
#include "Cluster/PeerNode.h"
#include "ObjDup/DOCtrlInterface.h"
#include "ObjDup/DOFactory.h"
#include "ObjDup/DiscoveryMecanism.h"
#include "ObjDup/DuplicatedObject.h"
#include "ObjDup/DuplicationSpaceTable.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

namespace {

// Holds the one store of the process. The constructor puts itself here and the destructor takes
// itself out, so GetInstance returns null before the first and after the second.
std::atomic<DuplicatedObjectStore*> s_pdosUniqueDOSContext{nullptr};

}  // namespace

DuplicatedObjectStore* DuplicatedObjectStore::GetInstance() { return s_pdosUniqueDOSContext; }

DuplicatedObjectStore::DuplicatedObjectStore()
    : m_pAllDOs(std::make_unique<PtrSelection<DuplicatedObject>>(m_oSelections)) {
  DuplicatedObjectStore* pNone = nullptr;
  // The exchange succeeds only while no store is registered: a second one leaves the first in
  // place, and pNone then holds the first one's address.
  SYSTEMCHECK(s_pdosUniqueDOSContext.compare_exchange_strong(pNone, this), "s_pdosUniqueDOSContext==NULL");
  DuplicationSpaceTable* pTable = DuplicationSpaceTable::GetInstance();
  // Space 0 falls back to the store's own peer space only when nothing was registered for it
  // before. The destructor compares the pointer for the same reason, so a foreign space stays
  // registered.
  if (pTable->Find(0) == nullptr) pTable->Register(0, &m_oPeerSpace);
}

DuplicatedObjectStore::~DuplicatedObjectStore() {
  // Set before any waiting below: the polls in RemovePeerDOS and HandleMessage end on this flag,
  // and AddPeerDOS takes no new peer once it is set.
  m_bLeaving = true;
  DuplicatedObjectStore* pThis = this;
  // Clears the pointer only if it names this store. The result is kept for the end, where only the
  // registered store may reset the process's station ID.
  const bool bUnique = s_pdosUniqueDOSContext.compare_exchange_strong(pThis, nullptr);
  DuplicationSpaceTable* pTable = DuplicationSpaceTable::GetInstance();
  if (pTable->Find(0) == &m_oPeerSpace) pTable->Unregister(0);
  if (m_pOwnDiscovery != nullptr && m_pOwnDiscovery->GetStore() != nullptr) m_pOwnDiscovery->Dissociate();
  if (m_pNode != nullptr && m_pNode->GetCluster() != nullptr) {
    Cluster* pCluster = m_pNode->GetCluster();
    // Both callbacks capture this store, so they have to be gone before its peers and objects are
    // taken down.
    pCluster->UnregisterNodeLeavingCallback(m_iLeavingCookie);
    pCluster->UnregisterNodeFailureCallback(m_iFailureCookie);
  }
  // Deleting the update channel joins its dispatch thread: an owner that cannot keep the store alive past
  // a late handler waits for it here without end (the facade waits within a limit first).
  m_oProtocol.WaitForDispatchEnd();
  if (DOCtrlInterface* pUser = m_pUserInterface) pUser->ForgetDOS();
  if (DOCtrlInterface* pCore = m_pCoreInterface) pCore->ForgetDOS();
  // The node references are gathered under the peers' lock but given back after it, because
  // ReleasePeerNode belongs to the cluster, whose lock is never taken under that one.
  std::vector<PeerNode*> vHeld;
  {
    ScopedCS lock(m_csPeers);
    for (auto& [ulStation, pPeer] : m_mapPeers) {
      // The callback's context is the bare node pointer, so it goes before the connection is
      // closed and before the node's reference is given back.
      pPeer->pConnection->UnregisterFaultCallback();
      m_pChannel->CloseConnection(pPeer->pConnection);
      vHeld.push_back(pPeer->pPeerNode);
    }
    m_mapPeers.clear();
  }
  if (Cluster* pCluster = m_pNode != nullptr ? m_pNode->GetCluster() : nullptr)
    for (PeerNode* pHeld : vHeld) pCluster->ReleasePeerNode(pHeld);
  // A channel exists only if OpenUpdateChannel found a node, so m_pNode needs no test of its own.
  // Neither store lock is held here: the deletion joins the dispatch thread, whose handlers take
  // both.
  if (m_pChannel != nullptr) m_pNode->GetNetwork()->DeleteChannel(m_pChannel);
  ScopedCS lock(m_csDOs);
  for (auto& [ulHandle, entry] : m_mapDOs) {
    // Objects are destroyed whatever their reference count, so no pointer from FindAndRef may
    // outlive the store. Each leaves the selections while it still exists.
    m_oSelections.RemoveFromSelections(ulHandle);
    DestroyDO(entry.pDO);
  }
  m_mapDOs.clear();
  // The station has left its session: it is in none until its next one starts.
  if (bUnique) DuplicatedObject::SetLocalStationID(0);
}

bool DuplicatedObjectStore::SetNode(Node* pNode) {
  // A node can be set once only, and it must already belong to a cluster, which the lines below
  // use without a further test.
  if (!SYSTEMCHECK(m_pNode == nullptr && pNode != nullptr && pNode->GetCluster() != nullptr,
                   "m_pNode==NULL && pNode!=NULL && pNode->GetCluster()!=NULL"))
    return false;
  m_pNode = pNode;
  Cluster* pCluster = pNode->GetCluster();
  // Bounds the pool to what the object ID bits of a handle can carry. It has to precede the first
  // AssignID.
  pCluster->GetDispatcher().GetIDGeneration().SetPoolRange(OBJECTID_CATEGORY, FIRST_OBJECT_ID, DOHandle::OBJECTID_MASK);
  // A peer that leaves in order drains what it sent; a failed one goes at once.
  m_iLeavingCookie = pCluster->RegisterNodeLeavingCallback([this](PeerNode* pPeer) { RemovePeerDOS(pPeer->GetID(), true); });
  m_iFailureCookie = pCluster->RegisterNodeFailureCallback([this](PeerNode* pPeer) { RemovePeerDOS(pPeer->GetID(), false); });
  // A discovery that is already in place is kept; otherwise the store creates and owns a
  // full-graph one.
  if (m_pDiscovery == nullptr) {
    m_pOwnDiscovery = std::make_unique<FullGraphDiscoveryMecanism>();
    m_pOwnDiscovery->Associate(this);
  }
  return true;
}

bool DuplicatedObjectStore::OpenUpdateChannel() {
  if (m_pChannel != nullptr) return true;
  if (!SYSTEMCHECK(m_pNode != nullptr, "m_pNode!=NULL")) return false;
  Channel* pChannel = m_pNode->GetNetwork()->CreateChannel(UPDATE_CHANNEL_NUMBER, this);
  if (pChannel == nullptr) return false;
  Trace::GetInstance()->Output(TRACE_CREATION, "Created the reliable update channel.  Ready to listen");
  if (!pChannel->Listen(0)) {
    m_pNode->GetNetwork()->DeleteChannel(pChannel);
    return false;
  }
  // Published only once the channel listens. After a failure the member stays null, so AddPeerDOS
  // keeps refusing peers and a later call can try again.
  m_pChannel = pChannel;
  return true;
}

void DuplicatedObjectStore::SessionStarted() {
  // The local station ID is set before the discovery hears of the peers already in the cluster, so
  // what it does for them runs under the new ID.
  DuplicatedObject::SetLocalStationID(m_pNode->GetID());
  DiscoveryMecanism* pDiscovery = m_pDiscovery;
  if (pDiscovery != nullptr) m_pNode->GetCluster()->ForEachPeerNode([pDiscovery](PeerNode* pPeer) { pDiscovery->NodeJoined(pPeer); });
}

// The node's ID is set as the join is accepted, before SessionStarted runs: objects that arrive in between
// are judged by it. Without a node the station is the one this process speaks for.
std::uint32_t DuplicatedObjectStore::GetStationID() const {
  return m_pNode != nullptr ? m_pNode->GetID() : DuplicatedObject::GetLocalStationID();
}

bool DuplicatedObjectStore::InSession() const { return m_pNode != nullptr && m_pNode->GetRole() != CLUSTER_ROLE_NONE; }

bool DuplicatedObjectStore::IsClusterReady() const {
  return m_pNode != nullptr && m_pNode->GetCluster() != nullptr && m_pNode->GetCluster()->IsReady();
}

// With no node, or outside a session, there is nothing to wait for and the store counts as ready.
// Only within a session does the cluster's state decide.
bool DuplicatedObjectStore::IsReady() { return m_pNode == nullptr || m_pNode->GetRole() == CLUSTER_ROLE_NONE || IsClusterReady(); }

std::uint32_t DuplicatedObjectStore::AssignID(std::uint32_t ulClassID) {
  const std::uint32_t ulObjectID =
      m_pNode != nullptr ? m_pNode->GetCluster()->GetDispatcher().GetIDGeneration().GetID(OBJECTID_CATEGORY) : 0;
  // 0 stands for no ID, which is also what a store without a node gets. A value above the mask
  // would not fit into a handle.
  if (ulObjectID == 0 || ulObjectID > DOHandle::OBJECTID_MASK) {
    SystemError::SetLast(SYSTEMERROR_GEN_OUT_OF_ID);
    return 0;
  }
  Trace::GetInstance()->Output(TRACE_CREATION, "Assigning ID %u for an object of class %u", ulObjectID, ulClassID);
  return ulObjectID;
}

DuplicatedObject* DuplicatedObjectStore::FindAndRef(DOHandle dohDO) {
  ScopedCS lock(m_csDOs);
  const auto it = m_mapDOs.find(dohDO.GetValue());
  if (it == m_mapDOs.end()) {
    SystemError::SetLast(SYSTEMERROR_GEN_ITEM_NOT_FOUND);
    return nullptr;
  }
  // The reference is taken under the same lock as the lookup, so no other thread can drop the last
  // one in between. The caller gives it back with Release on the same handle.
  it->second.pDO->AddRef();
  return it->second.pDO;
}

void DuplicatedObjectStore::DestroyDO(DuplicatedObject* pDO) { DOFactory::Delete(pDO); }

bool DuplicatedObjectStore::Contains(DOHandle dohDO) {
  ScopedCS lock(m_csDOs);
  return m_mapDOs.count(dohDO.GetValue()) != 0;
}

bool DuplicatedObjectStore::Release(DOHandle dohDO) {
  DuplicatedObject* pDO = nullptr;
  {
    ScopedCS lock(m_csDOs);
    const auto it = m_mapDOs.find(dohDO.GetValue());
    if (it == m_mapDOs.end()) {
      SystemError::SetLast(SYSTEMERROR_GEN_ITEM_NOT_FOUND);
      return false;
    }
    // An object at count 2 drops to 1 and stays in the map; the next call drops it to 0 and goes
    // on to remove it.
    if (it->second.pDO->Release() > 0) return true;
    pDO = it->second.pDO;
    m_oSelections.RemoveFromSelections(it->first);
    m_mapDOs.erase(it);
  }
  // Once erased, the object can no longer be found by handle, so it is destroyed with the lock
  // free.
  DestroyDO(pDO);
  return true;
}

std::size_t DuplicatedObjectStore::GetNbDOs() {
  ScopedCS lock(m_csDOs);
  return m_mapDOs.size();
}

// The callback runs under the store's lock and must not add or remove objects: a Release that
// drops the last reference would erase the entry the loop stands on.
void DuplicatedObjectStore::ForEachDO(const std::function<void(DuplicatedObject*)>& fCall) {
  ScopedCS lock(m_csDOs);
  for (auto& [ulHandle, entry] : m_mapDOs) fCall(entry.pDO);
}

// Returns null and sets the error for a property that has no selections here; AddProperty and
// ChangeProperty turn that into false.
SelectionByProperty* DuplicatedObjectStore::KeptProperty(std::uint32_t ulProperty) {
  SelectionByProperty* pSelections = m_oDOSBP.GetSelectionByProperty(ulProperty);
  if (pSelections == nullptr) SystemError::SetLast(SYSTEMERROR_GEN_INVALID_PARAMETER);
  return pSelections;
}

bool DuplicatedObjectStore::AddProperty(DuplicatedObject* pDO, std::uint32_t ulProperty, std::uint32_t ulValue) {
  SelectionByProperty* pSelections = KeptProperty(ulProperty);
  return pSelections != nullptr && pSelections->AddProperty(pDO, ulValue);
}

bool DuplicatedObjectStore::ChangeProperty(DuplicatedObject* pDO, std::uint32_t ulProperty, std::uint32_t ulPrevious,
                                           std::uint32_t ulNew) {
  SelectionByProperty* pSelections = KeptProperty(ulProperty);
  return pSelections != nullptr && pSelections->ChangeProperty(pDO, ulPrevious, ulNew);
}
