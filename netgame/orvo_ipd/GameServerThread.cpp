/*
 * Serves the players from one loop: wait on the wake signal, the listening socket and the slots,
 * then accept, read, answer and send. Received frames go from Receive to Dispatch, whose handlers
 * push replies into slot queues rather than send them; Serve does the sending, and drops a slot
 * whose Receive returns false. connected_ counts open slots, loggedIn_ those past their login, and
 * changePending_ brings an early announce. The lock is held for set-up, listener calls and
 * accepting, and released while polling and while serving slots.
 */
#include "netgame/orvo_ipd/GameServerThread.h"

#include <vector>

#include "core/DebugLog.h"
#include "net/Poll.h"
#include "net/SocketError.h"
#include "netgame/orvo_ipd/LobbyDecode.h"
#include "netgame/orvo_ipd/LobbyError.h"

namespace orvo_ipd {

GameServerThread::GameServerThread(std::shared_ptr<GameServer::Shared> shared, GameServer* tag,
                                   GameServerListener* listener, GameServerConfig config)
    : shared_(std::move(shared)), tag_(tag), listener_(listener), config_(std::move(config)) {}

void GameServerThread::Run() {
  Lock lock(shared_->lock);
  try {
    if (!shared_->stopped) SetUp();
    if (!shared_->stopped) Serve(lock);
  } catch (const GameServerE& failure) {
    DebugPrintf("GameServer::run: %s", failure.message.c_str());
    // An exception thrown inside a handler is not caught by the catch (...) that follows it;
    // without this inner try it would leave Run and skip CleanUp.
    try {
      if (!shared_->stopped) listener_->onFailed(*tag_, failure.message);
    } catch (...) {
    }
  } catch (...) {
    DebugPrintf("GameServer::run: a listener call failed; the server ends");
  }
  CleanUp();
}

void GameServerThread::SetUp() {
  listening_ = net::Socket::OpenTcp();
  if (!listening_.IsOpen()) throw GameServerE("Cannot create a TCP socket", net::LastError());
  listening_.SetReuseAddress();
  if (!listening_.Bind({net::kAnyAddress, config_.port})) throw GameServerE("Cannot bind TCP socket", net::LastError());
  net::Ipv4Endpoint local;
  // With port 0 the system picks one at Bind; it is stored back because Announce sends
  // config_.port.
  if (config_.port == 0) {
    if (!listening_.LocalEndpoint(&local)) throw GameServerE("getsockname () failed", net::LastError());
    config_.port = local.port;
  }
  if (!listening_.Listen(3)) throw GameServerE("Cannot set TCP socket in listen state", net::LastError());
  if (!listening_.SetNonBlocking()) throw GameServerE("Cannot set TCP socket in non-blocking mode", net::LastError());
  OpenAnnounceSocket();
  if (!listening_.LocalEndpoint(&local)) throw GameServerE("Cannot get TCP socket's name", net::LastError());
  if (!shared_->stopped) listener_->onLaunched(*tag_, local);
}

// A server whose meta server cannot be reached still serves its players: it only stays unlisted.
void GameServerThread::OpenAnnounceSocket() {
  if (config_.metaAddress.empty()) return;
  uint32_t address;
  if (!net::ParseIpv4(config_.metaAddress, &address)) {
    DebugPrintf("GameServer::setUp: meta-server address \"%s\" is no dotted IPv4 text: no announces",
                config_.metaAddress.c_str());
    return;
  }
  announce_ = net::Socket::OpenUdp();
  // Connecting a UDP socket sends nothing; it fixes the peer, so Announce can use a plain Send. A
  // closed socket turns Announce off.
  if (!announce_.IsOpen() || announce_.Connect({address, config_.metaPort}) != net::ConnectStatus::kConnected ||
      !announce_.SetNonBlocking()) {
    DebugPrintf("GameServer::setUp: no announce socket (error %d): no announces", net::LastError());
    announce_.Close();
  }
}

void GameServerThread::Announce() {
  if (!announce_.IsOpen()) return;
  LobbyFrame frame = frames::Announce(config_.port, static_cast<uint8_t>(loggedIn_), started_, config_.name);
  announce_.Send(frame.bytes.data(), frame.size);  // a lost announce is made good by the next
}

void GameServerThread::Serve(Lock& lock) {
  const auto period = config_.announcePeriod;
  auto next = Clock::now();
  for (;;) {
    // With a period of 120 s, an announce at 0 s sets next to 120 s. If a text wakes the loop at
    // 70 s, 50 s are left, under half, so it announces and next becomes 190 s; at 40 s it would
    // not.
    auto now = Clock::now();
    // Announce when due, when little of the period is left, or when the game changed.
    if (now >= next || next - now < period / 2 || changePending_) {
      Announce();
      next = now + period;
      changePending_ = false;
    }

    // Rebuilt each pass with fixed places: 0 the wake signal, 1 the listening socket, 2 + s slot
    // s.
    std::vector<net::PollItem> items(2 + kMaxServerPlayers);
    items[0].handle = shared_->wake.Handle();
    items[0].wantRead = true;
    items[1].handle = listening_.Handle();
    items[1].wantRead = true;
    for (int s = 0; s < kMaxServerPlayers; ++s) {
      net::PollItem& item = items[2 + s];
      if (!slots_[s].socket.IsOpen()) continue;  // a free slot's handle is -1, which the wait skips
      item.handle = slots_[s].socket.Handle();
      item.wantRead = true;
      item.wantWrite = !slots_[s].queue.Empty();
    }
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now);

    lock.unlock();
    // The cast cuts fractions, 70000.6 ms to 70000; adding 1 rounds up, so a wait that times out
    // ends at or past next.
    net::PollStatus status = net::Poll(items, static_cast<int>(wait.count()) + 1);
    lock.lock();
    if (shared_->stopped) return;
    if (status == net::PollStatus::kFailed) throw GameServerE("select () failed", net::LastError());
    if (status == net::PollStatus::kTimeout) continue;
    if (items[1].readable && Accept()) changePending_ = true;

    // Slots are served unlocked, so a stop call need not wait for the socket work. No listener
    // call may be added here: it could then come after stop has returned.
    lock.unlock();
    for (int s = 0; s < kMaxServerPlayers; ++s) {
      const net::PollItem& item = items[2 + s];
      // A slot that Accept filled in this pass still has the handle of a free one here, so it is
      // first served after the next wait.
      if (item.handle < 0 || !slots_[s].socket.IsOpen()) continue;
      bool keep = !item.readable || Receive(s);
      // Frames queued in this pass are tried at once. A text from slot 5 can go out to slot 6 now,
      // but slot 2 was already visited and gets it in the next pass.
      if (keep && (item.writable || !slots_[s].queue.Empty()))
        keep = slots_[s].queue.SendPass(slots_[s].socket) != FrameSendQueue::Status::kFailed;
      if (!keep) {
        Drop(s);
        changePending_ = true;
      }
    }
    lock.lock();
  }
}

