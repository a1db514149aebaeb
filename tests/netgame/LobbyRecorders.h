#pragma once
#include <atomic>

#include "EventLog.h"
#include "LobbyPeer.h"
#include "netgame/orvo_ipd/GameClient.h"
#include "netgame/orvo_ipd/GameServer.h"

namespace lobbytest {

constexpr char kPassword[] = "KLAX";
constexpr std::array<int32_t, 4> kLoginValues{0, 1, 2, 3};

// Logs a client's callbacks as lines: "connected", "login 0 0 1 2 3", "text Al: hi",
// "joined Al", "left Al", "list Al,,Bo", "first", "start", "failed <message>".
class ClientRecorder : public orvo_ipd::GameClientListener {
 public:
  void onConnected(orvo_ipd::GameClient&) override { log.Add("connected"); }
  void onFailed(orvo_ipd::GameClient&, const std::string& message) override { log.Add("failed " + message); }
  void onLoginResult(orvo_ipd::GameClient&, int result, const std::array<int32_t, 4>& values) override {
    std::string line = "login " + std::to_string(result);
    if (result == orvo_ipd::kLoginAccepted)
      for (int32_t value : values) line += " " + std::to_string(value);
    log.Add(line);
  }
  void onText(orvo_ipd::GameClient&, std::string name, std::string text) override { log.Add("text " + name + ": " + text); }
  void onPlayerJoined(orvo_ipd::GameClient&, std::string name) override { log.Add("joined " + name); }
  void onPlayerLeft(orvo_ipd::GameClient&, std::string name) override { log.Add("left " + name); }
  void onPlayerList(orvo_ipd::GameClient&, std::vector<std::string> names) override {
    std::string line = "list ";
    for (size_t i = 0; i < names.size(); ++i) line += (i ? "," : "") + names[i];
    log.Add(line);
  }
  void onFirstPlayer(orvo_ipd::GameClient&) override { log.Add("first"); }
  void onStart(orvo_ipd::GameClient&) override { log.Add("start"); }

  EventLog log;
};

class ServerRecorder : public orvo_ipd::GameServerListener {
 public:
  void onLaunched(orvo_ipd::GameServer&, net::Ipv4Endpoint address) override {
    port = address.port;
    log.Add("launched " + net::FormatIpv4(address.address));
  }
  void onFailed(orvo_ipd::GameServer&, const std::string& message) override { log.Add("failed " + message); }

  EventLog log;
  std::atomic<uint16_t> port{0};
};

// A game server on a free port, launched and listening.
struct Server {
  explicit Server(uint16_t maxPlayers = 8) {
    EXPECT_TRUE(server.launch(maxPlayers, "Race", kPassword, 0, &recorder, kLoginValues));
    EXPECT_TRUE(recorder.log.WaitFor("launched"));
  }
  explicit Server(orvo_ipd::GameServerConfig config) {
    EXPECT_TRUE(server.launch(std::move(config), &recorder));
    EXPECT_TRUE(recorder.log.WaitFor("launched"));
  }
  uint16_t Port() const { return recorder.port; }

  ServerRecorder recorder;
  orvo_ipd::GameServer server;
};

// A game client connected to the server on loopback and, when named, logged in.
struct Player {
  Player(const Server& server, const std::string& name) {
    EXPECT_TRUE(client.connect("127.0.0.1", server.Port(), &recorder));
    EXPECT_TRUE(recorder.log.WaitFor("connected"));
    if (name.empty()) return;
    client.login(kPassword, name);
    EXPECT_TRUE(recorder.log.WaitFor("login 0"));
  }
  bool WaitFor(const std::string& event) { return recorder.log.WaitFor(event); }
  // Asks for the player list and waits for it: everything the server sent this client
  // before has arrived by then.
  std::string PlayerList() {
    int before = recorder.log.Count("list");
    client.requestPlayerList();
    EXPECT_TRUE(recorder.log.WaitFor("list", before + 1));
    auto events = recorder.log.Events();
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->rfind("list", 0) == 0) return *it;
    return {};
  }
  std::vector<std::string> Events() const { return recorder.log.Events(); }

  ClientRecorder recorder;
  orvo_ipd::GameClient client;
};

}  // namespace lobbytest
