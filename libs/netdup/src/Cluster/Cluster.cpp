/*
 * Keeps one node's view of its cluster: the list of peer nodes, which of them is primary, and the
 * channel they talk through. A node starts with InitAsPrimary or InitAsSecondary and ends with
 * Leave, then Close or the destructor. Peer nodes are owned by the list and counted by their
 * users, so a node deleted while in use is only marked and goes with its last release. When a node
 * fails, CleanupNodeFailure elects a primary if needed, calls the registered callbacks and drops
 * the node. m_csMain guards the list and the primary pointer, and is taken again by threads that
 * already hold it.
 */
#include "Cluster/Cluster.h"

#include <chrono>
#include <thread>

#include "Cluster/Node.h"
#include "Network/UDPTransport.h"
#include "Session/NetworkSignature.h"
#include "Utility/SpinTest.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

namespace {
// Shared by all clusters of the process; while it is null, GetState returns 0.
std::atomic<std::uint32_t (*)()> s_pfState{nullptr};

void Sleep(std::uint32_t ulMs) { std::this_thread::sleep_for(std::chrono::milliseconds(ulMs)); }
}  // namespace

Cluster::Cluster(Node* pLocalNode) : m_poDispatcher(std::make_unique<ClusterDispatcher>()), m_poLocalNode(pLocalNode) {
  Trace::GetInstance()->Output(TRACE_BOOKKEEPING, "Associating a cluster to the dispatcher.  Cluster has ID %u",
                               pLocalNode->GetID());
  m_poDispatcher->Associate(this);
}

Cluster::~Cluster() {
  SYSTEMCHECK(m_bLeaving || m_usRole == CLUSTER_ROLE_NONE, "m_bLeaving");
  // An owner that cannot keep the cluster alive past a late thread waits for it here without end.
  if (!m_bClosed) Close(NO_LIMIT);
  // The channel goes first: no message reaches the algorithms once they go.
  m_poLocalNode->GetNetwork()->DeleteChannel(m_pChannel);
  m_pChannel = nullptr;
  m_poDispatcher.reset();
}

// May be called again after it gave up: the list and the primary pointer were emptied the first
// time, so a second call just goes on waiting. The destructor relies on this when m_bClosed is
// still false.
bool Cluster::Close(std::uint32_t ulLimitMs) {
  m_bLeaving = true;
  PeerNode* pPrimary = nullptr;
  std::list<PeerNode*> listLeft;
  {
    ScopedCS lock(m_csMain);
    pPrimary = std::exchange(m_pPrimaryPeerNode, nullptr);
    listLeft.swap(m_listPeerNodes);
  }
  // Closing a connection waits for the transport's thread: never under the main lock.
  if (pPrimary != nullptr) ReleasePeerNode(pPrimary);
  // The release above leaves an unmarked primary alive, because the list still owns it; it is
  // deleted here with the others. A node already marked is skipped, since a second DeletePeerNode
  // would count it twice.
  for (PeerNode* pPeer : listLeft)
    if (!pPeer->IsMarkedForDeletion()) DeletePeerNode(pPeer);
  // A node marked for deletion goes with its holders' last release, which takes the cluster's lock and
  // closes the node's connection on the cluster's channel.
  for (std::uint32_t ulWaited = 0; m_ulNbMarkedForDeletion > 0; ulWaited += 100) {
    if (ulWaited >= ulLimitMs) {
      Trace::GetInstance()->Output(TRACE_ERRORS, "[Node %u] Gave up waiting %u ms for %u peer nodes marked for deletion",
                                   GetLocalID(), ulWaited, m_ulNbMarkedForDeletion.load());
      return false;
    }
    if (ulWaited == SpinTest::LONG_WAIT_MS) SYSTEMCHECK(false, "m_avPeerNodesMarkedForDeletion.Get()>0");
    SpinTest::ReportLongWait(ulWaited, __FILE_NAME__, __LINE__, "m_avPeerNodesMarkedForDeletion.Get()==0");
    Sleep(100);
  }
  m_bClosed = WaitForThreads(ulLimitMs);
  return m_bClosed;
}

bool Cluster::CreateChannel() {
  if (m_pChannel == nullptr) m_pChannel = m_poLocalNode->GetNetwork()->CreateChannel(0, m_poDispatcher.get());
  return m_pChannel != nullptr;
}

