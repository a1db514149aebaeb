#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>

#include "Cluster/ClusterDispatcher.h"
#include "Cluster/PeerNode.h"
#include "Utility/CriticalSection.h"

class Channel;
class Message;
class Node;

// The nodes of a session as one node sees them: a peer node for every other node, the primary, the
// algorithms that keep them in step, the election of a new primary when it fails, the cleanup after
// failed and leaving nodes, and the well-known primary port held by the lowest node of each machine.
class Cluster {
 public:
  typedef std::function<void(PeerNode*)> NodeCallback;

  explicit Cluster(Node* pLocalNode);
  ~Cluster();
  Cluster(const Cluster&) = delete;
  Cluster& operator=(const Cluster&) = delete;

  bool InitAsPrimary(std::uint16_t usPort);
  bool InitAsSecondary(const char* szAddress, std::uint16_t usPort);
  // How long a leave waits for the cluster's messages in dispatch, and the close for the fault threads and
  // the peer nodes' last holders, before they give up.
  static constexpr std::uint32_t DISPATCH_WAIT_LIMIT_MS = 20000;
  static constexpr std::uint32_t NO_LIMIT = 0xFFFFFFFF;
  // Tells the peers, lets every waiting thread go, waits for the handler running and the answers not yet
  // taken (up to the limit), then for the faults under way (bounded). False, traced, when a limit passed
  // first; when a handler still runs (GetDispatcher().InHandler()), the algorithms and the cluster must stay.
  bool Leave(std::uint32_t ulLimitMs = DISPATCH_WAIT_LIMIT_MS);
  // Before the destruction: lets the peer nodes go and waits for their last holders and for the fault
  // threads. False, traced, when the limit passed first: those threads use the cluster, the node with its
  // network and channels, the dispatcher and the store, so the owner keeps them all alive (Abandoned).
  // A cluster destroyed unclosed closes without a limit.
  bool Close(std::uint32_t ulLimitMs = DISPATCH_WAIT_LIMIT_MS);
  // Until no fault thread runs; false, traced, when the limit passed first.
  bool WaitForThreads(std::uint32_t ulLimitMs = DISPATCH_WAIT_LIMIT_MS);

  std::uint16_t GetRole() const { return m_usRole; }
  Node* GetLocalNode() const { return m_poLocalNode; }
  // The local node's ID: 0 until it is set by the session's start or the join.
  std::uint32_t GetLocalID() const;
  bool IsLeaving() const { return m_bLeaving; }
  bool IsReady() const { return m_bReady; }
  std::uint32_t NbNodes();
  std::uint32_t GetPrimaryID();
  DCAlgorithm* GetAlgorithm(std::uint32_t ulKey) const { return m_poDispatcher->GetAlgorithm(ulKey); }
  ClusterDispatcher& GetDispatcher() { return *m_poDispatcher; }
  Channel* GetChannel() const { return m_pChannel; }
  CriticalSection& GetPromotionsLock() { return m_csPromotions; }
  bool ListensToPrimaryPort() const { return m_bListensToPrimaryPort; }

  // A reference is added; null when unknown. Every reference goes back through ReleasePeerNode.
  PeerNode* GetPeerNode(std::uint32_t ulID);
  // The ID of the peer whose connection reaches that address (a port of the peer's own), else
  // NODE_ID_UNDEFINED: how a received message is told from a stranger's.
  std::uint32_t GetPeerIDAt(const SocketAddress& oAddress);
  void ReleasePeerNode(PeerNode* pPeer);
  // The ID, or 0 with SYSTEMERROR_DC_JOIN_FAILED when the node cannot be reached.
  std::uint32_t AddPeerNode(const NetworkRef& oRef, std::uint32_t ulID, bool bNotify);
  void RemovePeerNode(PeerNode* pPeer);
  void DeletePeerNode(PeerNode* pPeer);
  bool SendToPrimary(const Message& oMessage);
  bool SendToAll(const Message& oMessage, bool bStopOnFailure, bool bReliable);
  void ForEachPeerNode(const std::function<void(PeerNode*)>& fCall);
  std::uint32_t GetNbMarkedForDeletion() const { return m_ulNbMarkedForDeletion; }

