#pragma once
#include <array>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "net/Socket.h"
#include "netgame/orvo_ipd/FrameReceiver.h"
#include "netgame/orvo_ipd/FrameSendQueue.h"
#include "netgame/orvo_ipd/GameServer.h"
#include "netgame/orvo_ipd/LobbyThread.h"

namespace orvo_ipd {

// The server's thread also lets the lock go while it serves its slots, which no other thread
// touches.
struct GameServer::Shared : LobbyThreadShared {};

// One connection of the server; free while it has no socket.
struct ClientSlot {
  net::Socket socket;
  bool loggedIn = false;
  std::string name;
  FrameReceiver receiver{kMaxPeerPayload};
  FrameSendQueue queue;
};

// The server's thread: set-up, the serving loop and the slots, touched by no other thread.
class GameServerThread {
 public:
  GameServerThread(std::shared_ptr<GameServer::Shared> shared, GameServer* tag, GameServerListener* listener,
                   GameServerConfig config);
  void Run();

 private:
  using Lock = std::unique_lock<std::recursive_mutex>;
  using Clock = std::chrono::steady_clock;

  void SetUp();
  void OpenAnnounceSocket();
  void Serve(Lock& lock);
  void Announce();
  bool Accept();
  bool Receive(int s);
  bool Dispatch(int s, uint16_t type, PayloadView payload);
  bool Login(int s, PayloadView payload);
  void Start(int s);
  void Drop(int s);
  void SendToOthers(int s, const LobbyFrame& frame);
  void CleanUp();

  std::shared_ptr<GameServer::Shared> shared_;
  GameServer* tag_;
  GameServerListener* listener_;
  GameServerConfig config_;

  int connected_ = 0;
  int loggedIn_ = 0;
  std::array<ClientSlot, kMaxServerPlayers> slots_;
  bool started_ = false;
  int firstPlayer_ = -1;
  bool changePending_ = true;  // the next pass announces
  net::Socket listening_;
  net::Socket announce_;
};

}  // namespace orvo_ipd
