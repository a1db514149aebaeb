#include "ObjDup/DuplicatedObjectStore.h"

#include <chrono>
#include <thread>
#include <vector>

#include "Cluster/Cluster.h"
#include "Cluster/FaultRecoveryAlgo.h"
#include "Cluster/Node.h"
#include "Cluster/PeerNode.h"
#include "ObjDup/DOClassesTable.h"
#include "ObjDup/DOCtrlInterface.h"
#include "ObjDup/DOFactory.h"
#include "ObjDup/DataSetPerfCounters.h"
#include "ObjDup/DiscoveryMecanism.h"
#include "ObjDup/DuplicatedObject.h"
#include "ObjDup/DuplicationSpaceTable.h"
#include "ObjDup/Migration.h"
#include "ObjDup/MultipleIteratorsIterator.h"
#include "ObjDup/Operation.h"
#include "ObjDup/SelectionFilter.h"
#include "ObjDup/SendCounter.h"
#include "ObjDup/StationIterator.h"
#include "ObjDup/StationLink.h"
#include "ObjDup/WKHandle.h"
#include "Utility/ExceptionGuard.h"
#include "Utility/Message.h"
#include "Utility/LocalClock.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

namespace {

constexpr std::uint32_t OBJECTID_CATEGORY = 1;
// Placeholder master of an object made outside a session: the station class with object ID 0.
constexpr std::uint32_t PLACEHOLDER_MASTER = 0x00800000;
// The drains of a departing peer are bounded: a peer that never answers must not hold the fault thread.
constexpr int DRAIN_STEP_MS = 20;
constexpr int DRAIN_LIMIT_MS = 5000;
// A departing peer's update link drops once everything it sent is acknowledged, or goes silent.
constexpr int DISCONNECT_LIMIT_MS = 20000;

// A message from an unknown sender waits at most this long for its station to become a peer.
constexpr int SENDER_WAIT_MS = 2000;
// The peer station whose message this thread is dispatching; 0 for one made on this station.
thread_local std::uint32_t t_ulSender = 0;

// False when the limit passed with the condition still true.
template <class F>
bool WaitWhile(F&& fCondition, int iLimitMs = DRAIN_LIMIT_MS) {
  for (int iWaited = 0; fCondition(); iWaited += DRAIN_STEP_MS) {
    if (iWaited >= iLimitMs) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(DRAIN_STEP_MS));
  }
  return true;
}

}  // namespace

namespace {

std::atomic<DuplicatedObjectStore*> s_pdosUniqueDOSContext{nullptr};

}  // namespace

DuplicatedObjectStore* DuplicatedObjectStore::GetInstance() { return s_pdosUniqueDOSContext; }

DuplicatedObjectStore::DuplicatedObjectStore() {
  DuplicatedObjectStore* pNone = nullptr;
  SYSTEMCHECK_TEXT(s_pdosUniqueDOSContext.compare_exchange_strong(pNone, this), "s_pdosUniqueDOSContext==NULL");
  DuplicationSpaceTable* pTable = DuplicationSpaceTable::GetInstance();
  if (pTable->Find(0) == nullptr) pTable->Register(0, &m_oPeerSpace);
}

DuplicatedObjectStore::~DuplicatedObjectStore() {
  m_bLeaving = true;
  DuplicatedObjectStore* pThis = this;
  s_pdosUniqueDOSContext.compare_exchange_strong(pThis, nullptr);
  DuplicationSpaceTable* pTable = DuplicationSpaceTable::GetInstance();
  if (pTable->Find(0) == &m_oPeerSpace) pTable->Unregister(0);
  if (m_pOwnDiscovery != nullptr && m_pOwnDiscovery->GetStore() != nullptr) m_pOwnDiscovery->Dissociate();
  if (m_pNode != nullptr && m_pNode->GetCluster() != nullptr) {
    Cluster* pCluster = m_pNode->GetCluster();
    pCluster->UnregisterNodeLeavingCallback(m_iLeavingCookie);
    pCluster->UnregisterNodeFailureCallback(m_iFailureCookie);
  }
  m_oProtocol.WaitForDispatchEnd();
  if (DOCtrlInterface* pUser = m_pUserInterface) pUser->ForgetDOS();
  if (DOCtrlInterface* pCore = m_pCoreInterface) pCore->ForgetDOS();
  std::vector<PeerNode*> vHeld;
  {
    ScopedCS lock(m_csPeers);
    for (auto& [ulStation, pPeer] : m_mapPeers) {
      pPeer->pConnection->UnregisterFaultCallback();
      m_pChannel->CloseConnection(pPeer->pConnection);
      vHeld.push_back(pPeer->pPeerNode);
    }
    m_mapPeers.clear();
  }
  if (Cluster* pCluster = m_pNode != nullptr ? m_pNode->GetCluster() : nullptr)
    for (PeerNode* pHeld : vHeld) pCluster->ReleasePeerNode(pHeld);
  if (m_pChannel != nullptr) m_pNode->GetNetwork()->DeleteChannel(m_pChannel);
  ScopedCS lock(m_csDOs);
  for (auto& [ulHandle, entry] : m_mapDOs) DestroyDO(entry.pDO);
  m_mapDOs.clear();
}

