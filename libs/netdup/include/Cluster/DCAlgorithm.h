#pragma once
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "Cluster/ClusterSetupMessages.h"
#include "Network/MessageParts.h"

class Cluster;
class PeerNode;

// The base of every cluster algorithm: its key, its messages, sends to one node, the primary or all, the
// one request/response wait of a thread that needs an answer, and the node and role notifications.
class DCAlgorithm {
 public:
  virtual ~DCAlgorithm();
  DCAlgorithm() = default;
  DCAlgorithm(const DCAlgorithm&) = delete;
  DCAlgorithm& operator=(const DCAlgorithm&) = delete;

  void Associate(Cluster* pCluster, std::uint32_t ulKey);
  std::uint32_t GetKey() const { return m_ulKey; }

  virtual void Initialize() {}
  // The read position is after the key. True: the channel may delete the message; false: the algorithm
  // kept it (moved out of oMessage) and hands it back through ReleaseResponse.
  virtual bool HandleMessage(AssembledMessage& oMessage) = 0;
  virtual void OnInitializedAsPrimary() {}
  // The start as primary failed (its port is taken): what OnInitializedAsPrimary set up is put back, so
  // that the node may yet join a session or start one again.
  virtual void OnInitAsPrimaryFailed() {}
  virtual void OnJoined() {}
  virtual void OnPromotedToPrimary() {}
  virtual void OnNodeAdded(std::uint32_t) {}
  virtual void OnNodeFailed(std::uint32_t) {}
  virtual void OnNodeLeaving(std::uint32_t) {}
  virtual void OnNewPrimary(PeerNode*) {}

  // A message that starts with this algorithm's key.
  std::unique_ptr<Message> NewMessage() const;
  // An unknown node is no failure: nothing is sent. A failed send signals a communication problem with
  // the peer and returns false when bReportFailure is set, true otherwise.
  bool SendToNode(const Message& oMessage, std::uint32_t ulID, bool bReportFailure, bool bReliable);
  bool SendToPeer(const Message& oMessage, PeerNode* pPeer, bool bReportFailure, bool bReliable);
  bool SendToPrimary(const Message& oMessage, bool bReportFailure, bool bReliable);
  bool SendToAll(const Message& oMessage, bool bStopOnFailure, bool bReportFailure, bool bReliable);

  // Waits for the response a handler posts (ulTimeout -1: no limit); false with SYSTEMERROR_GEN_TIMEOUT.
  // A null response means the cluster is leaving.
  bool WaitForResponse(std::unique_ptr<Message>& pResponse, std::int32_t lTimeout);
  // On the dispatch thread: waits until the slot is free. An answer that no thread took within the limit
  // lost its waiter (a thread that waits takes its answer as it arrives): it is dropped, traced, and the
  // new one takes its place, so that the dispatch thread is never held for good.
  void PostResponse(std::unique_ptr<Message> pResponse);
  static constexpr std::uint32_t ANSWER_WAIT_LIMIT_MS = 20000;
  void SetAnswerWaitLimit(std::uint32_t ulLimitMs) {
    std::lock_guard lock(m_mutexResponse);
    m_ulAnswerWaitLimitMs = ulLimitMs;
  }
  // Gives every thread inside a wait its null response (one already waiting gets up to 5 s for its real one).
  void ReleaseWaiters();
  void ReleaseResponse(std::unique_ptr<Message>& pResponse);

  void LockPromotions();
  void UnlockPromotions();

 protected:
  Cluster* m_poCluster = nullptr;

 private:
  std::uint32_t m_ulKey = ALGO_UNKNOWN;
  int m_aiCookies[3] = {0, 0, 0};
  std::mutex m_mutexRequest;
  std::mutex m_mutexResponse;
  std::condition_variable m_cvResponse;
  std::unique_ptr<Message> m_pResponse;
  bool m_bHasResponse = false;
  bool m_bWaitingForResponse = false;
  std::uint32_t m_ulNbInWait = 0;  // guarded by m_mutexResponse
  bool m_bPromotionsLocked = false;
  std::uint32_t m_ulAnswerWaitLimitMs = ANSWER_WAIT_LIMIT_MS;  // guarded by m_mutexResponse
};
