/*
 * Holds a thread at a numbered barrier until the primary node reports its release, an error comes
 * or the time runs out. The primary records arrivals in m_oBarrier; a secondary sends it an
 * ARRIVAL message and gets RELEASE or ERROR back, while the primary's own arrival takes the same
 * path without messages. WaitForBarrier sleeps on m_cv until a result is set under m_mutex.
 * Initialize registers the local participant and the release callback, so it comes first. Nodes
 * that join, fail or leave change the participants, and Resignal repeats a pending arrival after a
 * change of primary.
 */
#include "Cluster/BarrierAlgo.h"

#include <chrono>

#include "Cluster/Cluster.h"
#include "Cluster/Node.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

void BarrierAlgo::Initialize() {
  m_oBarrier.SetReleaseCallback(&BarrierAlgo::OnRelease, CallbackValue(this));
  // The local node takes part as participant 0: its ID is not known yet.
  SYSTEMCHECK(m_poCluster->GetLocalNode()->GetID() == NODE_ID_UNDEFINED,
              "m_poCluster->GetLocalNode()->GetID()==NODE_ID_UNDEFINED");
  m_oBarrier.AddNode(NODE_ID_UNDEFINED);
}

// Turns the local node's ID into the key that Initialize registered before the ID was known. On
// node 3, Participant(3) gives NODE_ID_UNDEFINED and Participant(5) gives 5.
std::uint32_t BarrierAlgo::Participant(std::uint32_t ulNode) const {
  return ulNode == m_poCluster->GetLocalNode()->GetID() ? NODE_ID_UNDEFINED : ulNode;
}

// After a time-out m_bReady stays false, so a call with the same ID goes on waiting without
// signalling a second arrival, and also collects a result that came in between.
bool BarrierAlgo::WaitForBarrier(std::int32_t lBarrierID, std::uint32_t ulTimeout) {
  std::unique_lock lock(m_mutex);
  if (m_bReady) {
    if (m_lWaitingAt != Barrier::NO_BARRIER) {
      SystemError::SetLast(SYSTEMERROR_DC_MISMATCHED_BARRIER_ID);
      return false;
    }
    m_bReady = false;
    m_bReleased = m_bError = false;
    m_lWaitingAt = lBarrierID;
    m_ulPrimaryAtArrival = m_poCluster->GetPrimaryID();
    // On the primary the arrival is handled on this thread and can reach code that locks m_mutex,
    // such as the error branch of Arrive. The flags were cleared before, so a result set during
    // the call is kept.
    lock.unlock();
    SignalArrival(lBarrierID);
    lock.lock();
  } else if (m_lWaitingAt != Barrier::NO_BARRIER && m_lWaitingAt != lBarrierID) {
    SystemError::SetLast(SYSTEMERROR_DC_MISMATCHED_BARRIER_ID);
    return false;
  }
  if (!m_cv.wait_for(lock, std::chrono::milliseconds(ulTimeout), [this] { return m_bReleased || m_bError; })) {
    SystemError::SetLast(SYSTEMERROR_DC_BARRIER_TIMEOUT);
    return false;
  }
  m_bReady = true;
  if (m_bError) {
    SystemError::SetLast(m_ulError);
    return false;
  }
  return true;
}

void BarrierAlgo::SignalArrival(std::int32_t lBarrierID) {
  const std::uint32_t ulLocal = m_poCluster->GetLocalNode()->GetID();
  if (m_poCluster->GetRole() == CLUSTER_ROLE_PRIMARY) {
    Arrive(ulLocal, lBarrierID);
    return;
  }
  // HandleMessage extracts the fields in this same order: kind, node, barrier.
  auto pMessage = NewMessage();
  pMessage->AddULong(ARRIVAL).AddULong(ulLocal).AddLong(lBarrierID);
  SendToPrimary(*pMessage, false, true);
}

// Runs on the primary, for its own arrival or a secondary's. A refusal goes back to the node that
// arrived, through the flags here or an ERROR message.
void BarrierAlgo::Arrive(std::uint32_t ulNode, std::int32_t lBarrierID) {
  Trace::GetInstance()->Output(TRACE_BOOKKEEPING, "Cluster %u.  %u arrives at barrier %d", m_poCluster->GetLocalNode()->GetID(),
                               ulNode, lBarrierID);
  if (m_oBarrier.Arrive(Participant(ulNode), lBarrierID)) return;
  SYSTEMCHECK(SystemError::GetLast() == SYSTEMERROR_DC_MISMATCHED_BARRIER_ID,
              "SystemError::GetLast()==SYSTEMERROR_DC_MISMATCHED_BARRIER_ID");
  if (ulNode == m_poCluster->GetLocalNode()->GetID()) {
    std::lock_guard lock(m_mutex);
    m_ulError = SYSTEMERROR_DC_MISMATCHED_BARRIER_ID;
    // With no barrier pending, Resignal does not repeat the refused arrival.
    m_lWaitingAt = Barrier::NO_BARRIER;
    m_bError = true;
    m_cv.notify_all();
    return;
  }
  auto pMessage = NewMessage();
  pMessage->AddULong(ERROR).AddULong(SYSTEMERROR_DC_MISMATCHED_BARRIER_ID);
  SendToNode(*pMessage, ulNode, false, true);
}