bool DuplicatedObjectStore::SetNode(Node* pNode) {
  if (!SYSTEMCHECK(m_pNode == nullptr && pNode != nullptr && pNode->GetCluster() != nullptr)) return false;
  m_pNode = pNode;
  Cluster* pCluster = pNode->GetCluster();
  pCluster->GetDispatcher().GetIDGeneration().SetPoolRange(OBJECTID_CATEGORY, FIRST_OBJECT_ID, DOHandle::OBJECTID_MASK);
  // A peer that leaves in order drains what it sent; a failed one goes at once.
  m_iLeavingCookie = pCluster->RegisterNodeLeavingCallback([this](PeerNode* pPeer) { RemovePeerDOS(pPeer->GetID(), true); });
  m_iFailureCookie = pCluster->RegisterNodeFailureCallback([this](PeerNode* pPeer) { RemovePeerDOS(pPeer->GetID(), false); });
  if (m_pDiscovery == nullptr) {
    m_pOwnDiscovery = std::make_unique<FullGraphDiscoveryMecanism>();
    m_pOwnDiscovery->Associate(this);
  }
  m_pChannel = pNode->GetNetwork()->CreateChannel(UPDATE_CHANNEL_NUMBER, this);
  if (m_pChannel == nullptr) return false;
  Trace::GetInstance()->Output(TRACE_CREATION, "Created the reliable update channel.  Ready to listen");
  return m_pChannel->Listen(0);
}