  int RegisterNodeAddedCallback(NodeCallback fCall) { return Register(m_mapAdded, std::move(fCall)); }
  int RegisterNodeFailureCallback(NodeCallback fCall) { return Register(m_mapFailure, std::move(fCall)); }
  int RegisterNodeLeavingCallback(NodeCallback fCall) { return Register(m_mapLeaving, std::move(fCall)); }
  void UnregisterNodeAddedCallback(int iCookie) { Unregister(m_mapAdded, iCookie); }
  void UnregisterNodeFailureCallback(int iCookie) { Unregister(m_mapFailure, iCookie); }
  void UnregisterNodeLeavingCallback(int iCookie) { Unregister(m_mapLeaving, iCookie); }

  void NotifyNodeAdded(PeerNode* pPeer) { Call(m_mapAdded, pPeer); }
  void SignalNodeLeaving(std::uint32_t ulID);
  void CleanupNodeFailure(PeerNode* pPeer, std::uint32_t ulKind);
  // The application's state (STATE_TERMINATING as it ends), through the function the application installs.
  static constexpr std::uint32_t STATE_TERMINATING = 3;
  std::uint32_t GetState() const;
  static void SetStateFunction(std::uint32_t (*pfState)());

  // How long a leave or a change of primary waits for the faults under way before it goes on without them.
  static constexpr std::uint32_t FAULT_WAIT_LIMIT_MS = 60000;
  // Until no fault is being processed; false, traced, when the limit passed first. Nothing is freed by
  // the callers that go on: the destruction waits for the fault threads themselves.
  bool WaitForFaults(std::uint32_t ulLimitMs = FAULT_WAIT_LIMIT_MS);

  void ThreadStarted();
  void ThreadEnded();
  void FaultStarted();
  void FaultEnded();

  // The join's steps on this node.
  void LinkNewNode(PeerNode* pNewPeer);
  bool ChangePrimary(const NetworkRef& oRef);
  void SetPrimaryNetRef(const NetworkRef& oRef, std::uint32_t ulPrimaryID);
  // Answers LAN scans with the local signature while its host flag is set (or stops answering).
  void UpdateProbeAnswer();
  bool ShouldGrabPrimaryPort();
  void GrabPrimaryPort(std::uint32_t ulTimeout);

 private:
  typedef std::map<int, NodeCallback> CallbackList;
  int Register(CallbackList& mapList, NodeCallback fCall);
  void Unregister(CallbackList& mapList, int iCookie);
  void Call(CallbackList& mapList, PeerNode* pPeer);
  bool CreateChannel();
  void ConductElection();
  void ElectPrimary(PeerNode* pPeer);
  void BecomePrimary();

  CriticalSection m_csMain;        // the peer list and the primary peer
  CriticalSection m_csPromotions;  // taken before m_csMain when both are needed
  Channel* m_pChannel = nullptr;
  std::unique_ptr<ClusterDispatcher> m_poDispatcher;
  Node* m_poLocalNode;
  PeerNode* m_pPrimaryPeerNode = nullptr;
  std::list<PeerNode*> m_listPeerNodes;
  std::atomic<std::uint32_t> m_ulNbMarkedForDeletion{0};
  std::mutex m_mutexCounts;
  std::condition_variable m_cvCounts;
  std::uint32_t m_ulNbThreads = 0;
  std::uint32_t m_ulNbFaults = 0;
  std::atomic<std::uint16_t> m_usRole{CLUSTER_ROLE_NONE};
  std::mutex m_mutexCallbacks;
  CallbackList m_mapAdded, m_mapFailure, m_mapLeaving;
  int m_iNextCookie = 1;
  std::uint16_t m_usPrimaryPortNumber = 0;
  std::atomic<bool> m_bListensToPrimaryPort{false};
  bool m_bListensToDynamicPort = false;
  std::atomic<bool> m_bLeaving{false};
  std::atomic<bool> m_bReady{false};
  bool m_bClosed = false;
};
