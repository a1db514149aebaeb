/*
 * Trims a launch configuration to its limits, then hands it to a GameServerThread that does all
 * the serving. The launch overloads funnel into the one taking a GameServerConfig; after that,
 * stop reaches the running thread through the state behind shared_, which also marks this object
 * as launched.
 */
#include "netgame/orvo_ipd/GameServer.h"

#include <algorithm>

#include "netgame/orvo_ipd/GameServerThread.h"

namespace orvo_ipd {

bool GameServer::launch(uint16_t maxPlayers, std::string_view name, std::string_view password, uint16_t port,
                        GameServerListener* listener, const std::array<int32_t, 4>& loginValues,
                        std::string_view metaAddress, uint16_t metaPort) {
  GameServerConfig config;
  config.maxPlayers = maxPlayers;
  config.name = name;
  config.password = password;
  config.port = port;
  config.loginValues = loginValues;
  config.metaAddress = metaAddress;
  config.metaPort = metaPort;
  return launch(std::move(config), listener);
}

bool GameServer::launch(uint16_t maxPlayers, std::string_view name, std::string_view password, uint16_t port,
                        GameServerListener* listener, const std::array<int32_t, 4>& loginValues) {
  return launch(maxPlayers, name, password, port, listener, loginValues, {}, 0);
}

bool GameServer::launch(GameServerConfig config, GameServerListener* listener) {
  if (shared_ || !listener) return false;
  // Values out of range are cut rather than refused: 20 players become 8, the number of slots the
  // thread walks.
  config.maxPlayers = std::min<uint16_t>(config.maxPlayers, kMaxServerPlayers);
  config.name.resize(std::min(config.name.size(), kTextLimit));
  // Logins carry at most 8 characters: a longer password could never be matched.
  config.password.resize(std::min(config.password.size(), kNameLimit));
  auto shared = std::make_shared<Shared>();
  if (!shared->wake.IsValid()) return false;
  if (!StartLobbyThread(thread_, GameServerThread(shared, this, listener, std::move(config)))) return false;
  shared_ = std::move(shared);
  return true;
}

void GameServer::stop() {
  if (shared_) StopLobbyThread(*shared_);
}

// The thread serves until it is told to stop, so stop has to come before waiting for it.
GameServer::~GameServer() {
  stop();
  EndLobbyThread(thread_);
}

}  // namespace orvo_ipd