// Port 0 makes a primary that neither creates a channel nor listens.
bool Cluster::InitAsPrimary(std::uint16_t usPort) {
  m_usRole = CLUSTER_ROLE_PRIMARY;
  Trace* pTrace = Trace::GetInstance();
  pTrace->Output(TRACE_JOIN, "Cluster is initialized as a primary node.");
  pTrace->Output(TRACE_JOIN, "Cluster connection port is set to %d.  Ready to listen", usPort);
  if (usPort != 0) CreateChannel();
  // The dispatcher is told before the port opens, as messages may come in once Listen succeeds; a
  // failed Listen is reported to it below.
  m_poDispatcher->NotifyInitializedAsPrimary();
  m_usPrimaryPortNumber = usPort;
  if (usPort != 0) {
    if (!m_pChannel->Listen(usPort)) {
      // A port in use: no session started, and another port may be tried or a session joined.
      m_usRole = CLUSTER_ROLE_NONE;
      m_poDispatcher->NotifyInitAsPrimaryFailed();
      return false;
    }
    m_bListensToPrimaryPort = true;
  }
  UpdateProbeAnswer();
  // Set last: until then CleanupNodeFailure returns without doing anything.
  m_bReady = true;
  return true;
}

// Publishes the local signature as the answer to probes, or withdraws it when the node is not a
// host. The answer is built from the signature as it is now, so this must run again after the host
// flag changes, as BecomePrimary does.
void Cluster::UpdateProbeAnswer() {
  if (m_pChannel == nullptr) return;
  const NetworkSignature* pSignature = GetLocalNetworkSignature();
  if (pSignature == nullptr || !pSignature->GetHostFlag()) {
    m_pChannel->GetTransport().SetProbeAnswer(nullptr);
    return;
  }
  Message oAnswer;
  pSignature->Write(oAnswer);
  m_pChannel->GetTransport().SetProbeAnswer(oAnswer.GetBuffer());
}

bool Cluster::InitAsSecondary(const char* szAddress, std::uint16_t usPort) {
  m_usPrimaryPortNumber = usPort;
  m_usRole = CLUSTER_ROLE_SECONDARY;
  Trace* pTrace = Trace::GetInstance();
  pTrace->Output(TRACE_JOIN, "Cluster is initialized as a secondary node.");
  pTrace->Output(TRACE_JOIN, "Ready to listen on cluster connection port");
  if (usPort != 0) CreateChannel();
  if (m_pChannel == nullptr || !m_pChannel->Listen(0)) return false;
  m_bListensToDynamicPort = true;
  pTrace->Output(TRACE_JOIN, "Secondary node connecting to primary <%s,%d>", szAddress, usPort);
  {
    ScopedCS lock(m_csMain);
    auto* pPrimary = new PeerNode(this);
    pTrace->Output(TRACE_JOIN, "Primary peer node <%s,%x> created, to bootstrap the cluster", szAddress, usPort);
    if (!pPrimary->InitFromAddress(szAddress, usPort)) {
      delete pPrimary;
      return false;
    }
    // The primary's real ID is not known before the join, so 1 stands in for it until
    // SetPrimaryNetRef sets the ID.
    pPrimary->SetID(1);
    m_listPeerNodes.push_back(pPrimary);
    // GetPeerNode adds a reference, which m_pPrimaryPeerNode holds until the primary is replaced
    // or the cluster closes.
    m_pPrimaryPeerNode = GetPeerNode(1);
  }
  if (!m_poDispatcher->GetSetup().Join()) return false;
  {
    // Looked up through GetPrimaryID, because the ID may have changed from 1 during the join. The
    // callbacks hear of the primary here, after the join and without the main lock.
    PeerNodeRef oPrimary(this, GetPrimaryID());
    if (oPrimary) Call(m_mapAdded, oPrimary.Get());
  }
  m_poDispatcher->NotifyJoined();
  if (ShouldGrabPrimaryPort()) GrabPrimaryPort(0);
  m_bReady = true;
  return true;
}

std::uint32_t Cluster::GetLocalID() const { return m_poLocalNode->GetID(); }

// The local node is not in the list, hence the 1: two peers make three nodes.
std::uint32_t Cluster::NbNodes() {
  ScopedCS lock(m_csMain);
  return std::uint32_t(m_listPeerNodes.size() + 1);
}

