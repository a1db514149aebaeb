#pragma once
#include <cstdint>

#include "Cluster/DCAlgorithm.h"

class Cluster;
class PeerNode;

enum FaultKind : std::uint32_t {
  FAULT_NODE_FAILURE = 2,
  FAULT_COMMUNICATION_PROBLEM = 3,
  FAULT_NODE_LEAVING = 4,
};

// Records a fault of a peer once per kind and processes it on a "Fault Processing" thread of its own, so
// that the dispatch and transport threads never wait for it.
void SignalFault(Cluster* pCluster, std::uint32_t ulNodeID, std::uint32_t ulKind);
void SignalFault(Cluster* pCluster, PeerNode* pPeer, std::uint32_t ulKind);

// Confirms a communication problem through the other nodes, and spreads a node's failure to them all.
class FaultRecoveryAlgo : public DCAlgorithm {
 public:
  enum Kind : std::uint32_t { REPORT = 1, FAILED = 2 };

  // Asks ulNeeded other nodes (lower IDs first, downward, then higher ones) to confirm that the faulty node
  // is unreachable; false when fewer could be asked.
  bool ReportCommunicationProblem(std::uint32_t ulFaultyID, std::uint32_t ulNeeded);
  bool HandleMessage(AssembledMessage& oMessage) override;
  void OnNodeFailed(std::uint32_t ulID) override;
};
