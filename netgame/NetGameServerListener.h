#pragma once
#include <atomic>
#include <cstdint>

#include "netgame/orvo_ipd/GameServer.h"

// Hears a lobby game server of this station. The game's own hosting starts none, so only a server
// started for it reports here; the calls come on the server's thread and only set these fields.
class TNetGameServerListener : public orvo_ipd::GameServerListener {
 public:
  void onLaunched(orvo_ipd::GameServer& server, net::Ipv4Endpoint address) override;
  void onFailed(orvo_ipd::GameServer& server, const std::string& message) override;

  // Set once the address and port are written.
  std::atomic<int32_t> launched{0}, failed{0};
  char address[16] = {};
  uint16_t port = 0;
};

// Created by init, deleted by terminate.
extern TNetGameServerListener* gNetServerListener;