// A null primary pointer means that the local node is the primary; BecomePrimary sets it so.
std::uint32_t Cluster::GetPrimaryID() {
  ScopedCS lock(m_csMain);
  return m_pPrimaryPeerNode != nullptr ? m_pPrimaryPeerNode->GetID() : m_poLocalNode->GetID();
}

// The node comes back with a reference added, which the caller must give back with
// ReleasePeerNode; an unknown ID gives null. Search and AddRef share one lock, so the node cannot
// be deleted between them.
PeerNode* Cluster::GetPeerNode(std::uint32_t ulID) {
  ScopedCS lock(m_csMain);
  for (PeerNode* pPeer : m_listPeerNodes)
    if (pPeer->GetID() == ulID) {
      pPeer->AddRef();
      return pPeer;
    }
  return nullptr;
}

std::uint32_t Cluster::GetPeerIDAt(const SocketAddress& oAddress) {
  ScopedCS lock(m_csMain);
  for (PeerNode* pPeer : m_listPeerNodes)
    if (pPeer->GetConnection() != nullptr && pPeer->GetConnection()->GetAddress() == oAddress) return pPeer->GetID();
  return NODE_ID_UNDEFINED;
}

// A count of 0 alone deletes nothing, since the list owns a node that is not marked. Together with
// DeletePeerNode this gives one deletion, by whichever comes last: the mark or the final release.
void Cluster::ReleasePeerNode(PeerNode* pPeer) {
  ScopedCS lock(m_csMain);
  SYSTEMCHECK(pPeer->GetRefCount() != 0, "pPeer->GetRefCount()!=0");
  if (pPeer->Release() == 0 && pPeer->IsMarkedForDeletion()) {
    delete pPeer;
    // Lowered after the delete: Close waits for 0 and must not go on while the node is still being
    // destroyed.
    --m_ulNbMarkedForDeletion;
  }
}

// Returns the ID, or 0 when the node cannot be set up from its network reference.
std::uint32_t Cluster::AddPeerNode(const NetworkRef& oRef, std::uint32_t ulID, bool bNotify) {
  {
    ScopedCS lock(m_csMain);
    Trace::GetInstance()->Output(TRACE_JOIN, "Node %u is added to the cluster.  It has netref:", ulID);
    oRef.Trace(TRACE_JOIN);
    auto* pPeer = new PeerNode(this);
    if (!pPeer->InitFromNetRef(oRef)) {
      delete pPeer;
      SystemError::SetLast(SYSTEMERROR_DC_JOIN_FAILED);
      return 0;
    }
    pPeer->SetID(ulID);
    m_listPeerNodes.push_back(pPeer);
    Trace::GetInstance()->Output(TRACE_JOIN, "The cluster now contains %u nodes", NbNodes());
  }
  if (bNotify) {
    // The main lock is free again while the callbacks run, so the node is looked up anew and held
    // by a reference; it may have gone in the meantime.
    PeerNodeRef oPeer(this, ulID);
    if (oPeer) Call(m_mapAdded, oPeer.Get());
  }
  return ulID;
}

// Takes the node out of the list without deleting it; the caller still has to pass it to
// DeletePeerNode.
void Cluster::RemovePeerNode(PeerNode* pPeer) {
  ScopedCS lock(m_csMain);
  m_listPeerNodes.remove(pPeer);
}

// Deletes the node now if nobody holds it, otherwise leaves that to the last ReleasePeerNode. Call
// it once per node, after taking the node out of the list.
void Cluster::DeletePeerNode(PeerNode* pPeer) {
  ScopedCS lock(m_csMain);
  pPeer->MarkForDeletion();
  if (pPeer->GetRefCount() == 0) {
    delete pPeer;
    return;
  }
  Trace::GetInstance()->Output(TRACE_FAULTS, "%p is now in instance of death", static_cast<void*>(pPeer));
  ++m_ulNbMarkedForDeletion;
}

