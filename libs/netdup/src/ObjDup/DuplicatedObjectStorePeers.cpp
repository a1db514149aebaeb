// The store's peers: one update link per station, its observer, quality and distance cache, the orderly
// removal with its drain, the messages that arrive on the update channel, and the properties that class
// the objects into selections.
#include "ObjDup/DuplicatedObjectStore.h"

#include <chrono>
#include <thread>
#include <vector>

#include "Cluster/Cluster.h"
#include "Cluster/FaultRecoveryAlgo.h"
#include "Cluster/Node.h"
#include "Cluster/PeerNode.h"
#include "ObjDup/DOClassesTable.h"
#include "ObjDup/DuplicatedObject.h"
#include "ObjDup/SelectionFilter.h"
#include "Utility/ExceptionGuard.h"
#include "Utility/Message.h"
#include "Utility/LocalClock.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

namespace {

// The drains of a departing peer are bounded: a peer that never answers must not hold the fault thread.
constexpr int DRAIN_STEP_MS = 20;
constexpr int DRAIN_LIMIT_MS = 5000;
// A departing peer's update link drops once everything it sent is acknowledged, or goes silent.
constexpr int DISCONNECT_LIMIT_MS = 20000;
// A message from an unknown sender waits at most this long for its station to become a peer.
constexpr int SENDER_WAIT_MS = 2000;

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

thread_local std::uint32_t DuplicatedObjectStore::s_ulDispatchSender = 0;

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

void DuplicatedObjectStore::WaitUntilPeersSent() {
  for (std::uint32_t ulStation : GetPeerStations()) {
    const bool bSent = WaitWhile([&] {
      ScopedCS lock(m_csPeers);
      const auto it = m_mapPeers.find(ulStation);
      return it != m_mapPeers.end() && it->second->pConnection->IsConnected() && it->second->pConnection->GetQueueSize() > 0;
    });
    if (!bSent)
      Trace::GetInstance()->Output(TRACE_ERRORS, "Gave up waiting %d ms for the update link of station %u to send what it holds",
                                   DRAIN_LIMIT_MS, ulStation);
  }
}

void DuplicatedObjectStore::ForEachPeerLoad(const std::function<void(std::uint32_t, Load&)>& fCall) {
  ScopedCS lock(m_csPeers);
  for (auto& [ulStation, pPeer] : m_mapPeers) fCall(ulStation, pPeer->oLoad);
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
    s_ulDispatchSender = ulSender;
  }
  m_oProtocol.HandleMessage(*oMessage.pMessage);
  s_ulDispatchSender = 0;
}

void DuplicatedObjectStore::OnObserverRegistered(std::uint32_t ulStation, DOHandle dohObserver) {
  ScopedCS lock(m_csPeers);
  const auto it = m_mapPeers.find(ulStation);
  if (!SYSTEMCHECK(it != m_mapPeers.end(), "false")) return;
  it->second->oObserver.Register(dohObserver);
}

void DuplicatedObjectStore::OnObserverUnregistered(std::uint32_t ulStation) {
  ScopedCS lock(m_csPeers);
  const auto it = m_mapPeers.find(ulStation);
  if (!SYSTEMCHECK(it != m_mapPeers.end(), "pPeerDOS!=NULL")) return;
  it->second->oObserver.Unregister();
}

void DuplicatedObjectStore::OnEndOfStream(std::uint32_t ulStation) {
  ScopedCS lock(m_csPeers);
  const auto it = m_mapPeers.find(ulStation);
  if (!SYSTEMCHECK(it != m_mapPeers.end(), "pPeerDOS!=NULL")) return;
  SYSTEMCHECK(!it->second->bAtEOS, "!m_bAtEOS");
  it->second->bAtEOS = true;
}