bool GameServerThread::Accept() {
  net::Socket connection = listening_.Accept();
  if (!connection.IsOpen()) return false;
  // A full server closes the connection at once; its client sees the close.
  if (!connection.SetNonBlocking() || connected_ >= config_.maxPlayers) return false;
  for (ClientSlot& slot : slots_) {
    if (slot.socket.IsOpen()) continue;
    slot.socket = std::move(connection);
    ++connected_;
    return true;
  }
  return false;
}

// Handles at most one whole frame per call, so a busy client cannot hold up the other slots; false
// means the slot must be dropped.
bool GameServerThread::Receive(int s) {
  ClientSlot& slot = slots_[s];
  for (;;) {
    switch (slot.receiver.Receive(slot.socket)) {
      case FrameReceiver::Status::kPartial: continue;
      case FrameReceiver::Status::kWouldBlock: return true;
      case FrameReceiver::Status::kFrame: return Dispatch(s, slot.receiver.Type(), slot.receiver.Payload());
      case FrameReceiver::Status::kTooLong: DebugPrintf("GameServer::receive: slot %d sent a frame too long", s); return false;
      case FrameReceiver::Status::kClosed:
      case FrameReceiver::Status::kFailed: return false;
    }
  }
}

bool GameServerThread::Dispatch(int s, uint16_t type, PayloadView payload) {
  ClientSlot& slot = slots_[s];
  if (type > kFrameStartRequest || (type != kFrameLogin && !slot.loggedIn) || (type == kFrameLogin && slot.loggedIn)) {
    DebugPrintf("GameServer::dispatch: slot %d dropped: frame of type %u %s", s, type,
                slot.loggedIn ? "after its login" : "before a login");
    return false;
  }
  switch (type) {
    case kFrameLogin: return Login(s, payload);
    case kFrameClientText: {
      auto text = DecodeClientText(payload);
      if (!text) {
        DebugPrintf("GameServer::dispatch: slot %d dropped: text refused: %.*s", s, static_cast<int>(text.error.size()),
                    text.error.data());
        return false;
      }
      SendToOthers(s, frames::ServerText(slot.name, *text.value));
      break;
    }
    case kFramePlayerListRequest: {
      std::vector<std::string> names;
      for (const ClientSlot& other : slots_)
        if (other.socket.IsOpen()) names.push_back(other.loggedIn ? other.name : std::string());
      slot.queue.Push(frames::PlayerList(names));
      break;
    }
    case kFrameStartRequest: Start(s); break;
  }
  return true;
}

