#pragma once
#include <cstdint>

#include "Cluster/DCAlgorithm.h"

// The program's own messages between stations, on the cluster's channel: sender, size, bytes. Each one
// that arrives goes to the session interface's ReceiveMessages; once the interface has unbound, it is
// refused as the dispatcher refuses a key without an algorithm. The election of a new primary reaches the
// interface's StationEvent from here too, before the old primary's failure.
class UserCommunications : public DCAlgorithm {
 public:
  bool SendToStation(std::uint32_t ulStation, std::uint32_t ulSize, const void* pData);
  // To every other station, past any whose send fails.
  bool SendToAll(std::uint32_t ulSize, const void* pData);
  bool HandleMessage(AssembledMessage& oMessage) override;
  void OnPromotedToPrimary() override;
  void OnNewPrimary(PeerNode* pPeer) override;

 private:
  std::unique_ptr<Message> Build(std::uint32_t ulSize, const void* pData) const;
};
