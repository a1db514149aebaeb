/*
 * Gives the cluster's algorithms their common base: callbacks for node events, sending with fault
 * reports, and the hand-over of an answer to a waiting thread. The hand-over is a single slot
 * guarded by m_mutexResponse: PostResponse fills it, WaitForResponse empties it, and the receiver
 * then calls ReleaseResponse so that the dispatcher's count comes down. Associate must come before
 * any sending or waiting.
 */
#include "Cluster/DCAlgorithm.h"

#include <chrono>
#include <thread>

#include "Cluster/Cluster.h"
#include "Cluster/FaultRecoveryAlgo.h"
#include "Cluster/PeerNode.h"
#include "Network/Channel.h"
#include "Utility/SpinTest.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

// Without a cluster nothing was registered. Otherwise the callbacks hold this object's address and
// must go before it does, so the cluster has to outlive the algorithm.
DCAlgorithm::~DCAlgorithm() {
  if (m_poCluster == nullptr) return;
  m_poCluster->UnregisterNodeAddedCallback(m_aiCookies[0]);
  m_poCluster->UnregisterNodeFailureCallback(m_aiCookies[1]);
  m_poCluster->UnregisterNodeLeavingCallback(m_aiCookies[2]);
}

void DCAlgorithm::Associate(Cluster* pCluster, std::uint32_t ulKey) {
  SYSTEMCHECK(!m_poCluster, "!m_poCluster");
  SYSTEMCHECK(m_ulKey == ALGO_UNKNOWN, "m_ulKey==ALGO_UNKNOWN");
  m_poCluster = pCluster;
  m_ulKey = ulKey;
  m_aiCookies[0] = pCluster->RegisterNodeAddedCallback([this](PeerNode* p) { OnNodeAdded(p->GetID()); });
  m_aiCookies[1] = pCluster->RegisterNodeFailureCallback([this](PeerNode* p) { OnNodeFailed(p->GetID()); });
  m_aiCookies[2] = pCluster->RegisterNodeLeavingCallback([this](PeerNode* p) { OnNodeLeaving(p->GetID()); });
  Initialize();
}

std::unique_ptr<Message> DCAlgorithm::NewMessage() const {
  SYSTEMCHECK(m_poCluster != nullptr, "m_poCluster!=NULL");
  SYSTEMCHECK(m_ulKey != ALGO_UNKNOWN, "m_ulKey!=ALGO_UNKNOWN");
  auto pMessage = std::make_unique<Message>();
  pMessage->AddULong(m_ulKey);
  return pMessage;
}

bool DCAlgorithm::SendToNode(const Message& oMessage, std::uint32_t ulID, bool bReportFailure, bool bReliable) {
  PeerNodeRef oPeer(m_poCluster, ulID);
  // A node that is no longer a peer counts as success, so callers see no failure for it.
  return !oPeer || SendToPeer(oMessage, oPeer.Get(), bReportFailure, bReliable);
}

bool DCAlgorithm::SendToPeer(const Message& oMessage, PeerNode* pPeer, bool bReportFailure, bool bReliable) {
  ChannelConnection* pConnection = pPeer->GetConnection();
  if (pConnection != nullptr && pConnection->Send(oMessage, bReliable)) return true;
  // The fault is signalled in either case; bReportFailure only decides what the caller is told.
  SignalFault(m_poCluster, pPeer, FAULT_COMMUNICATION_PROBLEM);
  return !bReportFailure;
}

bool DCAlgorithm::SendToPrimary(const Message& oMessage, bool bReportFailure, bool bReliable) {
  return SendToNode(oMessage, m_poCluster->GetPrimaryID(), bReportFailure, bReliable);
}

bool DCAlgorithm::SendToAll(const Message& oMessage, bool bStopOnFailure, bool bReportFailure, bool bReliable) {
  const bool bSent = m_poCluster->SendToAll(oMessage, bStopOnFailure, bReliable);
  return bSent || !bReportFailure;
}