void DuplicatedObjectStore::SessionStarted() {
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

bool DuplicatedObjectStore::IsReady() { return m_pNode == nullptr || m_pNode->GetRole() == CLUSTER_ROLE_NONE || IsClusterReady(); }

std::uint32_t DuplicatedObjectStore::AssignID(std::uint32_t ulClassID) {
  const std::uint32_t ulObjectID =
      m_pNode != nullptr ? m_pNode->GetCluster()->GetDispatcher().GetIDGeneration().GetID(OBJECTID_CATEGORY) : 0;
  if (ulObjectID == 0 || ulObjectID > DOHandle::OBJECTID_MASK) {
    SystemError::SetLast(SYSTEMERROR_GEN_OUT_OF_ID);
    return 0;
  }
  Trace::GetInstance()->Output(TRACE_CREATION, "Assigning ID %u for an object of class %u", ulObjectID, ulClassID);
  return ulObjectID;
}

// Peers

bool DuplicatedObjectStore::AddPeerDOS(PeerNode* pPeer) {
  const std::uint32_t ulStation = pPeer->GetID();
  if (m_bLeaving || ulStation == NODE_ID_UNDEFINED || m_pChannel == nullptr) return false;
  // The cluster hands the node over alive: the link holds it without the cluster's lock, which is never
  // taken under the peers' lock (a peer's arrival runs under the cluster's, then the peers' lock).
  PeerNode* pHeld = pPeer;
  pHeld->AddRef();
  {
    ScopedCS lock(m_csPeers);
    if (m_mapPeers.count(ulStation) != 0) {
      SystemError::SetLast(SYSTEMERROR_GEN_DUPLICATED_KEY);
    } else if (ChannelConnection* pConnection = m_pChannel->CreateConnection(pPeer->GetNetworkRef())) {
      auto pEntry = std::make_unique<Peer>();
      pEntry->pConnection = pConnection;
      pEntry->pPeerNode = pHeld;
      pEntry->oQuality.Associate(pConnection, ulStation);
      // A link that fails is the peer's communication problem, as the cluster's own link's would be.
      pConnection->RegisterFaultCallback(&DuplicatedObjectStore::OnLinkFault, CallbackValue(pHeld));
      m_mapPeers.emplace(ulStation, std::move(pEntry));
      Trace::GetInstance()->Output(TRACE_CREATION, "An unreliable connection has been established from PeerDOS %u to its DOS", ulStation);
      return true;
    } else {
      Trace::GetInstance()->Output(TRACE_FAULTS, "No update connection to station %u", ulStation);
    }
  }
  m_pNode->GetCluster()->ReleasePeerNode(pHeld);
  return false;
}

CallbackValue DuplicatedObjectStore::OnLinkFault(CallbackValue, CallbackValue context) {
  auto* pPeer = reinterpret_cast<PeerNode*>(context);
  SignalFault(pPeer->GetCluster(), pPeer, FAULT_COMMUNICATION_PROBLEM);
  return 0;
}

bool DuplicatedObjectStore::RemovePeerDOS(std::uint32_t ulStation, bool bEndOfStream) {
  {
    ScopedCS lock(m_csPeers);
    if (m_mapPeers.count(ulStation) == 0) return false;
  }
  if (bEndOfStream && m_pChannel != nullptr && !m_bLeaving) {
    // The peer's departure can overtake what it sent last on its update link (a deletion still being
    // retransmitted): its link drops only once all of it is here.
    if (!WaitWhile([&] { return !m_bLeaving && IsPeerConnected(ulStation); }, DISCONNECT_LIMIT_MS))
      Trace::GetInstance()->Output(TRACE_ERRORS, "Gave up waiting %d ms for the update link of departing station %u to drop",
                                   DISCONNECT_LIMIT_MS, ulStation);
    // Queued behind what the peer sent: once it is dispatched, nothing of the peer's is left to apply.
    m_pChannel->ReceiveLocal(*ObjDupProtocol::CreateEndOfStreamMessage(ulStation));
    if (!WaitWhile([&] { return !m_bLeaving && !IsPeerAtEndOfStream(ulStation); }))
      Trace::GetInstance()->Output(TRACE_ERRORS, "Gave up waiting %d ms for the messages of departing station %u",
                                   DRAIN_LIMIT_MS, ulStation);
  }
  PeerNode* pHeld = nullptr;
  {
    ScopedCS lock(m_csPeers);
    const auto it = m_mapPeers.find(ulStation);
    if (it == m_mapPeers.end()) return false;
    // Once unregistered, no fault callback names the peer node any more.
    it->second->pConnection->UnregisterFaultCallback();
    m_pChannel->CloseConnection(it->second->pConnection);
    pHeld = it->second->pPeerNode;
    m_mapPeers.erase(it);
  }
  m_pNode->GetCluster()->ReleasePeerNode(pHeld);
  return true;
}

std::size_t DuplicatedObjectStore::GetNbPeers() {
  ScopedCS lock(m_csPeers);
  return m_mapPeers.size();
}

std::vector<std::uint32_t> DuplicatedObjectStore::GetPeerStations() {
  ScopedCS lock(m_csPeers);
  std::vector<std::uint32_t> vStations;
  for (const auto& [ulStation, pPeer] : m_mapPeers) vStations.push_back(ulStation);
  return vStations;
}

bool DuplicatedObjectStore::IsPeerConnected(std::uint32_t ulStation) {
  ScopedCS lock(m_csPeers);
  const auto it = m_mapPeers.find(ulStation);
  return it != m_mapPeers.end() && it->second->pConnection->IsConnected();
}

// A peer that is gone has nothing left to drain.
bool DuplicatedObjectStore::IsPeerAtEndOfStream(std::uint32_t ulStation) {
  ScopedCS lock(m_csPeers);
  const auto it = m_mapPeers.find(ulStation);
  return it == m_mapPeers.end() || it->second->bAtEOS;
}

bool DuplicatedObjectStore::GetPeerObserver(std::uint32_t ulStation, DOHandle& dohObserver) {
  ScopedCS lock(m_csPeers);
  const auto it = m_mapPeers.find(ulStation);
  return it != m_mapPeers.end() && it->second->oObserver.Get(&dohObserver);
}

double DuplicatedObjectStore::GetDistance(std::uint32_t ulStation, DOHandle dohDO) {
  constexpr double UNKNOWN_DISTANCE = -1.0;
  constexpr auto CACHE_LIFE = std::chrono::milliseconds(1000);
  DOHandle dohObserver;
  {
    ScopedCS lock(m_csPeers);
    const auto it = m_mapPeers.find(ulStation);
    if (it == m_mapPeers.end()) return UNKNOWN_DISTANCE;
    Peer& oPeer = *it->second;
    if (oPeer.dohCachedDO != dohDO) {
      oPeer.dDistance = UNKNOWN_DISTANCE;
      oPeer.dohCachedDO = dohDO;
    }
    if (!oPeer.oObserver.Get(&dohObserver)) return UNKNOWN_DISTANCE;
    if (oPeer.dohCachedObserver != dohObserver) {
      oPeer.dDistance = UNKNOWN_DISTANCE;
      oPeer.dohCachedObserver = dohObserver;
    }
    if (oPeer.dDistance != UNKNOWN_DISTANCE && std::chrono::steady_clock::now() - oPeer.tComputed < CACHE_LIFE)
      return oPeer.dDistance;
  }
  // Computed outside the peers' lock: the class's callback may take its own locks.
  double dDistance = UNKNOWN_DISTANCE;
  DuplicatedObject* pObserver = FindAndRef(dohObserver);
  DuplicatedObject* pDO = FindAndRef(dohDO);
  if (pObserver != nullptr && pDO != nullptr)
    if (const DOClass* pClass = DOClassesTable::Find(pObserver->GetClassID()))
      GuardUserCallback("DuplicatedObject", "ComputeDistance", true, [&] { dDistance = pClass->ComputeDistance(pObserver, pDO); });
  if (pObserver != nullptr) Release(dohObserver);
  if (pDO != nullptr) Release(dohDO);
  ScopedCS lock(m_csPeers);
  const auto it = m_mapPeers.find(ulStation);
  if (it != m_mapPeers.end() && it->second->dohCachedDO == dohDO && it->second->dohCachedObserver == dohObserver) {
    it->second->dDistance = dDistance;
    it->second->tComputed = std::chrono::steady_clock::now();
  }
  return dDistance;
}

void DuplicatedObjectStore::RefreshPeerQualities() {
  const Time tNow = LocalClock::GetInstance()->GetTime();
  ScopedCS lock(m_csPeers);
  const Time tLast = QualityFactor::GetLastRefresh();
  if (tLast.GetUInt64() == 0) QualityFactor::SetLastRefresh(tNow);
  if (tLast.GetUInt64() == 0 || tNow - tLast < std::int64_t(QualityFactor::GetRefreshInterval())) return;
  QualityFactor::SetLastRefresh(tNow);
  for (const auto& [ulStation, pPeer] : m_mapPeers) {
    pPeer->oQuality.Evaluate();
    pPeer->oQuality.Trace(TRACE_RATES);
  }
}

bool DuplicatedObjectStore::GetPeerQuality(std::uint32_t ulStation, double& dValue, std::uint32_t& ulSamplings) {
  ScopedCS lock(m_csPeers);
  const auto it = m_mapPeers.find(ulStation);
  if (it == m_mapPeers.end()) return false;
  dValue = it->second->oQuality.GetValue();
  ulSamplings = it->second->oQuality.GetSamplings();
  return true;
}

bool DuplicatedObjectStore::SendToPeer(const Message& oMessage, std::uint32_t ulStation) {
  RefreshPeerQualities();
  ScopedCS lock(m_csPeers);
  const auto it = m_mapPeers.find(ulStation);
  if (it == m_mapPeers.end()) {
    SystemError::SetLast(SYSTEMERROR_GEN_ITEM_NOT_FOUND);
    return false;
  }
  PeerNode* pPeer = it->second->pPeerNode;
  if (pPeer->HasCommunicationProblem() || !it->second->pConnection->IsConnected()) return false;
  if (it->second->pConnection->Send(oMessage, true)) return true;
  SystemError::TraceLast(TRACE_FAULTS);
  // A link that refuses a sound message is a fault of that station's; a message that cannot be sent at
  // all is this station's own and says nothing of the peer.
  if (oMessage.GetError() == 0) SignalFault(pPeer->GetCluster(), pPeer, FAULT_COMMUNICATION_PROBLEM);
  return false;
}

std::uint32_t DuplicatedObjectStore::SendToAllPeers(const Message& oMessage) {
  ScopedCS lock(m_csPeers);
  for (const auto& [ulStation, pPeer] : m_mapPeers) SendToPeer(oMessage, ulStation);
  return std::uint32_t(m_mapPeers.size());
}

// Fan-out

StationIterator* DuplicatedObjectStore::PeerSpace::GetStationIterator(DuplicatedObject*) {
  return new StationListIterator(m_oStore.GetPeerStations());
}

void DuplicatedObjectStore::PeerSpace::ReleaseStationIterator(StationIterator* pIterator) { delete pIterator; }

void DuplicatedObjectStore::SendToStations(const Message& oMessage, StationIterator& oIterator, SendCounter& oControl) {
  const std::uint32_t ulLocal = GetStationID();
  oIterator.Seek(StationIterator::SEEK_TO_BEGIN);
  oControl.Begin();
  for (; !oIterator.EndReached(); oIterator.Seek(StationIterator::SEEK_TO_NEXT)) {
    const DOHandle dohStation = oIterator.GetCurrent();
    if (dohStation.GetClassID() == 0) {
      // A plain station ID: this store's own peer link.
      const std::uint32_t ulStation = dohStation.GetValue();
      if (ulStation == ulLocal || !IsPeerConnected(ulStation)) continue;
      if (!oControl.ShouldSend(ulStation)) {
        oControl.Skipped(ulStation);
        continue;
      }
      SendToPeer(oMessage, ulStation);
      oControl.Sent(ulStation);
      continue;
    }
    DuplicatedObject* pStation = FindAndRef(dohStation);
    const DOClass* pClass = pStation != nullptr ? DOClassesTable::Find(pStation->GetClassID()) : nullptr;
    StationLink* pLink = pClass != nullptr ? pClass->GetStationLink(pStation) : nullptr;
    if (pLink == nullptr) {
      Trace::GetInstance()->Output(TRACE_CREATION, "Station %x has been deleted - or is not there.", dohStation.GetValue());
    } else {
      const std::uint32_t ulStation = pLink->GetStationID();
      if (ulStation != ulLocal && pLink->IsConnected()) {
        if (oControl.ShouldSend(ulStation)) {
          pLink->SendMessage(oMessage, true);
          oControl.Sent(ulStation);
        } else {
          oControl.Skipped(ulStation);
        }
      }
    }
    if (pStation != nullptr) Release(dohStation);
  }
  oControl.End();
}

void DuplicatedObjectStore::SendToDuplicationSpace(DuplicatedObject* pDO, const Message& oMessage, SendCounter& oControl) {
  DuplicationSpaceTable* pTable = DuplicationSpaceTable::GetInstance();
  MultipleIteratorsIterator* pIterator = pTable->GetStationIterator(pDO);
  SendToStations(oMessage, *pIterator, oControl);
  pTable->ReleaseStationIterator(pIterator);
}

std::uint32_t DuplicatedObjectStore::SendToDuplicas(DuplicatedObject* pDO, const Message& oMessage) {
  SendCounter oCounter;
  SendToDuplicationSpace(pDO, oMessage, oCounter);
  return oCounter.GetSent();
}

// Discovery and the control interfaces

void DuplicatedObjectStore::SendDiscovery(DuplicatedObject* pDO, std::uint32_t ulStation) {
  const DOHandle dohDO = pDO->GetHandle();
  Trace::GetInstance()->Output(TRACE_OBJDUP, "Object <%u,%u> has been discovered", dohDO.GetClassID(), dohDO.GetObjectID());
  if (!SYSTEMCHECK_TEXT(dohDO != INVALID_DOHANDLE, "ulID!=INVALID_DOHANDLE")) return;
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
  SYSTEMCHECK_TEXT(pSlot.compare_exchange_strong(pNone, pInterface),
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

// Observers

bool DuplicatedObjectStore::RegisterObserver(DOHandle dohObserver) {
  if (m_oObserver.Get()) {
    SystemError::SetLast(SYSTEMERROR_GEN_INVALID_OPERATION);
    return false;
  }
  m_oObserver.Register(dohObserver);
  SendToAllPeers(*ObjDupProtocol::CreateObserverRegisteredMessage(GetStationID(), dohObserver));
  return true;
}

bool DuplicatedObjectStore::UnregisterObserver() {
  if (!m_oObserver.Get()) {
    SystemError::SetLast(SYSTEMERROR_GEN_INVALID_OPERATION);
    return false;
  }
  m_oObserver.Unregister();
  SendToAllPeers(*ObjDupProtocol::CreateObserverUnregisteredMessage(GetStationID()));
  return true;
}

// Objects

DuplicatedObject* DuplicatedObjectStore::CreateDO(std::uint32_t ulClassID) {
  DuplicatedObject* pDO = DOFactory::CreateNew(ulClassID);
  if (pDO == nullptr) return nullptr;
  SYSTEMCHECK_TEXT(pDO->GetClassID() == ulClassID, "pDO->GetClassID()==idDOClass");
  if (InSession()) {
    pDO->GetHandleRef().SetObjectID(AssignID(ulClassID));
    pDO->SetMasterStation(GetStationID());
  } else {
    pDO->SetMasterStation(PLACEHOLDER_MASTER);
  }
  return pDO;
}

void DuplicatedObjectStore::DestroyDO(DuplicatedObject* pDO) { DOFactory::Delete(pDO); }

bool DuplicatedObjectStore::RegisterDO(DuplicatedObject* pDO, bool bHold) {
  const DOClass* pClass = DOClassesTable::Find(pDO->GetClassID());
  if (pClass == nullptr) return false;
  GuardUserCallback("DuplicatedObject", "InitDO", true, [&] { pClass->InitDO(pDO); });
  const DOHandle dohDO = pDO->GetHandle();
  if (!SYSTEMCHECK(dohDO != INVALID_DOHANDLE)) return false;
  const bool bMaster = pDO->IsADuplicationMaster();
  {
    ScopedCS lock(m_csDOs);
    Entry entry{pDO};
    // The role is there from the first moment: a peer's arrival that walks the masters finds it.
    entry.aulProperty[PROPERTY_ROLE] = bMaster ? ROLE_MASTER : ROLE_DUPLICA;
    if (!m_mapDOs.emplace(dohDO.GetValue(), entry).second) {
      SystemError::SetLast(SYSTEMERROR_GEN_DUPLICATED_KEY);
      return false;
    }
    pDO->AddRef();
    SYSTEMCHECK_TEXT(pDO->GetRefCount() == 1, "pDO->GetRefCount()==1");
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

DuplicatedObject* DuplicatedObjectStore::FindAndRef(DOHandle dohDO) {
  ScopedCS lock(m_csDOs);
  const auto it = m_mapDOs.find(dohDO.GetValue());
  if (it == m_mapDOs.end()) {
    SystemError::SetLast(SYSTEMERROR_GEN_ITEM_NOT_FOUND);
    return nullptr;
  }
  it->second.pDO->AddRef();
  return it->second.pDO;
}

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
    if (it->second.pDO->Release() > 0) return true;
    pDO = it->second.pDO;
    m_mapDOs.erase(it);
  }
  DestroyDO(pDO);
  return true;
}

std::size_t DuplicatedObjectStore::GetNbDOs() {
  ScopedCS lock(m_csDOs);
  return m_mapDOs.size();
}

void DuplicatedObjectStore::ForEachDO(const std::function<void(DuplicatedObject*)>& fCall) {
  ScopedCS lock(m_csDOs);
  for (auto& [ulHandle, entry] : m_mapDOs) fCall(entry.pDO);
}

// Properties

bool DuplicatedObjectStore::ChangeProperty(DuplicatedObject* pDO, std::uint32_t ulProperty, std::uint32_t ulPrevious,
                                           std::uint32_t ulNew) {
  if (!SYSTEMCHECK(ulProperty < NB_PROPERTIES && ulNew < 2)) return false;
  ScopedCS lock(m_csDOs);
  const auto it = m_mapDOs.find(pDO->GetHandleRef().GetValue());
  if (it == m_mapDOs.end()) {
    SystemError::SetLast(SYSTEMERROR_GEN_ITEM_NOT_FOUND);
    return false;
  }
  std::uint32_t& ulCurrent = it->second.aulProperty[ulProperty];
  if (ulPrevious == PROPERTY_UNKNOWN) ulPrevious = ulCurrent;
  if (!SYSTEMCHECK_TEXT(ulCurrent == ulPrevious, "GetProperty(id)==ulSpecifiedPreviousProperty") ||
      !SYSTEMCHECK_TEXT(ulPrevious != PROPERTY_NONE, "ulPreviousProperty!=PROPERTY_NONE")) {
    SystemError::SetLast(SYSTEMERROR_OBJDUP_INVALID_PROPERTY_TRANSITION);
    return false;
  }
  ulCurrent = ulNew;
  return true;
}

std::uint32_t DuplicatedObjectStore::GetProperty(DOHandle dohDO, std::uint32_t ulProperty) {
  if (ulProperty >= NB_PROPERTIES) return PROPERTY_NONE;
  ScopedCS lock(m_csDOs);
  const auto it = m_mapDOs.find(dohDO.GetValue());
  return it != m_mapDOs.end() ? it->second.aulProperty[ulProperty] : PROPERTY_NONE;
}

std::vector<DOHandle> DuplicatedObjectStore::GetSelection(std::uint32_t ulProperty, std::uint32_t ulValue,
                                                          const SelectionFilter* pFilter) {
  std::vector<DOHandle> vHandles;
  if (!SYSTEMCHECK(ulProperty < NB_PROPERTIES)) return vHandles;
  ScopedCS lock(m_csDOs);
  for (const auto& [ulHandle, entry] : m_mapDOs)
    if (entry.aulProperty[ulProperty] == ulValue && (pFilter == nullptr || pFilter->AcceptHandle(ulHandle)))
      vHandles.emplace_back(ulHandle);
  return vHandles;
}

// Datasets, deletion and calls

bool DuplicatedObjectStore::Update(DuplicatedObject* pDO) { return Update(pDO, 0); }

bool DuplicatedObjectStore::Update(DuplicatedObject* pDO, std::uint8_t ucDataSet) {
  if (!pDO->IsADuplicationMaster()) {
    SystemError::SetLast(SYSTEMERROR_OBJDUP_INVALID_ON_DUPLICA);
    return false;
  }
  const DOHandle dohDO = pDO->GetHandle();
  const DOClass* pClass = DOClassesTable::Find(dohDO.GetClassID());
  if (pClass == nullptr || ucDataSet > pClass->GetNbDataSets()) {
    SystemError::SetLast(SYSTEMERROR_GEN_INVALID_PARAMETER);
    return false;
  }
  Trace::GetInstance()->Output(TRACE_OBJDUP, "Performing dataset update for object <%u,%u>", dohDO.GetClassID(),
                               dohDO.GetObjectID());
  const std::uint8_t ucFirst = ucDataSet == 0 ? 1 : ucDataSet, ucLast = ucDataSet == 0 ? pClass->GetNbDataSets() : ucDataSet;
  for (std::uint8_t uc = ucFirst; uc >= 1 && uc <= ucLast; ++uc) {
    const char* szName = pClass->GetDataSetName(uc);
    DataSetPerfCounters* pCounters = szName != nullptr ? DataSetPerfCounters::Get(szName) : nullptr;
    if (pCounters != nullptr && !pCounters->IsRegistered()) pCounters = nullptr;
    auto pMessage = ObjDupProtocol::CreateUpdateMessage(dohDO, uc);
    if (pClass->AddDataSetToMessage(pDO, *pMessage, uc)) {
      Trace::GetInstance()->Output(TRACE_OBJDUP, "Updating DataSet index %u of DO <%u,%u>", uc, dohDO.GetClassID(), dohDO.GetObjectID());
      pMessage->AddUChar(0);
      const std::uint32_t ulSent = SendToDuplicas(pDO, *pMessage);
      m_cUpdatesSent.Add(ulSent);
      if (pCounters != nullptr) pCounters->CountUpdate(ulSent);
      GuardUserCallback("DataSet", "AfterUpdate", true, [&] { pClass->AfterUpdate(pDO, uc); });
    }
    // Every update asked for counts, sent or not: a sent one counts twice.
    if (pCounters != nullptr) pCounters->CountUpdate(0);
  }
  return true;
}

bool DuplicatedObjectStore::Delete(DuplicatedObject* pDO, bool bNotifyDuplicas) {
  if (pDO->IsADuplica()) {
    SystemError::SetLast(SYSTEMERROR_OBJDUP_INVALID_ON_DUPLICA);
    return false;
  }
  ScopedCS lock(m_csDOs);
  const auto it = m_mapDOs.find(pDO->GetHandleRef().GetValue());
  if (pDO->GetHandleRef().GetObjectID() == 0 || it == m_mapDOs.end() ||
      it->second.aulProperty[PROPERTY_DELETION] != PROPERTY_NONE) {
    SystemError::SetLast(SYSTEMERROR_OBJDUP_INVALID_PROPERTY_TRANSITION);
    return false;
  }
  it->second.aulProperty[PROPERTY_DELETION] = bNotifyDuplicas ? DELETE_EVERYWHERE : DELETE_LOCALLY;
  return true;
}

void DuplicatedObjectStore::DeleteMarkedDOs(const std::function<bool(DuplicatedObject*)>& fFilter) {
  for (const std::uint32_t ulMark : {std::uint32_t(DELETE_EVERYWHERE), std::uint32_t(DELETE_LOCALLY)})
    for (DOHandle dohDO : GetSelection(PROPERTY_DELETION, ulMark)) {
      DuplicatedObject* pDO = nullptr;
      {
        // Only one caller completes a deletion: it takes the object out of every selection first.
        ScopedCS lock(m_csDOs);
        const auto it = m_mapDOs.find(dohDO.GetValue());
        if (it == m_mapDOs.end() || it->second.aulProperty[PROPERTY_DELETION] != ulMark) continue;
        if (fFilter && !fFilter(it->second.pDO)) continue;
        it->second.aulProperty[PROPERTY_DELETION] = PROPERTY_NONE;
        it->second.aulProperty[PROPERTY_ROLE] = PROPERTY_NONE;
        pDO = it->second.pDO;
        pDO->AddRef();
      }
      if (ulMark == DELETE_EVERYWHERE) SendToDuplicas(pDO, *ObjDupProtocol::CreateDeleteMessage(dohDO));
      Release(dohDO);
      Release(dohDO);
    }
}

std::unique_ptr<Message> DuplicatedObjectStore::CreateMethodCallMessage(DuplicatedObject* pDO, std::uint32_t ulMethodID) {
  return ObjDupProtocol::CreateActionMessage(pDO->GetHandle(), ulMethodID);
}

bool DuplicatedObjectStore::SendMethodCall(DuplicatedObject* pDO, const Message& oMessage, bool bTowardsDuplicas) {
  if (bTowardsDuplicas) {
    if (pDO->IsADuplica()) {
      SystemError::SetLast(SYSTEMERROR_OBJDUP_INVALID_ON_DUPLICA);
      return false;
    }
    SendToDuplicas(pDO, oMessage);
    return true;
  }
  if (pDO->IsADuplicationMaster()) {
    SystemError::SetLast(SYSTEMERROR_OBJDUP_INVALID_ON_MASTER);
    return false;
  }
  {
    ScopedCS lock(m_csPeers);
    if (m_mapPeers.count(pDO->GetMasterStation()) == 0) {
      SystemError::SetLast(SYSTEMERROR_GEN_ITEM_NOT_FOUND);
      return false;
    }
  }
  SendToPeer(oMessage, pDO->GetMasterStation());
  return true;
}

// Migration on request

bool DuplicatedObjectStore::RequestEmigration(DuplicatedObject* pDO, std::uint32_t ulStation) {
  return Migration::Emigrate(*this, pDO, ulStation, Migration::APPROVED | Migration::REASON_REQUEST);
}

bool DuplicatedObjectStore::MigrateAndWait(DuplicatedObject* pDO, std::uint32_t ulStation) {
  if (!RequestEmigration(pDO, ulStation)) return false;
  for (;;) {
    if (pDO->IsADuplica()) return true;
    {
      ScopedCS lock(m_csPeers);
      if (m_mapPeers.count(ulStation) == 0) {
        SystemError::SetLast(SYSTEMERROR_OBJDUP_CANNOT_EMIGRATE);
        return false;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// Leaving

void DuplicatedObjectStore::PrepareToLeave() {
  m_bLeaving = true;
  m_oProtocol.WaitForDispatchEnd();
}

void DuplicatedObjectStore::Leave() {
  DeleteMarkedDOs();
  for (DOHandle dohDO : GetSelection(PROPERTY_ROLE, ROLE_MASTER)) {
    ScopedCS lock(m_csDOs);
    const auto it = m_mapDOs.find(dohDO.GetValue());
    if (it != m_mapDOs.end() && it->second.aulProperty[PROPERTY_DELETION] == PROPERTY_NONE)
      it->second.aulProperty[PROPERTY_DELETION] = DELETE_EVERYWHERE;
  }
  DeleteMarkedDOs();
  for (DOHandle dohDO : GetSelection(PROPERTY_ROLE, ROLE_DUPLICA)) ReleaseStoreReference(dohDO);
}

bool DuplicatedObjectStore::ReleaseStoreReference(DOHandle dohDO) {
  {
    ScopedCS lock(m_csDOs);
    const auto it = m_mapDOs.find(dohDO.GetValue());
    if (it == m_mapDOs.end() || it->second.aulProperty[PROPERTY_ROLE] == PROPERTY_NONE) {
      SystemError::SetLast(SYSTEMERROR_GEN_ITEM_NOT_FOUND);
      return false;
    }
    // Out of every selection: nobody else takes the store's reference back.
    it->second.aulProperty[PROPERTY_ROLE] = PROPERTY_NONE;
    it->second.aulProperty[PROPERTY_DELETION] = PROPERTY_NONE;
  }
  return Release(dohDO);
}

// Incoming messages

std::uint32_t DuplicatedObjectStore::PeerStationAt(const SocketAddress& oSender) {
  if (m_pNode == nullptr || m_pNode->GetCluster() == nullptr) return 0;
  std::uint32_t ulStation = 0;
  m_pNode->GetCluster()->ForEachPeerNode([&](PeerNode* pPeer) {
    if (ulStation == 0 && pPeer->GetNetworkRef().GetSocketAddress(UPDATE_CHANNEL_NUMBER) == oSender)
      ulStation = pPeer->GetID();
  });
  return ulStation;
}

void DuplicatedObjectStore::HandleMessage(AssembledMessage& oMessage) {
  if (!oMessage.pMessage) return;
  if (oMessage.bHasSender) {
    // A station the cluster has just added may speak before this station's cluster has heard of it: it
    // is given a moment before its message is taken for a stranger's.
    std::uint32_t ulSender = 0;
    WaitWhile([&] { return !m_bLeaving && (ulSender = PeerStationAt(oMessage.oSender)) == 0; }, SENDER_WAIT_MS);
    if (ulSender == 0) {
      Trace::GetInstance()->Output(TRACE_ERRORS, "ObjDupProtocol dropped a message from a station that is no peer:");
      oMessage.oSender.Trace(TRACE_ERRORS);
      m_oProtocol.GetRefusedCounter().Increment();
      return;
    }
    // The handlers that move an object's master check who asks.
    t_ulSender = ulSender;
  }
  m_oProtocol.HandleMessage(*oMessage.pMessage);
  t_ulSender = 0;
}

void DuplicatedObjectStore::OnUpdate(DOHandle dohDO, Message& oMessage) {
  DuplicatedObject* pDO = FindAndRef(dohDO);
  if (pDO == nullptr) return;
  // Two stations that both master the object: the one above the conflict station hands it over.
  const std::uint32_t ulLocal = GetStationID();
  if (pDO->IsADuplicationMaster() && ulLocal > CONFLICT_STATION)
    Migration::Emigrate(*this, pDO, CONFLICT_STATION, Migration::APPROVED | Migration::REASON_MASTER_CONFLICT);
  // A master takes no update: its own values are the ones that hold.
  else if (pDO->GetMasterStation() != ulLocal)
    pDO->ProcessUpdateMessage(oMessage, &m_oProtocol.GetUpdateCounter());
  Release(dohDO);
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

void DuplicatedObjectStore::OnDelete(DOHandle dohDO) {
  DuplicatedObject* pDO = FindAndRef(dohDO);
  if (pDO == nullptr) return;
  // Only a duplica is removed by a peer; a master here is not that peer's to delete.
  const bool bDuplica = pDO->IsADuplica();
  Release(dohDO);
  if (bDuplica) ReleaseStoreReference(dohDO);
}

void DuplicatedObjectStore::OnAction(DOHandle dohDO, std::uint32_t ulMethodID, Message& oMessage) {
  DuplicatedObject* pDO = FindAndRef(dohDO);
  if (pDO == nullptr) return;
  if (!pDO->DispatchMethodCall(ulMethodID, oMessage)) m_oProtocol.GetRefusedCounter().Increment();
  Release(dohDO);
}

void DuplicatedObjectStore::OnImmigrationRequest(DOHandle dohDO, std::uint32_t ulOldMaster) {
  if (m_bLeaving) return;
  DuplicatedObject* pDO = FindAndRef(dohDO);
  if (!SYSTEMCHECK_TEXT(pDO != nullptr, "(*ppDO)!=NULL")) return;
  if (t_ulSender == 0 || Migration::MaySendImmigrationRequest(pDO, t_ulSender, ulOldMaster))
    Migration::HandleImmigrationRequest(*this, pDO, ulOldMaster);
  else
    m_oProtocol.GetRefusedCounter().Increment();
  Release(dohDO);
}

void DuplicatedObjectStore::OnMasterChange(DOHandle dohDO, std::uint32_t ulOldMaster, std::uint32_t ulNewMaster) {
  DuplicatedObject* pDO = FindAndRef(dohDO);
  if (pDO == nullptr) return;
  if (t_ulSender == 0 || Migration::MaySendMasterChange(*this, pDO, t_ulSender, ulOldMaster, ulNewMaster)) {
    Migration::HandleMasterChange(*this, pDO, ulOldMaster, ulNewMaster);
  } else {
    m_oProtocol.GetRefusedCounter().Increment();
    // A third station cannot tell a false claim from a true one: the master it was about restates
    // itself, in the form those stations accept from it.
    if (pDO->GetMasterStation() == GetStationID()) Migration::AnnounceMasterChange(*this, pDO, ulNewMaster, GetStationID());
  }
  Release(dohDO);
}

void DuplicatedObjectStore::OnObserverRegistered(std::uint32_t ulStation, DOHandle dohObserver) {
  ScopedCS lock(m_csPeers);
  const auto it = m_mapPeers.find(ulStation);
  if (!SYSTEMCHECK_TEXT(it != m_mapPeers.end(), "false")) return;
  it->second->oObserver.Register(dohObserver);
}

void DuplicatedObjectStore::OnObserverUnregistered(std::uint32_t ulStation) {
  ScopedCS lock(m_csPeers);
  const auto it = m_mapPeers.find(ulStation);
  if (!SYSTEMCHECK_TEXT(it != m_mapPeers.end(), "pPeerDOS!=NULL")) return;
  it->second->oObserver.Unregister();
}

void DuplicatedObjectStore::OnEndOfStream(std::uint32_t ulStation) {
  ScopedCS lock(m_csPeers);
  const auto it = m_mapPeers.find(ulStation);
  if (!SYSTEMCHECK_TEXT(it != m_mapPeers.end(), "pPeerDOS!=NULL")) return;
  SYSTEMCHECK_TEXT(!it->second->bAtEOS, "!m_bAtEOS");
  it->second->bAtEOS = true;
}
