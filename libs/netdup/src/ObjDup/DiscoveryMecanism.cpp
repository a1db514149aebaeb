/*
 * Tells other stations of the objects this one masters. The base class ties the mechanism to one
 * store and listens for nodes added to the cluster. The full-graph form then sends directly to
 * each peer: a newcomer gets a discovery for each local master and word of a registered observer,
 * and a newly registered object is announced to the peers already known. Dissociate must come
 * before destruction.
 */
#include "ObjDup/DiscoveryMecanism.h"

#include "Cluster/Cluster.h"
#include "Cluster/Node.h"
#include "Cluster/PeerNode.h"
#include "ObjDup/DuplicatedObject.h"
#include "ObjDup/DuplicatedObjectStore.h"
#include "Utility/Message.h"
#include "Utility/SystemCheck.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"


DiscoveryMecanism::~DiscoveryMecanism() { SYSTEMCHECK(m_poAssociatedDOS == nullptr, "!m_poAssociatedDOS"); }

void DiscoveryMecanism::Associate(DuplicatedObjectStore* pStore) {
  if (!SYSTEMCHECK(pStore != nullptr && pStore->GetNode() != nullptr && m_poAssociatedDOS == nullptr,
                   "pStore!=NULL && pStore->GetNode()!=NULL && m_poAssociatedDOS==NULL"))
    return;
  m_poAssociatedDOS = pStore;
  m_iAddedCookie = pStore->GetNode()->GetCluster()->RegisterNodeAddedCallback([this](PeerNode* pPeer) { NodeJoined(pPeer); });
  pStore->SetDiscoveryMecanism(this);
}

void DiscoveryMecanism::Dissociate() {
  if (!SYSTEMCHECK(m_poAssociatedDOS != nullptr, "m_poAssociatedDOS!=NULL")) return;
  // Taken out first, so that the member is already null while the callback is being removed.
  DuplicatedObjectStore* pStore = m_poAssociatedDOS.exchange(nullptr);
  pStore->GetNode()->GetCluster()->UnregisterNodeAddedCallback(m_iAddedCookie);
  pStore->ForgetDiscoveryMecanism(this);
}

void FullGraphDiscoveryMecanism::NodeJoined(PeerNode* pPeer) {
  DuplicatedObjectStore* pStore = GetStore();
  if (pStore == nullptr) return;
  const std::uint32_t ulStation = pPeer->GetID();
  // Under the peer lock, as a publication is: the peer sees each discovery before any update.
  ScopedCS lock(pStore->GetPeersLock());
  // A peer met twice (reported by the cluster while the session start walks its peers) is met once.
  if (!pStore->AddPeerDOS(pPeer)) return;
  Trace::GetInstance()->Output(TRACE_CREATION, "Node %u has joined the cluster.", ulStation);
  // Only masters are listed, so a newcomer hears of an object from the station that masters it.
  for (DOHandle dohDO : pStore->GetDOSBP()
                            .GetSelectionByProperty(DuplicatedObjectStore::PROPERTY_ROLE)
                            ->GetHandles(DuplicatedObjectStore::ROLE_MASTER)) {
    DuplicatedObject* pDO = pStore->FindAndRef(dohDO);
    // An object may go between the listing and this lookup; once found, the reference holds it
    // while it is sent.
    if (pDO == nullptr) continue;
    pStore->SendDiscovery(pDO, ulStation);
    pStore->Release(dohDO);
  }
  DOHandle dohObserver;
  if (pStore->GetObserver().Get(&dohObserver))
    pStore->SendToPeer(*ObjDupProtocol::CreateObserverRegisteredMessage(pStore->GetStationID(), dohObserver), ulStation);
}

void FullGraphDiscoveryMecanism::DORegistered(DuplicatedObject* pDO) {
  DuplicatedObjectStore* pStore = GetStore();
  if (pStore == nullptr) return;
  const DOHandle dohDO = pDO->GetHandleRef();
  Trace::GetInstance()->Output(TRACE_CREATION, "DO <%u,%u> has just registered itself with the DOS.", dohDO.GetClassID(),
                               dohDO.GetObjectID());
  // NodeJoined adds a peer under this same lock, so no peer can slip in between the listing and
  // the sends.
  ScopedCS lock(pStore->GetPeersLock());
  for (std::uint32_t ulStation : pStore->GetPeerStations()) pStore->SendDiscovery(pDO, ulStation);
}