CallbackValue BarrierAlgo::OnRelease(CallbackValue node, CallbackValue context) {
  auto* pThis = reinterpret_cast<BarrierAlgo*>(context);
  SYSTEMCHECK(pThis->m_poCluster->GetRole() == CLUSTER_ROLE_PRIMARY, "m_poCluster->GetRole()==CLUSTER_ROLE_PRIMARY");
  if (std::uint32_t(node) == NODE_ID_UNDEFINED) {
    pThis->ReleasedLocally();
    return 0;
  }
  auto pMessage = pThis->NewMessage();
  pMessage->AddULong(RELEASE);
  pThis->SendToNode(*pMessage, std::uint32_t(node), false, true);
  return 0;
}

void BarrierAlgo::ReleasedLocally() {
  std::lock_guard lock(m_mutex);
  Trace::GetInstance()->Output(TRACE_BOOKKEEPING, "Cluster %u.  Barrier %d is released", m_poCluster->GetLocalNode()->GetID(),
                               m_lWaitingAt);
  m_lWaitingAt = Barrier::NO_BARRIER;
  m_bReleased = true;
  m_cv.notify_all();
}

bool BarrierAlgo::HandleMessage(AssembledMessage& oMessage) {
  Trace::GetInstance()->Output(TRACE_BOOKKEEPING, "Received a Barrier message");
  Message& oIn = *oMessage.pMessage;
  std::uint32_t ulKind = 0, ulValue = 0;
  std::int32_t lBarrierID = 0;
  if (!oIn.ExtractULong(ulKind)) return true;
  if (ulKind == ARRIVAL && oIn.ExtractULong(ulValue) && oIn.ExtractLong(lBarrierID)) {
    if (m_poCluster->GetRole() == CLUSTER_ROLE_PRIMARY) Arrive(ulValue, lBarrierID);
  } else if (ulKind == RELEASE) {
    ReleasedLocally();
  } else if (ulKind == ERROR && oIn.ExtractULong(ulValue)) {
    std::lock_guard lock(m_mutex);
    m_ulError = ulValue;
    m_lWaitingAt = Barrier::NO_BARRIER;
    m_bError = true;
    m_cv.notify_all();
  }
  return true;
}

// No role is checked: a secondary keeps the participants too, and has them when it is promoted.
void BarrierAlgo::OnNodeAdded(std::uint32_t ulID) {
  Trace::GetInstance()->Output(TRACE_BOOKKEEPING, "Cluster %u.  %u is a new node", m_poCluster->GetLocalNode()->GetID(), ulID);
  m_oBarrier.AddNode(ulID);
}

void BarrierAlgo::OnNodeFailed(std::uint32_t ulID) {
  Trace::GetInstance()->Output(TRACE_BOOKKEEPING, "Cluster %u.  %u failed", m_poCluster->GetLocalNode()->GetID(), ulID);
  m_oBarrier.RemoveNode(ulID);
}

void BarrierAlgo::OnNodeLeaving(std::uint32_t ulID) {
  Trace::GetInstance()->Output(TRACE_BOOKKEEPING, "Cluster %u.  %u is leaving", m_poCluster->GetLocalNode()->GetID(), ulID);
  m_oBarrier.RemoveNode(ulID);
}

// When the node waits at barrier 7 and the primary changes from 1 to 2, the first call sends the
// arrival again, to node 2; a further call finds the same primary and sends nothing.
void BarrierAlgo::Resignal() {
  std::int32_t lBarrierID = Barrier::NO_BARRIER;
  bool bChanged = false;
  {
    std::lock_guard lock(m_mutex);
    const std::uint32_t ulPrimary = m_poCluster->GetPrimaryID();
    bChanged = m_lWaitingAt != Barrier::NO_BARRIER && ulPrimary != m_ulPrimaryAtArrival;
    if (bChanged) m_ulPrimaryAtArrival = ulPrimary;
    lBarrierID = m_lWaitingAt;
    Trace::GetInstance()->Output(TRACE_BOOKKEEPING, "Cluster %u.  Resignal(%d,%u)? %d", m_poCluster->GetLocalNode()->GetID(),
                                 lBarrierID, ulPrimary, bChanged);
  }
  // Called without m_mutex, because a node that has become primary handles its arrival in Arrive,
  // which may lock it.
  if (bChanged) SignalArrival(lBarrierID);
}
