#pragma once
#include <atomic>
#include <cstdint>

#include "netgame/orvo_ipd/GameServer.h"

// The network manager's side of the lobby layer: its listeners, made by init and deleted by
// terminate, the meta server's game list and the login to an IP game's lobby server.
void CreateNetLobbyListeners();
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

// Disconnects and deletes the lobby client, then the listeners.
void DeleteNetLobbyListeners();

// The meta server's list of games into the games list, within the lobby's time-outs.
void RetrieveMetaServerGames();
// Connects to the lobby game server of an IP game and logs in under the name: 1 accepted, 0 no
// connection within the lobby time-out, -1 the login refused or unanswered.
int LoginToLobbyServer(const char* address, uint16_t port, const char* name);
