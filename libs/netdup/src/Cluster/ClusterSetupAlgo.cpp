/*
 * Carries a node into the cluster, from both ends of the exchange. The joiner sends its request in
 * Join and blocks in WaitForResponse, while HandleMessage, called by the dispatcher, posts the
 * denial, the accept and the completion to it. On the primary, HandleJoinRequest checks the
 * joiner, gives it an ID, accepts it, links it with the other nodes and reports completion last.
 * The two ends of the joiner share the local node's ID: it must be set before the accept is
 * posted, because Join tells an accept from a denial by it.
 */
#include "Cluster/ClusterSetupAlgo.h"

#include <chrono>
#include <thread>

#include "Cluster/Cluster.h"
#include "Cluster/Node.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"


// Blocks through two answers, first the accept or denial, then the completion. They are posted by
// HandleMessage, so the thread that dispatches messages must stay free while this waits.
bool ClusterSetupAlgo::Join() {
  Trace* pTrace = Trace::GetInstance();
  Node* pNode = m_poCluster->GetLocalNode();
  Message oRequest;
  WriteJoinRequest(oRequest, pNode->GetNetwork()->GetNetworkRef(), pNode->GetAuthenticationInfo());
  pTrace->Output(TRACE_JOIN, "[Node %u] Secondary node sends a join request via:", m_poCluster->GetLocalID());
  if (!m_poCluster->SendToPrimary(oRequest)) {
    SystemError::SetLast(SYSTEMERROR_DC_JOIN_FAILED);
    return false;
  }
  pTrace->Output(TRACE_JOIN, "[Node %u] Waiting for a join response!", m_poCluster->GetLocalID());
  std::unique_ptr<Message> pResponse;
  if (!WaitForResponse(pResponse, -1)) return false;
  // An empty answer does not come from the primary: ReleaseWaiters puts it there to end the wait
  // when the node is leaving.
  if (!pResponse) {
    SYSTEMCHECK(m_poCluster->IsLeaving(), "m_poCluster->IsLeaving()");
    SystemError::SetLast(SYSTEMERROR_DC_JOIN_FAILED);
    return false;
  }
  // HandleMessage stores the assigned ID before it posts an accept, so an ID still undefined here
  // means the answer is a denial.
  if (pNode->GetID() == NODE_ID_UNDEFINED) {
    std::uint32_t ulReason = DENY_NO_REASON;
    NetworkRef oPrimary;
    // An unreadable denial is still a denial.
    if (!ReadJoinDenial(*pResponse, ulReason, oPrimary)) ulReason = DENY_NO_REASON;
    // The reason and the reference are already copied out. The message has to be given back before
    // a redirection, which enters Join again and waits for new answers.
    ReleaseResponse(pResponse);
    switch (ulReason) {
      case DENY_NOT_PRIMARY:
        pTrace->Output(TRACE_JOIN, "[Node %u] Join has been denied: node is not primary.  Use following Netref: ",
                       m_poCluster->GetLocalID());
        oPrimary.Trace(TRACE_JOIN);
        return TransitiveJoin(oPrimary);
      case DENY_NOT_READY:
        pTrace->Output(TRACE_JOIN, "[Node %u] Join failed - secondary and not ready", m_poCluster->GetLocalID());
        break;
      case DENY_AUTHENTICATION:
        pTrace->Output(TRACE_JOIN, "[Node %u] Join has been denied: authentication failed", m_poCluster->GetLocalID());
        break;
      default:
        pTrace->Output(TRACE_JOIN, "[Node %u] Join has been denied without a reason", m_poCluster->GetLocalID());
        break;
    }
    // A node that is not ready gives the general join failure, and the remaining reasons reaching
    // this line give a refusal.
    SystemError::SetLast(JoinDenialError(ulReason));
    return false;
  }
  pTrace->Output(TRACE_JOIN, "[Node %u] Join request accepted.", m_poCluster->GetLocalID());
  ReleaseResponse(pResponse);
  pTrace->Output(TRACE_JOIN, "[Node %u] Waiting for a join complete message", m_poCluster->GetLocalID());
  // This second wait ends once the primary has run its node-added callbacks and linked this node
  // with the others.
  if (!WaitForResponse(pResponse, -1)) return false;
  if (!pResponse) {
    SystemError::SetLast(SYSTEMERROR_DC_JOIN_FAILED);
    return false;
  }
  ReleaseResponse(pResponse);
  pTrace->Output(TRACE_JOIN, "[Node %u] Joined the cluster", m_poCluster->GetLocalID());
  return true;
}

