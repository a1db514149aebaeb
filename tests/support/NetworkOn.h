#pragma once
#include "netgame/TNetworkManager.h"

namespace testsupport {

// The network game counts as on while this lives, with no session: the race's network branches
// run, and what they post waits in the outgoing events.
class NetworkOn {
 public:
  NetworkOn() {
    gNetInitialized = 1;
    TNetworkManager::outgoingNext = 0;
  }
  ~NetworkOn() {
    gNetInitialized = 0;
    TNetworkManager::outgoingNext = 0;
  }
  NetworkOn(const NetworkOn&) = delete;
  NetworkOn& operator=(const NetworkOn&) = delete;
};

}  // namespace testsupport