// On the primary itself there is no primary peer, so the call fails with
// SYSTEMERROR_NET_NOT_CONNECTED.
bool Cluster::SendToPrimary(const Message& oMessage) {
  ScopedCS lock(m_csMain);
  if (!SYSTEMCHECK(m_pPrimaryPeerNode != nullptr, "m_pPrimaryPeerNode!=NULL") ||
      m_pPrimaryPeerNode->GetConnection() == nullptr) {
    SystemError::SetLast(SYSTEMERROR_NET_NOT_CONNECTED);
    return false;
  }
  return m_pPrimaryPeerNode->GetConnection()->Send(oMessage, true);
}

// A node that is skipped does not count as a failure, and without bStopOnFailure the result is
// true even when a send fails.
bool Cluster::SendToAll(const Message& oMessage, bool bStopOnFailure, bool bReliable) {
  ScopedCS lock(m_csMain);
  for (PeerNode* pPeer : m_listPeerNodes) {
    if (pPeer->HasCommunicationProblem() || pPeer->GetConnection() == nullptr) continue;
    if (!pPeer->GetConnection()->Send(oMessage, bReliable) && bStopOnFailure) return false;
  }
  return true;
}

// The call runs under the main lock while the list is walked, so it must not remove the node it is
// given.
void Cluster::ForEachPeerNode(const std::function<void(PeerNode*)>& fCall) {
  ScopedCS lock(m_csMain);
  for (PeerNode* pPeer : m_listPeerNodes) fCall(pPeer);
}

int Cluster::Register(CallbackList& mapList, NodeCallback fCall) {
  std::lock_guard lock(m_mutexCallbacks);
  mapList.emplace(m_iNextCookie, std::move(fCall));
  return m_iNextCookie++;
}

void Cluster::Unregister(CallbackList& mapList, int iCookie) {
  std::lock_guard lock(m_mutexCallbacks);
  mapList.erase(iCookie);
}

// Works on a copy so that a callback may register or unregister without blocking on the mutex. A
// callback unregistered after the copy was made can still be called once.
void Cluster::Call(CallbackList& mapList, PeerNode* pPeer) {
  CallbackList mapCopy;
  {
    std::lock_guard lock(m_mutexCallbacks);
    mapCopy = mapList;
  }
  for (auto& [iCookie, fCall] : mapCopy) fCall(pPeer);
}

void Cluster::SignalNodeLeaving(std::uint32_t ulID) { SignalFault(this, ulID, FAULT_NODE_LEAVING); }

void Cluster::CleanupNodeFailure(PeerNode* pPeer, std::uint32_t ulKind) {
  Trace* pTrace = Trace::GetInstance();
  const std::uint32_t ulLocal = m_poLocalNode->GetID();
  if (!m_bReady) {
    pTrace->Output(TRACE_FAULTS, "I'd like to clean up failure of node %u... But my initialization hasn't even been completed",
                   pPeer->GetID());
    return;
  }
  const bool bPrimary = pPeer->GetRole() == CLUSTER_ROLE_PRIMARY;
  pTrace->Output(TRACE_FAULTS, "[Node %u] Cleaning up failure of node %u (%s)", ulLocal, pPeer->GetID(),
                 bPrimary ? "the primary" : "a secondary");
  try {
    // The election comes first, so the callbacks already find the new primary; the failed node
    // leaves the list after them, so they can still look it up.
    if (bPrimary) ConductElection();
    Call(ulKind == FAULT_NODE_LEAVING ? m_mapLeaving : m_mapFailure, pPeer);
    pTrace->Output(TRACE_FAULTS, "Will call RemovePeerNode(%p) - id %u", static_cast<void*>(pPeer), pPeer->GetID());
    RemovePeerNode(pPeer);
    if (!pPeer->IsMarkedForDeletion()) {
      pTrace->Output(TRACE_FAULTS, "Will call DeletePeerNode(%p) - id %u", static_cast<void*>(pPeer), pPeer->GetID());
      DeletePeerNode(pPeer);
    }
  } catch (const SystemError&) {
    pTrace->Output(TRACE_ERRORS, "Unexpected NetDup exception while cleaning up node failure");
    throw;
  } catch (...) {
    pTrace->Output(TRACE_ERRORS, "Unexpected exception while cleaning up node failure");
    throw;
  }
  pTrace->Output(TRACE_FAULTS, "CleanupNodeFailure done");
  // The failed node may have held the primary port on this machine, so the next in line tries to
  // take it over, with retries in case the port is not free yet.
  if (ShouldGrabPrimaryPort()) GrabPrimaryPort(1000);
}