// Follows a denial to the primary it names, for one hop only. If B sends this node to C and C
// sends it on to D, the flag is already set and the attempt ends, so two nodes naming each other
// cannot keep it going.
bool ClusterSetupAlgo::TransitiveJoin(const NetworkRef& oPrimary) {
  if (m_bTransitiveJoin) {
    Trace::GetInstance()->Output(TRACE_JOIN,
                                 "[Node %u] Already in a transitive join attempt, and it didn't work.  That's enough, I quit.",
                                 m_poCluster->GetLocalID());
    SystemError::SetLast(SYSTEMERROR_DC_JOIN_FAILED);
    return false;
  }
  m_bTransitiveJoin = true;
  // Looked up before ChangePrimary, while the primary ID still leads to the old node. The
  // reference held here must be given back on both the failing and the succeeding path.
  PeerNode* pOld = m_poCluster->GetPeerNode(m_poCluster->GetPrimaryID());
  if (!m_poCluster->ChangePrimary(oPrimary)) {
    if (pOld != nullptr) m_poCluster->ReleasePeerNode(pOld);
    return false;
  }
  // A count of 1 is the reference held here. Anything above it is another user of the old
  // primary's node, so the release waits for them to finish.
  if (pOld != nullptr) {
    while (pOld->GetRefCount() > 1) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    m_poCluster->ReleasePeerNode(pOld);
  }
  if (!Join()) return false;
  m_bTransitiveJoin = false;
  return true;
}

void ClusterSetupAlgo::BroadcastNodeLeaving() {
  auto pMessage = NewMessage();
  pMessage->AddULong(NODE_LEAVING).AddULong(m_poCluster->GetLocalID());
  Trace::GetInstance()->Output(TRACE_JOIN, "[Node %u] Broadcasting a node leaving message", m_poCluster->GetLocalID());
  // Sent reliably, without stopping at a failed send and without reporting one: the node leaves
  // whatever the outcome.
  SendToAll(*pMessage, false, false, true);
}

void ClusterSetupAlgo::TellToAddNode(PeerNode* pTarget, PeerNode* pNode) {
  // A bare Message rather than NewMessage, because WriteAddNode puts the algorithm key in itself;
  // NewMessage would write it twice.
  Message oMessage;
  WriteAddNode(oMessage, pNode->GetNetworkRef(), pNode->GetID());
  Trace::GetInstance()->Output(TRACE_JOIN, "[Node %u] Telling %u to add node %u", m_poCluster->GetLocalID(), pTarget->GetID(),
                               pNode->GetID());
  SendToPeer(oMessage, pTarget, false, true);
}

// The requester is no peer, so there is no connection to answer on. A temporary node supplies one
// for this single message, and if it cannot be set up the denial is not sent.
void ClusterSetupAlgo::Deny(const NetworkRef& oRequester, std::uint32_t ulReason, const NetworkRef* pPrimary) {
  Message oDenial;
  WriteJoinDenial(oDenial, ulReason, pPrimary);
  PeerNode* pTemporary = new PeerNode(m_poCluster);
  if (pTemporary->InitFromNetRef(oRequester)) pTemporary->GetConnection()->Send(oDenial, true);
  delete pTemporary;
}

