#include "Cluster/ClusterDispatcher.h"

#include <chrono>

#include "Cluster/Cluster.h"
#include "Cluster/ClusterSetupMessages.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

void ClusterDispatcher::Associate(Cluster* pCluster) {
  m_poCluster = pCluster;
  RegisterAlgorithm(ALGO_CLUSTER_SETUP, &m_oSetup);
  RegisterAlgorithm(ALGO_ID_GENERATION, &m_oIDGeneration);
  RegisterAlgorithm(ALGO_FAULT_RECOVERY, &m_oFaultRecovery);
  RegisterAlgorithm(ALGO_BARRIER, &m_oBarrier);
  RegisterAlgorithm(ALGO_TIMESYNC, &m_oTimeSync);
}

void ClusterDispatcher::RegisterAlgorithm(std::uint32_t ulKey, DCAlgorithm* pAlgorithm) {
  pAlgorithm->Associate(m_poCluster, ulKey);
  m_mapAlgorithms[ulKey] = pAlgorithm;
}

DCAlgorithm* ClusterDispatcher::GetAlgorithm(std::uint32_t ulKey) const {
  auto it = m_mapAlgorithms.find(ulKey);
  return it == m_mapAlgorithms.end() ? nullptr : it->second;
}

void ClusterDispatcher::TraceInvalidKey(std::uint32_t ulKey) {
  Trace::GetInstance()->Output(TRACE_ERRORS, "Cluster Dispatcher received an invalid algo key (%x)", ulKey);
}

bool ClusterDispatcher::FromStranger(const AssembledMessage& oMessage, std::uint32_t ulKey) const {
  if (!oMessage.bHasSender || m_poCluster->GetPeerIDAt(oMessage.oSender) != NODE_ID_UNDEFINED) return false;
  // Only a join request may come from a station that is not a peer yet.
  std::uint32_t ulKind = 0;
  const Message& oIn = *oMessage.pMessage;
  return ulKey != ALGO_CLUSTER_SETUP || !oIn.GetBuffer()->Read(&ulKind, sizeof ulKind, oIn.GetReadPosition()) ||
         ulKind != JOIN_REQUEST;
}

namespace {
// The dispatch thread marks itself in the dispatcher before it tests the leave, and clears the mark once
// done: a leave that starts in between sees the mark and waits for it, where it would otherwise find no
// message in dispatch yet and let the algorithms be freed under the handler about to run.
class InDispatcher {
 public:
  InDispatcher(std::atomic<bool>& bMark, std::atomic<bool>& bHandling) : m_bMark(bMark), m_bHandling(bHandling) {
    m_bMark = true;
  }
  ~InDispatcher() {
    m_bHandling = false;
    m_bMark = false;
  }
  InDispatcher(const InDispatcher&) = delete;
  InDispatcher& operator=(const InDispatcher&) = delete;

 private:
  std::atomic<bool>& m_bMark;
  std::atomic<bool>& m_bHandling;
};
}  // namespace

bool ClusterDispatcher::BeginHandling() {
  const std::scoped_lock lock(m_mutexHandling);
  m_bHandling = m_poCluster != nullptr && !m_poCluster->IsLeaving();
  return m_bHandling;
}

bool ClusterDispatcher::InHandler() const {
  // Under the lock, a round's test of the leave is wholly before or wholly after this: a leave that began
  // before this call is seen by every later entry, which handles nothing.
  const std::scoped_lock lock(m_mutexHandling);
  return m_bHandling;
}

void ClusterDispatcher::HandleMessage(AssembledMessage& oMessage) {
  const InDispatcher oMark(m_bInHandler, m_bHandling);
  if (!SYSTEMCHECK(m_poCluster != nullptr, "m_poCluster!=NULL") || !BeginHandling()) return;
  std::uint32_t ulKey = 0;
  DCAlgorithm* pAlgorithm = oMessage.pMessage->ExtractULong(ulKey) ? GetAlgorithm(ulKey) : nullptr;
  if (pAlgorithm == nullptr) {
    TraceInvalidKey(ulKey);
    return;
  }
  if (FromStranger(oMessage, ulKey)) {
    // A station the primary has just added may speak before its add-node message reaches this node:
    // the message waits for its sender to become a peer, a while, in its order.
    if (m_dequeHeld.size() >= MAX_HELD) DropHeld("too many held");
    m_dequeHeld.push_back(Held{std::move(oMessage), pAlgorithm, std::chrono::steady_clock::now()});
    return;
  }
  Dispatch(pAlgorithm, oMessage);
  ReleaseHeld();
}