bool GameServerThread::Login(int s, PayloadView payload) {
  ClientSlot& slot = slots_[s];
  auto login = DecodeLogin(payload);
  if (!login) {
    DebugPrintf("GameServer::dispatch: slot %d dropped: login refused: %.*s", s, static_cast<int>(login.error.size()),
                login.error.data());
    return false;
  }
  // A refused client stays connected and may try again.
  if (loggedIn_ >= config_.maxPlayers) {
    slot.queue.Push(frames::LoginReply(kLoginServerFull, config_.loginValues));
    return true;
  }
  if (login.value->password != config_.password) {
    slot.queue.Push(frames::LoginReply(kLoginWrongPassword, config_.loginValues));
    return true;
  }
  slot.queue.Push(frames::LoginReply(kLoginAccepted, config_.loginValues));
  slot.loggedIn = true;
  slot.name = login.value->name;
  SendToOthers(s, frames::PlayerJoined(slot.name));
  // Tested before the count goes up, so it holds for the first login and again after everyone has
  // left. The accepted reply is already queued and reaches the client before this notice.
  if (loggedIn_ == 0) {
    firstPlayer_ = s;
    slot.queue.Push(frames::FirstPlayer());
  }
  ++loggedIn_;
  changePending_ = true;  // the announce carries the logged-in count
  return true;
}

// Only the first player starts the game, once per launch; every logged-in player, the
// first one included, hears the start.
void GameServerThread::Start(int s) {
  if (started_ || s != firstPlayer_) {
    DebugPrintf("GameServer::dispatch: start request from slot %d ignored", s);
    return;
  }
  started_ = true;
  changePending_ = true;
  for (ClientSlot& slot : slots_)
    if (slot.socket.IsOpen() && slot.loggedIn) slot.queue.Push(frames::Start());
}

void GameServerThread::SendToOthers(int s, const LobbyFrame& frame) {
  for (int other = 0; other < kMaxServerPlayers; ++other)
    if (other != s && slots_[other].socket.IsOpen() && slots_[other].loggedIn) slots_[other].queue.Push(frame);
}

void GameServerThread::Drop(int s) {
  ClientSlot& slot = slots_[s];
  SendToOthers(s, frames::PlayerLeft(slot.loggedIn ? slot.name : std::string()));
  --connected_;
  if (slot.loggedIn) --loggedIn_;
  // The first player's part passes to the lowest logged-in slot left.
  if (s == firstPlayer_) {
    firstPlayer_ = -1;
    // loggedIn_ no longer counts s, but its slot still reads as logged in, hence the skip. If slot
    // 0 leaves with 2 and 5 logged in, 2 takes over; with nobody left, -1 stands until the next
    // login.
    for (int other = 0; other < kMaxServerPlayers && loggedIn_ > 0; ++other) {
      if (other == s || !slots_[other].socket.IsOpen() || !slots_[other].loggedIn) continue;
      firstPlayer_ = other;
      slots_[other].queue.Push(frames::FirstPlayer());
      break;
    }
  }
  // Comes last, since the name and login state are read above. A fresh slot also discards the
  // half-received frame and the unsent queue, which must not carry over to the next client.
  slot = ClientSlot();
}

void GameServerThread::CleanUp() {
  // Run usually holds the lock already, so this relies on one thread being able to take it twice;
  // locking here covers an exception thrown while slots were served unlocked.
  Lock lock(shared_->lock);
  shared_->stopped = true;
  listening_.Close();
  announce_.Close();
  for (ClientSlot& slot : slots_) {
    slot.socket.ShutdownSend();
    slot.socket.Close();
  }
}

}  // namespace orvo_ipd