// Requests are taken one at a time. The promotions lock keeps the role from changing between the
// test and the answer; the early returns need not release it, since the dispatcher calls
// UnlockPromotions after the handler returns or throws.
void ClusterSetupAlgo::HandleJoinRequest(AssembledMessage& oMessage) {
  std::lock_guard lock(m_mutexJoinRequests);
  LockPromotions();
  Trace* pTrace = Trace::GetInstance();
  const std::uint32_t ulLocal = m_poCluster->GetLocalID();
  NetworkRef oJoiner;
  AuthenticationInfo oAuthentication;
  // Without a port there is nowhere to send a denial, so such a request is dropped unanswered.
  if (!ReadJoinRequest(*oMessage.pMessage, oJoiner, oAuthentication) || oJoiner.GetPort(0) == 0) {
    pTrace->Output(TRACE_ERRORS, "[Node %u] Dropped a join request that does not read whole", ulLocal);
    return;
  }
  pTrace->Output(TRACE_JOIN, "[Node %u] Received a join request from: ", ulLocal);
  oJoiner.Trace(TRACE_JOIN);
  if (oMessage.bHasSender) {
    oJoiner.SetCurrentAddress(oMessage.oSender.GetIP());
    pTrace->Output(TRACE_JOIN, "Updated it to...");
    oJoiner.Trace(TRACE_JOIN);
  }
  Node* pNode = m_poCluster->GetLocalNode();
  if (m_poCluster->GetRole() == CLUSTER_ROLE_PRIMARY) {
    // Checked before an ID is requested, so a refused joiner uses none up.
    if (!pNode->GetAuthenticationInfo().Compare(oAuthentication)) {
      Deny(oJoiner, DENY_AUTHENTICATION, nullptr);
      return;
    }
    pTrace->Output(TRACE_JOIN, "Requesting a ID!");
    const std::uint32_t ulID = m_poCluster->GetDispatcher().GetIDGeneration().GetID(0);
    pTrace->Output(TRACE_JOIN, "Got ID %u", ulID);
    // Without an ID or a connection the joiner is never admitted; it is told so rather than left waiting.
    if (ulID == 0 || m_poCluster->AddPeerNode(oJoiner, ulID, false) == 0) {
      pTrace->Output(TRACE_JOIN, "No ID is available!!!");
      Deny(oJoiner, DENY_NO_REASON, nullptr);
      return;
    }
    PeerNodeRef oPeer(m_poCluster, ulID);
    if (!oPeer) return;
    Message oAccept;
    WriteJoinAccept(oAccept, ulID, pNode->GetNetwork()->GetNetworkRef(), ulLocal);
    pTrace->Output(TRACE_JOIN, "[Node %u] Sending join accept, assigning ID %u", ulLocal, ulID);
    // The accept goes out before the callbacks and the linking, so the joiner is sent its ID
    // first. Both ends then exclude that ID in their own generators, as other nodes do on an
    // add-node message.
    SendToPeer(oAccept, oPeer.Get(), false, true);
    m_poCluster->GetDispatcher().GetIDGeneration().ExcludeID(0, ulID);
    // The node-added callbacks, then every live node and the newcomer learn each other.
    m_poCluster->NotifyNodeAdded(oPeer.Get());
    m_poCluster->LinkNewNode(oPeer.Get());
    // Must stay the last step: it ends the joiner's second wait, and Join then reports success.
    auto pComplete = NewMessage();
    pComplete->AddULong(JOIN_COMPLETE);
    pTrace->Output(TRACE_JOIN, "[Node %u] Sending join complete to %u", ulLocal, ulID);
    SendToPeer(*pComplete, oPeer.Get(), false, true);
    return;
  }
  if (m_poCluster->GetRole() == CLUSTER_ROLE_SECONDARY && m_poCluster->IsReady()) {
    PeerNodeRef oPrimary(m_poCluster, m_poCluster->GetPrimaryID());
    if (!oPrimary) return;
    pTrace->Output(TRACE_JOIN, "[Node %u] Deny the join - I'm a secondary node. Propose NetRef: ", ulLocal);
    const NetworkRef oPrimaryRef = oPrimary->GetNetworkRef();
    oPrimaryRef.Trace(TRACE_JOIN);
    Deny(oJoiner, DENY_NOT_PRIMARY, &oPrimaryRef);
    return;
  }
  pTrace->Output(TRACE_JOIN, "[Node %u] Deny the join - I'm a secondary node and not ready!", ulLocal);
  Deny(oJoiner, DENY_NOT_READY, nullptr);
}

