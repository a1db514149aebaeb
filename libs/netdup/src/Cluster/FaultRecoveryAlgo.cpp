/*
 * Turns a fault detected with a peer node into work on a thread of its own, and spreads the news
 * to the other nodes. SignalFault drops a fault that is already recorded, or that no longer
 * matters because the cluster is terminating or leaving, and otherwise starts a detached
 * ProcessFault thread. That thread cleans up after a failed or leaving node at once; a
 * communication problem is first reported to other nodes in growing rounds, and becomes a node
 * failure when too few of them can be told. On the receiving side, a REPORT makes the node signal
 * the failure itself and broadcast FAILED.
 */
#include "Cluster/FaultRecoveryAlgo.h"

#include <chrono>
#include <system_error>
#include <thread>

#include "Cluster/Cluster.h"
#include "Cluster/Node.h"
#include "Network/Channel.h"
#include "Utility/ObjectThreadRoot.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

namespace {

const char* KindName(std::uint32_t ulKind) {
  switch (ulKind) {
    case FAULT_NODE_FAILURE: return "Node failure";
    case FAULT_COMMUNICATION_PROBLEM: return "Communication problem";
    case FAULT_NODE_LEAVING: return "Node leaving";
    default: SYSTEMCHECK(false, "false"); return "Unknown";
  }
}

void ProcessCommunicationProblem(Cluster* pCluster, std::uint32_t ulFaulty) {
  Trace* pTrace = Trace::GetInstance();
  {
    // The block gives the reference back before the rounds start, so the peer is not held for the
    // whole recovery.
    PeerNodeRef oPeer(pCluster, ulFaulty);
    if (!oPeer) return;
    pTrace->Output(TRACE_FAULTS, "SpinTest to see if %x is in instance of death", ulFaulty);
    bool bDying = false;
    // Polls at 0, 50, ... 1950 ms, 40 checks in all, and stops at the first that finds the peer
    // dying. After the last sleep bDying is still false, which leads on to the reports.
    for (int iWaited = 0; iWaited < 2000 && !(bDying = oPeer->InInstanceOfDeath()); iWaited += 50)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pTrace->Output(TRACE_FAULTS, "Is %x in instance of death? %d", ulFaulty, bDying);
    if (bDying) return;
  }
  FaultRecoveryAlgo& oAlgo = pCluster->GetDispatcher().GetFaultRecovery();
  // The round number is also how many nodes must take the report. With two peers that accept it,
  // rounds 1 and 2 succeed and round 3 fails, about two seconds in, which signals a node failure.
  // The loop then goes on until the peer can no longer be looked up or the cluster leaves.
  for (std::uint32_t ulRound = 1; !pCluster->IsLeaving(); ++ulRound) {
    {
      // Looked up afresh in each round, and released before the one-second sleep so that the sleep
      // does not hold the peer.
      PeerNodeRef oPeer(pCluster, ulFaulty);
      if (!oPeer) return;
      if (!oAlgo.ReportCommunicationProblem(ulFaulty, ulRound)) {
        pTrace->Output(TRACE_FAULTS, "The message wasn't sent");
        SignalFault(pCluster, ulFaulty, FAULT_NODE_FAILURE);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    PeerNodeRef oPeer(pCluster, ulFaulty);
    if (!oPeer) return;
    pTrace->Output(TRACE_FAULTS, "Communication problem with node %u not solved after %u second", ulFaulty, ulRound);
    pTrace->Output(TRACE_FAULTS, "Cluster id: %u and size: %u", pCluster->GetLocalID(), pCluster->NbNodes());
  }
}

// The body of a "Fault Processing" thread, one per signalled fault.
void ProcessFault(Cluster* pCluster, std::uint32_t ulFaulty, std::uint32_t ulKind) {
  NameCurrentThread("Fault Processing");
  Trace* pTrace = Trace::GetInstance();
  pTrace->Output(TRACE_FAULTS, "%u is processing a fault of type <%s> on node %u", pCluster->GetLocalID(), KindName(ulKind), ulFaulty);
  pTrace->Output(TRACE_FAULTS, "[Node %u] Processing a fault of type <%s> on node %u", pCluster->GetLocalID(), KindName(ulKind),
                 ulFaulty);
  // An exception here is the middleware's own fault: traced, then it ends the process as on any of its threads.
  try {
    // Tested again although SignalFault did so: the state may have changed before this thread got
    // to run.
    if (pCluster->GetState() == Cluster::STATE_TERMINATING) {
      pTrace->Output(TRACE_FAULTS, "[Node %u] Fault with %u detected, but the system is terminating anyway...",
                     pCluster->GetLocalID(), ulFaulty);
    } else if (ulKind == FAULT_COMMUNICATION_PROBLEM) {
      ProcessCommunicationProblem(pCluster, ulFaulty);
    } else {
      // The thread was given an ID, not a pointer, because the peer may be gone by now. The
      // reference holds it during the cleanup.
      PeerNodeRef oPeer(pCluster, ulFaulty);
      if (oPeer) pCluster->CleanupNodeFailure(oPeer.Get(), ulKind);
    }
  } catch (const SystemError&) {
    pTrace->Output(TRACE_ERRORS, "Unexpected NetDup exception occured while processing a fault");
    throw;
  } catch (...) {
    pTrace->Output(TRACE_ERRORS, "Unexpected system exception occured while processing a fault");
    throw;
  }
  // Balances the two counts SignalFault raised before starting the thread. ThreadEnded stays last:
  // ProductFacade may free the node once Cluster::WaitForThreads succeeds, so nothing after it may
  // use the cluster.
  pCluster->FaultEnded();
  pCluster->ThreadEnded();
}

}  // namespace

// Holds a reference while the pointer overload runs. An ID that finds no peer counts as a fault
// already dealt with.
void SignalFault(Cluster* pCluster, std::uint32_t ulNodeID, std::uint32_t ulKind) {
  PeerNodeRef oPeer(pCluster, ulNodeID);
  if (!oPeer) {
    Trace::GetInstance()->Output(TRACE_BOOKKEEPING, "Fault with %u detected - but already fixed", ulNodeID);
    return;
  }
  SignalFault(pCluster, oPeer.Get(), ulKind);
}

void SignalFault(Cluster* pCluster, PeerNode* pPeer, std::uint32_t ulKind) {
  if (!SYSTEMCHECK(pPeer != nullptr, "poPeerNode!=NULL") ||
      !SYSTEMCHECK(pPeer->GetCluster() == pCluster, "poPeerNode->GetCluster()==poCluster"))
    return;
  Trace* pTrace = Trace::GetInstance();
  const std::uint32_t ulFaulty = pPeer->GetID();
  // Done before the early returns, so the peer is marked as leaving even when no thread is started
  // for it.
  if (ulKind == FAULT_NODE_LEAVING) pPeer->SetLeaving();
  if (pCluster->GetState() == Cluster::STATE_TERMINATING) {
    pTrace->Output(TRACE_BOOKKEEPING, "GetState says Terminating!!!!");
    pTrace->Output(TRACE_BOOKKEEPING, "[Node %u] Fault with %u detected, but the system is terminating anyway...", pCluster->GetLocalID(),
                   ulFaulty);
    return;
  }
  if (pCluster->IsLeaving()) {
    pTrace->Output(TRACE_BOOKKEEPING, "[Node %u] Fault with %u detected, but the cluster is leaving anyway...", pCluster->GetLocalID(),
                   ulFaulty);
    return;
  }
  // True when there is nothing new to process. A communication problem with a failed peer is
  // dropped, but a failure still passes after a communication problem, which is how
  // ProcessCommunicationProblem escalates.
  const bool bRecorded = ulKind == FAULT_COMMUNICATION_PROBLEM
                             ? pPeer->IsFailed() || pPeer->MarkCommunicationProblem()
                             : pPeer->MarkFailed();
  if (bRecorded) {
    pTrace->Output(TRACE_BOOKKEEPING, "[Node %u] Fault with %u redetected", pCluster->GetLocalID(), ulFaulty);
    return;
  }
  pTrace->Output(TRACE_BOOKKEEPING, "[Node %u] A fault with %u of type <%s> has been signaled", pCluster->GetLocalID(), ulFaulty,
                 KindName(ulKind));
  // Counted before the thread exists: otherwise it could end, and count itself out, before it was
  // counted in.
  pCluster->FaultStarted();
  pCluster->ThreadStarted();
  // The signalling thread is the transport's or a dispatcher's: an exception would end the process there.
  try {
    std::thread(ProcessFault, pCluster, ulFaulty, ulKind).detach();
  } catch (const std::system_error&) {
    SYSTEMCHECK(false, "false");
    // No thread will run to lower the counts, so they are taken back here.
    pCluster->ThreadEnded();
    pCluster->FaultEnded();
  }
}

// Tells other nodes about the faulty one until ulNeeded of them have taken the message. It gives
// up once the sent and failed attempts together cover all the other nodes.
bool FaultRecoveryAlgo::ReportCommunicationProblem(std::uint32_t ulFaultyID, std::uint32_t ulNeeded) {
  auto pMessage = NewMessage();
  const std::uint32_t ulLocal = m_poCluster->GetLocalID();
  pMessage->AddULong(REPORT).AddULong(ulLocal).AddULong(ulFaultyID);
  const std::uint32_t ulOthers = m_poCluster->NbNodes() - 1;
  std::uint32_t ulSent = 0, ulFailed = 0;
  Trace* pTrace = Trace::GetInstance();
  // An ID without a peer changes neither count. A peer that has a communication problem itself, or
  // no connection, counts as failed without a send.
  auto Try = [&](std::uint32_t ulID) {
    PeerNodeRef oPeer(m_poCluster, ulID);
    if (!oPeer) return;
    pTrace->Output(TRACE_FAULTS, "Sending a message to %u about communication problems with %u", ulID, ulFaultyID);
    if (oPeer->HasCommunicationProblem() || oPeer->GetConnection() == nullptr) {
      pTrace->Output(TRACE_FAULTS, "Message not sent - there might be a communication problem with %u", ulID);
      ++ulFailed;
    } else if (oPeer->GetConnection()->Send(*pMessage, true)) {
      pTrace->Output(TRACE_FAULTS, "Message sent");
      ++ulSent;
    } else {
      pTrace->Output(TRACE_FAULTS, "Communication with %u failed", ulID);
      ++ulFailed;
    }
  };
  // The test comes before the decrement: local ID 3 tries 2, 1 and 0, and local ID 0 tries none.
  for (std::uint32_t ulID = ulLocal; ulID-- > 0;) {
    Try(ulID);
    if (ulSent >= ulNeeded) return true;
    if (ulSent + ulFailed >= ulOthers) return false;
  }
  for (std::uint32_t ulID = ulLocal + 1; ulID <= 1024; ++ulID) {
    Try(ulID);
    if (ulSent >= ulNeeded) return true;
    if (ulSent + ulFailed >= ulOthers) return false;
  }
  return ulSent >= ulNeeded;
}

bool FaultRecoveryAlgo::HandleMessage(AssembledMessage& oMessage) {
  Trace::GetInstance()->Output(TRACE_FAULTS, "Received a FaultRecoveryAlgo message");
  Message& oIn = *oMessage.pMessage;
  std::uint32_t ulKind = 0, ulFirst = 0, ulSecond = 0;
  if (!oIn.ExtractULong(ulKind)) return true;
  switch (ulKind) {
    case REPORT:
      // The first value is the reporter and the second the faulty node; only the second is used.
      if (!oIn.ExtractULong(ulFirst) || !oIn.ExtractULong(ulSecond)) break;
      OnNodeFailed(ulSecond);
      return true;
    case FAILED:
      if (!oIn.ExtractULong(ulFirst)) break;
      // Not broadcast again, unlike a REPORT, so the news does not echo between nodes.
      SignalFault(m_poCluster, ulFirst, FAULT_NODE_FAILURE);
      return true;
    default:
      Trace::GetInstance()->Output(TRACE_ERRORS, "Received a message with an invalid message type (%x)", ulKind);
      SYSTEMCHECK(false, "false");
      return true;
  }
  Trace::GetInstance()->Output(TRACE_ERRORS, "Received a FaultRecoveryAlgo message too short for its type (%x)",
                               ulKind);
  return true;
}

void FaultRecoveryAlgo::OnNodeFailed(std::uint32_t ulID) {
  PeerNodeRef oPeer(m_poCluster, ulID);
  // Several nodes may report the same peer: once it is marked as failed, further reports cause no
  // new broadcast.
  if (!oPeer || oPeer->IsFailed()) return;
  SignalFault(m_poCluster, oPeer.Get(), FAULT_NODE_FAILURE);
  auto pMessage = NewMessage();
  pMessage->AddULong(FAILED).AddULong(ulID);
  SendToAll(*pMessage, false, false, true);
}
