#include "netgame/NetLobbyListeners.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/DebugLog.h"
#include "net/Ipv4.h"
#include "netgame/LobbySettings.h"
#include "netgame/NetGameRecord.h"
#include "netgame/NetGameServerListener.h"
#include "netgame/NetPlayers.h"
#include "netgame/NetWait.h"
#include "netgame/NetworkSettings.h"
#include "netgame/TNetSessionHandler.h"
#include "netgame/orvo_ipd/GameClient.h"
#include "netgame/orvo_ipd/KThread.h"
#include "netgame/orvo_ipd/ListRetr.h"
#include "netgame/orvo_ipd/LobbyFrame.h"

// The network manager's listeners of the lobby layer. Their calls come on the lobby's threads and
// only set flags, log and (the list's) fill the games list, which the window thread reads once the
// busy flag is down; a flag the window thread waits for wakes its wait.
class TNetGameListListener : public orvo_ipd::ListRetrListener {
 public:
  void onFailed(orvo_ipd::ListRetr& retrieval, const std::string& message) override;
  void onGamesReceived(orvo_ipd::ListRetr& retrieval, std::vector<orvo_ipd::GameEntry> games) override;
  void onDone(orvo_ipd::ListRetr& retrieval) override;

  std::atomic<int32_t> busy{0};
};

class TNetGameClientListener : public orvo_ipd::GameClientListener {
 public:
  void onConnected(orvo_ipd::GameClient& client) override;
  void onFailed(orvo_ipd::GameClient& client, const std::string& message) override;
  void onLoginResult(orvo_ipd::GameClient& client, int result, const std::array<int32_t, 4>& values) override;
  void onText(orvo_ipd::GameClient& client, std::string name, std::string text) override;
  void onPlayerJoined(orvo_ipd::GameClient& client, std::string name) override;
  void onPlayerLeft(orvo_ipd::GameClient& client, std::string name) override;
  void onPlayerList(orvo_ipd::GameClient&, std::vector<std::string>) override {}
  void onFirstPlayer(orvo_ipd::GameClient&) override {}
  void onStart(orvo_ipd::GameClient&) override {}

  std::atomic<int32_t> connected{0}, failed{0}, loginAccepted{0};
  // Any answer to the login, so that a refusal ends the wait at once.
  std::atomic<int32_t> loginAnswered{0};
};

// Created by init, deleted by terminate.
TNetGameServerListener* gNetServerListener = nullptr;
TNetGameListListener* gNetListListener = nullptr;
TNetGameClientListener* gNetClientListener = nullptr;
// The lobby client of an IP join, from the join until the next one or terminate.
orvo_ipd::GameClient* gNetGameClient = nullptr;

void TNetGameListListener::onFailed(orvo_ipd::ListRetr&, const std::string& message) {
  DebugPrintf("ZELQO GAME LIST FAILED %s", message.c_str());
  busy = 0;
  NetWaitWake();
}

void TNetGameListListener::onGamesReceived(orvo_ipd::ListRetr&, std::vector<orvo_ipd::GameEntry> games) {
  for (const orvo_ipd::GameEntry& entry : games) {
    TNetGameRecord record;
    CopyNetText(record.title, 15, entry.name.c_str());
    std::snprintf(record.address, sizeof record.address, "%s", net::FormatIpv4(entry.address).c_str());
    record.port = entry.port;
    record.protocol = 2;
    record.players = static_cast<uint8_t>(entry.players > 255 ? 255 : entry.players);
    record.maxPlayers = kNetMaxPlayers;
    record.bonus = 1;
    // A game whose server has not started its race still takes players.
    record.state = entry.state == 0 ? 1 : 0;
    if (gNetSessionHandler) gNetSessionHandler->addGame(record);
  }
}

void TNetGameListListener::onDone(orvo_ipd::ListRetr&) {
  busy = 0;
  NetWaitWake();
}

void TNetGameServerListener::onLaunched(orvo_ipd::GameServer&, net::Ipv4Endpoint endpoint) {
  DebugPrintf("ZELQO GAME SERVER LAUNCHED");
  std::snprintf(address, sizeof address, "%s", net::FormatIpv4(endpoint.address).c_str());
  port = endpoint.port;
  launched = 1;
}