// Returns true when the message is finished with, and the dispatcher then takes it off its count.
// False means it was handed to PostResponse and stays counted until ReleaseResponse. The
// dispatcher has already read the key, so the kind comes next.
bool ClusterSetupAlgo::HandleMessage(AssembledMessage& oMessage) {
  Trace* pTrace = Trace::GetInstance();
  Message& oIn = *oMessage.pMessage;
  const std::uint32_t ulLocal = m_poCluster->GetLocalID();
  std::uint32_t ulKind = 0;
  if (!oIn.ExtractULong(ulKind)) return true;
  switch (ulKind) {
    case JOIN_REQUEST:
      HandleJoinRequest(oMessage);
      return true;
    case JOIN_DENIED:
      // Only a joiner waits for a denial.
      if (!SYSTEMCHECK(ulLocal == NODE_ID_UNDEFINED, "m_poCluster->GetLocalNode()->GetID()==NODE_ID_UNDEFINED"))
        return true;
      // Key and kind are already read, so ReadJoinDenial in Join starts at the reason.
      PostResponse(std::move(oMessage.pMessage));
      return false;
    case JOIN_ACCEPT: {
      std::uint32_t ulID = 0, ulPrimaryID = 0;
      NetworkRef oPrimary;
      if (ulLocal != NODE_ID_UNDEFINED || !ReadJoinAccept(oIn, ulID, oPrimary, ulPrimaryID)) {
        pTrace->Output(TRACE_ERRORS, "[Node %u] Dropped a join accept", ulLocal);
        return true;
      }
      pTrace->Output(TRACE_JOIN, "[Node %u] Received a join accept from:", ulLocal);
      if (oMessage.bHasSender) {
        oPrimary.SetCurrentAddress(oMessage.oSender.GetIP());
        pTrace->Output(TRACE_JOIN, "Updated address to...");
      }
      oPrimary.Trace(TRACE_JOIN);
      // The ID and the primary's reference must be in place before PostResponse wakes Join, which
      // reads the ID at once.
      m_poCluster->GetLocalNode()->SetID(ulID);
      m_poCluster->GetDispatcher().GetIDGeneration().ExcludeID(0, ulID);
      m_poCluster->SetPrimaryNetRef(oPrimary, ulPrimaryID);
      PostResponse(std::move(oMessage.pMessage));
      return false;
    }
    case JOIN_COMPLETE:
      pTrace->Output(TRACE_JOIN, "[Node %u] Received a join complete message...", ulLocal);
      PostResponse(std::move(oMessage.pMessage));
      return false;
    case ADD_NODE: {
      NetworkRef oRef;
      std::uint32_t ulID = 0;
      // A node may hear of itself or of a peer it already has; both are ignored, so a repeated
      // message adds nothing twice.
      if (!ReadAddNode(oIn, oRef, ulID) || ulID == ulLocal || PeerNodeRef(m_poCluster, ulID)) return true;
      pTrace->Output(TRACE_JOIN, "[Node %u] Received a add node message: Adding node %u", ulLocal, ulID);
      m_poCluster->AddPeerNode(oRef, ulID, true);
      m_poCluster->GetDispatcher().GetIDGeneration().ExcludeID(0, ulID);
      return true;
    }
    case NODE_LEAVING: {
      std::uint32_t ulID = 0;
      if (!oIn.ExtractULong(ulID)) return true;
      pTrace->Output(TRACE_JOIN, "[Node %u] Received a node leaving message from %u", ulLocal, ulID);
      m_poCluster->SignalNodeLeaving(ulID);
      return true;
    }
    default:
      pTrace->Output(TRACE_ERRORS, "Received a message with an invalid message type (%x)", ulKind);
      SYSTEMCHECK(false, "false");
      return true;
  }
}
