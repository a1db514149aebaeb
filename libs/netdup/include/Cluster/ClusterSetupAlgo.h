#pragma once
#include <mutex>

#include "Cluster/DCAlgorithm.h"

class PeerNode;

// The join protocol: a joiner's request, the primary's accept, the add-node messages that make every
// live node and the newcomer know each other, the complete message, denials and redirections, and the
// node-leaving message.
class ClusterSetupAlgo : public DCAlgorithm {
 public:
  // On the joiner's thread; the denial's error when refused.
  bool Join();
  void BroadcastNodeLeaving();
  // Tells pTarget to add pNode; a failed send signals a communication problem with pTarget.
  void TellToAddNode(PeerNode* pTarget, PeerNode* pNode);
  bool HandleMessage(AssembledMessage& oMessage) override;

 private:
  bool TransitiveJoin(const NetworkRef& oPrimary);
  void HandleJoinRequest(AssembledMessage& oMessage);
  // Through a temporary peer made from the requester's reference.
  void Deny(const NetworkRef& oRequester, std::uint32_t ulReason, const NetworkRef* pPrimary);

  std::mutex m_mutexJoinRequests;
  bool m_bTransitiveJoin = false;
};
