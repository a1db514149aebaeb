#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace orvo_ipd {

class GameClient;
struct LobbyFrame;

// Hears a game client. Every call comes on the client's thread with the client's lock held,
// and none comes once `disconnect` has returned. A call may queue frames on its own client.
class GameClientListener {
 public:
  virtual ~GameClientListener() = default;
  virtual void onConnected(GameClient& client) = 0;
  // The client met a failure and ends.
  virtual void onFailed(GameClient& client, const std::string& message) = 0;
  // result: kLoginAccepted, kLoginWrongPassword or kLoginServerFull; the values the server
  // was launched with mean something for an accepted login only.
  virtual void onLoginResult(GameClient& client, int result, const std::array<int32_t, 4>& values) = 0;
  virtual void onText(GameClient& client, std::string name, std::string text) = 0;
  virtual void onPlayerJoined(GameClient& client, std::string name) = 0;
  // A connection to the server ended; the name is empty when it never logged in.
  virtual void onPlayerLeft(GameClient& client, std::string name) = 0;
  // Every connection of the server in its slot order; one not logged in has an empty name.
  virtual void onPlayerList(GameClient& client, std::vector<std::string> names) = 0;
  // This client is the game's first player, the one who may start it.
  virtual void onFirstPlayer(GameClient& client) = 0;
  virtual void onStart(GameClient& client) = 0;
};

// One TCP connection to a game server, served on a thread of its own. The caller's thread
// queues frames and hears the listener; the client's thread connects, sends and receives.
class GameClient {
 public:
  // A connect not made by then fails, so that an address that never answers ends in time.
  static constexpr std::chrono::milliseconds kConnectTimeout{10000};

  GameClient() = default;
  // Disconnects and waits for the client's thread to end.
  ~GameClient();
  GameClient(const GameClient&) = delete;
  GameClient& operator=(const GameClient&) = delete;

  // Starts the client's thread, which connects to the dotted IPv4 address and port; the
  // outcome comes through onConnected or onFailed. False, with no callback, when the thread
  // cannot start or this client was connected before.
  bool connect(std::string_view address, uint16_t port, GameClientListener* listener);
  // Ends the connection without waiting for the thread; no callback comes once this returns,
  // and the client does nothing more.
  void disconnect();

  // Queue a frame: names are cut to 8 characters and texts to 127. A frame queued before the
  // connection is made goes out once it is. Nothing happens on a disconnected client.
  void login(std::string_view password, std::string_view name);
  void sendText(std::string_view text);
  void requestPlayerList();
  void requestStart();

  struct Shared;

 private:
  void Queue(const LobbyFrame& frame);

  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace orvo_ipd