bool DCAlgorithm::WaitForResponse(std::unique_ptr<Message>& pResponse, std::int32_t lTimeout) {
  {
    std::lock_guard lock(m_mutexResponse);
    // Counted before queueing on m_mutexRequest, so that ReleaseWaiters also sees threads that
    // have not begun to wait. The lock is dropped first, because the thread ahead needs it to
    // finish.
    ++m_ulNbInWait;
  }
  std::lock_guard request(m_mutexRequest);
  std::unique_lock lock(m_mutexResponse);
  SYSTEMCHECK(m_bWaitingForResponse == false, "m_bWaitingForResponse==false");
  m_bWaitingForResponse = true;
  auto bArrived = [this] { return m_bHasResponse; };
  bool bGot = true;
  if (lTimeout < 0)
    m_cvResponse.wait(lock, bArrived);
  else
    bGot = m_cvResponse.wait_for(lock, std::chrono::milliseconds(lTimeout), bArrived);
  if (bGot) {
    pResponse = std::move(m_pResponse);
    m_bHasResponse = false;
  }
  m_bWaitingForResponse = false;
  --m_ulNbInWait;
  // Wakes a PostResponse waiting for the slot to empty and a ReleaseWaiters watching the count.
  m_cvResponse.notify_all();
  if (!bGot) SystemError::SetLast(SYSTEMERROR_GEN_TIMEOUT);
  return bGot;
}

// Waits a limited time for the previous answer to be taken, then replaces it. The replaced message
// will never reach ReleaseResponse, so its dispatch count is settled here.
void DCAlgorithm::PostResponse(std::unique_ptr<Message> pResponse) {
  std::unique_lock lock(m_mutexResponse);
  const std::uint32_t ulLimitMs = m_ulAnswerWaitLimitMs;
  if (!m_cvResponse.wait_for(lock, std::chrono::milliseconds(ulLimitMs), [this] { return !m_bHasResponse; })) {
    SpinTest::TraceTimeout(__FILE_NAME__, __LINE__, "!m_bHasResponse");
    Trace::GetInstance()->Output(TRACE_ERRORS, "[Node %u] An answer of the algorithm %x was not taken in %u ms: the next one replaces it",
                                 m_poCluster->GetLocalID(), m_ulKey, ulLimitMs);
    // A null answer (a released wait's) was never counted in dispatch.
    if (m_pResponse) {
      m_pResponse.reset();
      m_poCluster->GetDispatcher().MessageDone();
    }
  }
  m_pResponse = std::move(pResponse);
  m_bHasResponse = true;
  m_cvResponse.notify_all();
}

// Lets waiting threads go one by one, each with an empty answer. The 5 s run once from the start:
// with three threads waiting, the second and third are not given 5 s more.
void DCAlgorithm::ReleaseWaiters() {
  auto tStart = std::chrono::steady_clock::now();
  std::unique_lock lock(m_mutexResponse);
  while (m_ulNbInWait > 0) {
    // A thread already waiting may still get its real response; after 5 s it is let go all the same, so
    // that leaving never hangs on a peer that will not answer.
    if (m_bWaitingForResponse && std::chrono::steady_clock::now() - tStart < std::chrono::seconds(5)) {
      m_cvResponse.wait_for(lock, std::chrono::milliseconds(10));
      continue;
    }
    // An answer already in the slot is left for its waiter, not overwritten.
    if (!m_bHasResponse) {
      m_pResponse.reset();
      m_bHasResponse = true;
      m_cvResponse.notify_all();
    }
    m_cvResponse.wait_for(lock, std::chrono::milliseconds(10));
  }
}

void DCAlgorithm::ReleaseResponse(std::unique_ptr<Message>& pResponse) {
  if (!pResponse) return;
  pResponse.reset();
  m_poCluster->GetDispatcher().MessageDone();
}

void DCAlgorithm::LockPromotions() {
  m_poCluster->GetPromotionsLock().Enter();
  SYSTEMCHECK(!m_bPromotionsLocked, "!m_bPromotionsLocked");
  m_bPromotionsLocked = true;
}

// The dispatcher calls this after every handler, so it does nothing if no lock was taken. The flag
// is cleared before Leave, while the lock still protects it from the next thread to enter.
void DCAlgorithm::UnlockPromotions() {
  if (!m_bPromotionsLocked) return;
  m_bPromotionsLocked = false;
  m_poCluster->GetPromotionsLock().Leave();
}