void Cluster::SetStateFunction(std::uint32_t (*pfState)()) { s_pfState = pfState; }

std::uint32_t Cluster::GetState() const {
  // Read once, so that the test and the call use the same pointer.
  std::uint32_t (*pfState)() = s_pfState;
  return pfState != nullptr ? pfState() : 0;
}

void Cluster::ThreadStarted() {
  std::lock_guard lock(m_mutexCounts);
  ++m_ulNbThreads;
}

void Cluster::ThreadEnded() {
  std::lock_guard lock(m_mutexCounts);
  --m_ulNbThreads;
  // Notified under the lock, so that WaitForThreads cannot return, and the cluster be destroyed,
  // while the condition variable is in use here.
  m_cvCounts.notify_all();
}

void Cluster::FaultStarted() {
  std::lock_guard lock(m_mutexCounts);
  ++m_ulNbFaults;
}

void Cluster::FaultEnded() {
  std::lock_guard lock(m_mutexCounts);
  --m_ulNbFaults;
  m_cvCounts.notify_all();
}

bool Cluster::WaitForFaults(std::uint32_t ulLimitMs) {
  std::unique_lock lock(m_mutexCounts);
  for (std::uint32_t ulDelay = 0; m_ulNbFaults > 0; ulDelay += 100) {
    if (ulDelay >= ulLimitMs) {
      SYSTEMCHECK(false, "ulDelay<60000");
      Trace::GetInstance()->Output(TRACE_ERRORS, "[Node %u] Gave up waiting %u ms for the processing of %u faults", GetLocalID(),
                                   ulDelay, m_ulNbFaults);
      return false;
    }
    if (ulDelay > 0 && ulDelay % 1000 == 0)
      Trace::GetInstance()->Output(TRACE_FAULTS, "Waiting for fault processing  on cluster %p to terminate (%u ms, %u faults)",
                                   static_cast<void*>(this), ulDelay, m_ulNbFaults);
    m_cvCounts.wait_for(lock, std::chrono::milliseconds(100));
  }
  return true;
}

bool Cluster::WaitForThreads(std::uint32_t ulLimitMs) {
  std::unique_lock lock(m_mutexCounts);
  for (std::uint32_t ulDelay = 0; m_ulNbThreads > 0; ulDelay += 100) {
    if (ulDelay >= ulLimitMs) {
      Trace::GetInstance()->Output(TRACE_ERRORS, "[Node %u] Gave up waiting %u ms for %u fault threads", GetLocalID(), ulDelay,
                                   m_ulNbThreads);
      return false;
    }
    if (ulDelay > 0 && ulDelay % 1000 == 0)
      Trace::GetInstance()->Output(TRACE_FAULTS, "Waiting for threads on cluster %p to terminate (%u ms, %u threads)",
                                   static_cast<void*>(this), ulDelay, m_ulNbThreads);
    SpinTest::ReportLongWait(ulDelay, __FILE_NAME__, __LINE__, "m_ulNbThreads==0");
    // Ends early when the count reaches 0; otherwise the full 100 ms have passed, as the loop
    // counts them.
    m_cvCounts.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_ulNbThreads == 0; });
  }
  return true;
}

// m_bLeaving is set first, as it stops LinkNewNode and the retries of GrabPrimaryPort. The goodbye
// goes out while the peer nodes are still in the list; Close drops them later.
bool Cluster::Leave(std::uint32_t ulLimitMs) {
  m_bLeaving = true;
  m_poDispatcher->GetSetup().BroadcastNodeLeaving();
  m_poDispatcher->ReleaseWaiters();
  // An answer that no thread took any more (its waiter was let go) holds nobody; a handler still running
  // uses the algorithms, so its owner must keep them alive when the leave gives up on it (InHandler).
  bool bReady = true;
  for (std::uint32_t ulWaited = 0; !m_poDispatcher->ReadyToLeave(); ulWaited += 100) {
    if (ulWaited >= ulLimitMs) {
      SYSTEMCHECK(false, "!m_poDispatcher->ReadyToLeave()");
      Trace::GetInstance()->Output(TRACE_ERRORS, "[Node %u] Gave up waiting %u ms for the cluster messages in dispatch%s",
                                   GetLocalID(), ulWaited, m_poDispatcher->InHandler() ? " (a handler still runs)" : "");
      bReady = false;
      break;
    }
    if (m_poDispatcher->InHandler()) SpinTest::ReportLongWait(ulWaited, __FILE_NAME__, __LINE__, "!m_poDispatcher->InHandler()");
    Sleep(100);
  }
  // WaitForFaults stands first so that it runs even when the wait above gave up.
  return WaitForFaults() && bReady;
}