void TNetGameServerListener::onFailed(orvo_ipd::GameServer&, const std::string& message) {
  DebugPrintf("ZELQO GAME SERVER FAILED %s", message.c_str());
  failed = 1;
}

void TNetGameClientListener::onConnected(orvo_ipd::GameClient&) {
  DebugPrintf("CLIENT CONNECTED TO ZELQO GAME SERVER");
  connected = 1;
  NetWaitWake();
}

void TNetGameClientListener::onFailed(orvo_ipd::GameClient&, const std::string& message) {
  DebugPrintf("CONNECTION TO ZELQO GAME SERVER FAILED %s", message.c_str());
  failed = 1;
  NetWaitWake();
}

void TNetGameClientListener::onLoginResult(orvo_ipd::GameClient&, int result, const std::array<int32_t, 4>&) {
  DebugPrintf("USER AUTHENTIFICATION: %d", result);
  if (result == orvo_ipd::kLoginAccepted) {
    DebugPrintf(" OK");
    loginAccepted = 1;
  } else if (result == orvo_ipd::kLoginWrongPassword) {
    DebugPrintf(" DENIED");
    loginAccepted = 0;
  }
  loginAnswered = 1;
  NetWaitWake();
}

void TNetGameClientListener::onText(orvo_ipd::GameClient&, std::string, std::string text) {
  DebugPrintf("RECEIVED: %s", text.c_str());
}

void TNetGameClientListener::onPlayerJoined(orvo_ipd::GameClient&, std::string name) {
  DebugPrintf("ZELQO GAME JOINED BY %s", name.c_str());
}

void TNetGameClientListener::onPlayerLeft(orvo_ipd::GameClient&, std::string name) {
  DebugPrintf("ZELQO GAME LEAVED BY %s", name.c_str());
}

void CreateNetLobbyListeners() {
  gNetServerListener = new TNetGameServerListener;
  gNetListListener = new TNetGameListListener;
  gNetClientListener = new TNetGameClientListener;
}

void DeleteNetLobbyListeners() {
  // The client's calls stop once it is disconnected: its listener may go after it.
  delete gNetGameClient;
  gNetGameClient = nullptr;
  delete gNetListListener;
  gNetListListener = nullptr;
  delete gNetClientListener;
  gNetClientListener = nullptr;
  delete gNetServerListener;
  gNetServerListener = nullptr;
}

namespace {

int32_t LobbyTimeout() { return gNetLobbyTimeout > 0 ? gNetLobbyTimeout : 0; }

}  // namespace

void RetrieveMetaServerGames() {
  net::Ipv4Endpoint server{0, static_cast<uint16_t>(gNetMetaServerPort)};
  if (!net::ParseIpv4(gNetMetaServerAddress, &server.address)) {
    DebugPrintf("ZELQO GAME LIST FAILED no meta server address");
    return;
  }
  orvo_ipd::ListRetr retrieval(server, gNetListListener);
  retrieval.setTimeout(std::chrono::milliseconds(LobbyTimeout()));
  gNetListListener->busy = 1;
  std::unique_ptr<orvo_ipd::KThread> thread = orvo_ipd::KThread::create(orvo_ipd::ListRetr::run, &retrieval);
  if (!thread) {
    gNetListListener->busy = 0;
    return;
  }
  // Each of the retrieval's waits has its time-out; a server that trickles its list forever is
  // given up after three of them.
  if (!NetWaitFor([] { return gNetListListener->busy == 0; }, 3 * LobbyTimeout()))
    DebugPrintf("ZELQO GAME LIST FAILED the meta server's list takes too long");
  thread->kill();
}

int LoginToLobbyServer(const char* address, uint16_t port, const char* name) {
  delete gNetGameClient;
  gNetGameClient = new orvo_ipd::GameClient;
  TNetGameClientListener& listener = *gNetClientListener;
  listener.connected = listener.failed = 0;
  if (!gNetGameClient->connect(address, port, &listener)) return 0;
  NetWaitFor([&] { return listener.connected || listener.failed; }, LobbyTimeout());
  if (!listener.connected) return 0;
  listener.failed = listener.loginAccepted = listener.loginAnswered = 0;
  gNetGameClient->login(gNetLobbyPassword, name);
  NetWaitFor([&] { return listener.loginAnswered || listener.failed; }, LobbyTimeout());
  return listener.loginAccepted ? 1 : -1;
}