void ClusterDispatcher::Dispatch(DCAlgorithm* pAlgorithm, AssembledMessage& oMessage) {
  ++m_lNbInDispatch;
  bool bDone = false;
  try {
    bDone = pAlgorithm->HandleMessage(oMessage);
  } catch (const SystemError&) {
    AbandonDispatch(pAlgorithm, "NetDup");
    throw;
  } catch (...) {
    AbandonDispatch(pAlgorithm, "system");
    throw;
  }
  pAlgorithm->UnlockPromotions();
  if (bDone) --m_lNbInDispatch;
}

void ClusterDispatcher::AbandonDispatch(DCAlgorithm* pAlgorithm, const char* szKind) {
  // The handler kept nothing, and must not keep elections out once its exception has gone on.
  pAlgorithm->UnlockPromotions();
  --m_lNbInDispatch;
  Trace::GetInstance()->Output(TRACE_ERRORS, "DCAlgorithm %x threw a %s exception", pAlgorithm->GetKey(), szKind);
}

void ClusterDispatcher::OnIdle() {
  const InDispatcher oMark(m_bInHandler, m_bHandling);
  if (BeginHandling())
    ReleaseHeld();
  else
    m_dequeHeld.clear();
}

void ClusterDispatcher::DropHeld(const char* szWhy) {
  Trace::GetInstance()->Output(TRACE_ERRORS, "Cluster Dispatcher dropped a message from a station that is no peer (%s):",
                               szWhy);
  m_dequeHeld.front().oMessage.oSender.Trace(TRACE_ERRORS);
  m_dequeHeld.pop_front();
}

void ClusterDispatcher::ReleaseHeld() {
  const auto tNow = std::chrono::steady_clock::now();
  for (std::size_t ui = 0; ui < m_dequeHeld.size();) {
    Held& oHeld = m_dequeHeld[ui];
    if (m_poCluster->IsLeaving()) {
      m_dequeHeld.clear();
      return;
    }
    if (m_poCluster->GetPeerIDAt(oHeld.oMessage.oSender) != NODE_ID_UNDEFINED) {
      Held oNow = std::move(oHeld);
      m_dequeHeld.erase(m_dequeHeld.begin() + std::ptrdiff_t(ui));
      Dispatch(oNow.pAlgorithm, oNow.oMessage);
      continue;
    }
    if (ui == 0 && tNow - oHeld.tHeld >= std::chrono::milliseconds(HOLD_MS)) {
      DropHeld("it did not become one in time");
      continue;
    }
    ++ui;
  }
}

void ClusterDispatcher::OnMalformed(const SocketAddress& oSender) {
  const InDispatcher oMark(m_bInHandler, m_bHandling);
  if (!BeginHandling()) return;
  const std::uint32_t ulID = m_poCluster->GetPeerIDAt(oSender);
  if (ulID == NODE_ID_UNDEFINED) return;
  Trace::GetInstance()->Output(TRACE_ERRORS, "Node %u sent a message that lies about its size", ulID);
  SignalFault(m_poCluster, ulID, FAULT_COMMUNICATION_PROBLEM);
}

void ClusterDispatcher::NotifyInitializedAsPrimary() {
  for (auto& [ulKey, pAlgorithm] : m_mapAlgorithms) pAlgorithm->OnInitializedAsPrimary();
}
void ClusterDispatcher::NotifyInitAsPrimaryFailed() {
  for (auto& [ulKey, pAlgorithm] : m_mapAlgorithms) pAlgorithm->OnInitAsPrimaryFailed();
}
void ClusterDispatcher::NotifyJoined() {
  for (auto& [ulKey, pAlgorithm] : m_mapAlgorithms) pAlgorithm->OnJoined();
}
void ClusterDispatcher::NotifyPromotedToPrimary() {
  for (auto& [ulKey, pAlgorithm] : m_mapAlgorithms) pAlgorithm->OnPromotedToPrimary();
}
void ClusterDispatcher::NotifyNewPrimary(PeerNode* pPeer) {
  for (auto& [ulKey, pAlgorithm] : m_mapAlgorithms) pAlgorithm->OnNewPrimary(pPeer);
}
void ClusterDispatcher::ReleaseWaiters() {
  for (auto& [ulKey, pAlgorithm] : m_mapAlgorithms) pAlgorithm->ReleaseWaiters();
}