void Cluster::LinkNewNode(PeerNode* pNewPeer) {
  ScopedCS lock(m_csMain);
  for (PeerNode* pPeer : m_listPeerNodes) {
    // New nodes are appended, so stopping here links the new node with those before it. With 2, 3,
    // 4 in the list, linking 3 covers the pair 2-3, and linking 4 covers 2-4 and 3-4.
    if (pPeer == pNewPeer || m_bLeaving) break;
    if (pPeer->InInstanceOfDeath()) continue;
    Trace::GetInstance()->Output(TRACE_JOIN, "Adding an arc to the graph: from %u to %u", pPeer->GetID(), pNewPeer->GetID());
    m_poDispatcher->GetSetup().TellToAddNode(pPeer, pNewPeer);
    Trace::GetInstance()->Output(TRACE_JOIN, "Adding an arc to the graph: from %u to %u", pNewPeer->GetID(), pPeer->GetID());
    m_poDispatcher->GetSetup().TellToAddNode(pNewPeer, pPeer);
  }
}

bool Cluster::ChangePrimary(const NetworkRef& oRef) {
  SYSTEMCHECK(!m_bReady, "!m_bReady");
  PeerNode* pOld = nullptr;
  {
    ScopedCS lock(m_csMain);
    pOld = m_pPrimaryPeerNode;
    if (!SYSTEMCHECK(pOld != nullptr, "m_pPrimaryPeerNode!=NULL")) return false;
    Trace::GetInstance()->Output(TRACE_PRIMARY_CHANGE, "Changing the primary node - releasing ref (ref count was %u)...",
                                 pOld->GetRefCount());
    RemovePeerNode(pOld);
    // The reference held by m_pPrimaryPeerNode makes this a mark only; pOld stays valid until
    // ReleasePeerNode below.
    DeletePeerNode(pOld);
  }
  // Waits without the main lock, so that fault handling that needs it can finish before the old
  // primary is released.
  Sleep(500);
  WaitForFaults();
  ScopedCS lock(m_csMain);
  m_pPrimaryPeerNode = nullptr;
  ReleasePeerNode(pOld);
  if (AddPeerNode(oRef, 1, false) == 0) return false;
  m_pPrimaryPeerNode = GetPeerNode(1);
  return true;
}

void Cluster::SetPrimaryNetRef(const NetworkRef& oRef, std::uint32_t ulPrimaryID) {
  ScopedCS lock(m_csMain);
  if (!SYSTEMCHECK(m_pPrimaryPeerNode != nullptr, "m_pPrimaryPeerNode!=NULL")) return;
  m_pPrimaryPeerNode->SetNetworkRef(oRef);
  m_pPrimaryPeerNode->SetID(ulPrimaryID);
}

// Among the nodes on one machine the lowest ID gets the port. Node 4 stands back if node 3 runs on
// its machine, but not for node 2 on another one; dying nodes do not count.
bool Cluster::ShouldGrabPrimaryPort() {
  if (m_bListensToPrimaryPort || m_usPrimaryPortNumber == 0) return false;
  const std::uint32_t ulLocal = m_poLocalNode->GetID();
  const std::uint32_t ulMachine = m_poLocalNode->GetMachineID();
  bool bWin = true;
  ForEachPeerNode([&](PeerNode* pPeer) {
    if (pPeer->GetID() >= ulLocal || pPeer->InInstanceOfDeath()) return;
    Trace::GetInstance()->Output(TRACE_FAULTS, "Checking if I should grab the primary port.  Comparing against node %u",
                                 pPeer->GetID());
    Trace::GetInstance()->Output(TRACE_FAULTS, "My machine ID: %x.  His: %x:", ulMachine, pPeer->GetMachineID());
    if (pPeer->GetMachineID() == ulMachine) bWin = false;
  });
  Trace::GetInstance()->Output(TRACE_FAULTS, bWin ? "I win!" : "The other machine wins");
  return bWin;
}

