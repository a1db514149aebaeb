#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "net/Ipv4.h"

namespace orvo_ipd {

class GameServer;

// Hears a game server. Both calls come on the server's thread with its lock held, and none
// comes once `stop` has returned; a call may stop its own server.
class GameServerListener {
 public:
  virtual ~GameServerListener() = default;
  // The server listens: on the any-address and its actual port.
  virtual void onLaunched(GameServer& server, net::Ipv4Endpoint address) = 0;
  // The server met a failure and ends. What this call throws is dropped.
  virtual void onFailed(GameServer& server, const std::string& message) = 0;
};

// What one launch of a game server works with.
struct GameServerConfig {
  uint16_t maxPlayers = 0;  // at most 8
  std::string name;         // the game's name, cut to 127 characters
  std::string password;     // cut to 8 characters, as logins carry it; never logged
  uint16_t port = 0;        // 0 takes a free port
  std::array<int32_t, 4> loginValues{};
  std::string metaAddress;  // dotted IPv4 text; empty for no announces
  uint16_t metaPort = 0;
  std::chrono::milliseconds announcePeriod{120000};
};

// A game server for up to eight players over TCP, served on a thread of its own: it admits
// players by password, relays texts, arrivals and departures among them, names the first
// player, takes a start request, and announces the game to the meta server over UDP.
class GameServer {
 public:
  GameServer() = default;
  // Stops and waits for the server's thread to end.
  ~GameServer();
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  // Starts the server's thread; the set-up runs there and reports through the listener.
  // False, with no callback, when the thread cannot start or this server was launched before.
  bool launch(uint16_t maxPlayers, std::string_view name, std::string_view password, uint16_t port,
              GameServerListener* listener, const std::array<int32_t, 4>& loginValues, std::string_view metaAddress,
              uint16_t metaPort);
  // A server that never announces.
  bool launch(uint16_t maxPlayers, std::string_view name, std::string_view password, uint16_t port,
              GameServerListener* listener, const std::array<int32_t, 4>& loginValues);
  // The same from a whole configuration (the announce period included).
  bool launch(GameServerConfig config, GameServerListener* listener);

  // Asks the server to end, without waiting for its thread; no callback comes once this returns.
  void stop();

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace orvo_ipd