// Makes at least two attempts unless it succeeds or the cluster is leaving. A timeout of 0 gives
// two without a sleep; 1000 gives twelve with nine sleeps of 100 ms, so the caller is held for
// about 900 ms.
void Cluster::GrabPrimaryPort(std::uint32_t ulTimeout) {
  Trace* pTrace = Trace::GetInstance();
  const std::uint32_t ulLocal = m_poLocalNode->GetID();
  pTrace->Output(TRACE_FAULTS, "Attempting to grab the primary port");
  for (std::uint32_t ulElapsed = 0; !m_bLeaving;) {
    if (m_pChannel->Listen(m_usPrimaryPortNumber)) {
      m_bListensToPrimaryPort = true;
      pTrace->Output(TRACE_FAULTS, "[Node %u] I'm now bound to the default port <%d>", ulLocal, m_usPrimaryPortNumber);
      return;
    }
    if (ulTimeout < ulElapsed) {
      pTrace->Output(TRACE_FAULTS, "Node couldn't bind to the default port.");
      return;
    }
    pTrace->Output(TRACE_FAULTS, "[Node %u] I can't bind to the default port <%d> - I'll try again.", ulLocal,
                   m_usPrimaryPortNumber);
    ulElapsed += 100;
    if (ulElapsed < ulTimeout) Sleep(100);
  }
}

// Each node decides alone, by the lowest ID among itself and the living peers, leaving out the old
// primary. With primary 1 gone and nodes 2, 4 and 5 left, node 4 elects 2, while node 2 finds
// itself and becomes primary.
void Cluster::ConductElection() {
  Trace::GetInstance()->Output(TRACE_FAULTS, "Conducting an election");
  for (;;) {
    std::uint32_t ulCandidate = m_poLocalNode->GetID();
    ForEachPeerNode([&](PeerNode* pPeer) {
      if (pPeer != m_pPrimaryPeerNode && !pPeer->InInstanceOfDeath() && pPeer->GetID() < ulCandidate)
        ulCandidate = pPeer->GetID();
    });
    if (ulCandidate == m_poLocalNode->GetID()) {
      BecomePrimary();
      return;
    }
    // The peer may have been removed since the scan; then the loop elects again from the nodes
    // that remain.
    if (PeerNode* pPeer = GetPeerNode(ulCandidate)) {
      ElectPrimary(pPeer);
      return;
    }
  }
}

// Takes over the caller's reference to the peer as the one m_pPrimaryPeerNode holds, so the caller
// must not release it. m_csPromotions keeps the change and its notice together when promotions
// come close upon each other.
void Cluster::ElectPrimary(PeerNode* pPeer) {
  ScopedCS promotions(m_csPromotions);
  Trace::GetInstance()->Output(TRACE_PRIMARY_CHANGE, "[Node %u] Elected %u as the new primary", m_poLocalNode->GetID(), pPeer->GetID());
  {
    ScopedCS lock(m_csMain);
    if (m_pPrimaryPeerNode != nullptr) ReleasePeerNode(m_pPrimaryPeerNode);
    m_pPrimaryPeerNode = pPeer;
  }
  m_poDispatcher->NotifyNewPrimary(pPeer);
}

void Cluster::BecomePrimary() {
  ScopedCS promotions(m_csPromotions);
  SYSTEMCHECK(m_usRole == CLUSTER_ROLE_SECONDARY, "m_usRole==CLUSTER_ROLE_SECONDARY");
  m_usRole = CLUSTER_ROLE_PRIMARY;
  {
    ScopedCS lock(m_csMain);
    // From here GetPrimaryID gives the local ID.
    if (m_pPrimaryPeerNode != nullptr) ReleasePeerNode(std::exchange(m_pPrimaryPeerNode, nullptr));
  }
  Trace::GetInstance()->Output(TRACE_PRIMARY_CHANGE, "[Node %u] I've been elected as the new primary", m_poLocalNode->GetID());
  // The flag must be set before UpdateProbeAnswer, which withdraws the answer when it is false.
  if (NetworkSignature* pSignature = GetLocalNetworkSignature()) pSignature->SetHostFlag(true);
  UpdateProbeAnswer();
  // Told last, when the role and the primary ID already show the local node as primary.
  m_poDispatcher->NotifyPromotedToPrimary();
}
