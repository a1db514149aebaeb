/*
 * Runs one TCP connection to a game server on a background thread and turns the frames it receives
 * into listener calls. The public methods push frames into the shared queue and signal the thread,
 * which sends them from Serve; incoming frames go from Receive through Dispatch to the listener.
 * One recursive lock guards the shared state and is held throughout Run except while Wait polls,
 * so listener calls exclude queueing from other threads. Failures travel as GameClientE up to Run,
 * which reports them and ends the client; setting stopped ends it without a report.
 */
#include "netgame/orvo_ipd/GameClient.h"

#include <mutex>

#include "core/DebugLog.h"
#include "net/Poll.h"
#include "net/Socket.h"
#include "net/SocketError.h"
#include "netgame/orvo_ipd/FrameReceiver.h"
#include "netgame/orvo_ipd/FrameSendQueue.h"
#include "netgame/orvo_ipd/LobbyDecode.h"
#include "netgame/orvo_ipd/LobbyError.h"
#include "netgame/orvo_ipd/LobbyThread.h"

namespace orvo_ipd {

// The frames the caller queues wait here, under the shared lock, for the client's thread; a
// queued frame wakes the thread as a disconnect does.
struct GameClient::Shared : LobbyThreadShared {
  FrameSendQueue queue;
};

namespace {

using Lock = std::unique_lock<std::recursive_mutex>;

// A busy server cannot keep the thread from its lock longer than this many frames.
constexpr int kFramesPerPass = 16;

// shared_ keeps the lock, queue and wake signal alive for as long as the thread needs them. tag_
// and listener_ are plain pointers, so the objects behind them must outlive the thread's calls.
class ClientThread {
 public:
  ClientThread(std::shared_ptr<GameClient::Shared> shared, GameClient* tag, GameClientListener* listener,
               std::string address, uint16_t port)
      : shared_(std::move(shared)), tag_(tag), listener_(listener), address_(std::move(address)), port_(port) {}

  void Run() {
    Lock lock(shared_->lock);
    try {
      if (!shared_->stopped && Connect(lock)) Serve(lock);
    } catch (const GameClientE& failure) {
      DebugPrintf("GameClient::run: %s", failure.message.c_str());
      if (!shared_->stopped) listener_->onFailed(*tag_, failure.message);
    } catch (...) {
      DebugPrintf("GameClient::run: a listener call failed; the client ends");
    }
    // From here Queue drops what it is given, and frames not yet sent are discarded.
    shared_->stopped = true;
    shared_->queue.Clear();
    socket_.Close();
  }

 private:
  // Waits, without the lock, until the socket is ready as asked or the wake signal comes.
  net::PollStatus Wait(Lock& lock, net::PollItem& item, int timeoutMs) {
    net::PollItem items[2] = {item, {}};
    items[1].handle = shared_->wake.Handle();
    items[1].wantRead = true;
    lock.unlock();
    net::PollStatus status = net::Poll(items, timeoutMs);
    lock.lock();
    // Drained under the lock, as Queue pushes and signals under it: a frame whose signal is
    // swallowed here is already queued, and Serve looks at the queue before it waits again.
    if (items[1].readable) shared_->wake.Drain();
    item = items[0];
    return status;
  }

  bool Connect(Lock& lock) {
    socket_ = net::Socket::OpenTcp();
    if (!socket_.IsOpen()) throw GameClientE("Cannot create a TCP socket", net::LastError());
    if (!socket_.SetNonBlocking()) throw GameClientE("Cannot set TCP socket in non-blocking mode", net::LastError());
    uint32_t address;
    if (!net::ParseIpv4(address_, &address)) throw GameClientE("Invalid IP", kLobbyOwnError);
    net::ConnectStatus status = socket_.Connect({address, port_});
    if (status == net::ConnectStatus::kFailed) throw GameClientE("Connection failed", net::LastError());
    if (status == net::ConnectStatus::kInProgress) {
      net::PollItem item;
      item.handle = socket_.Handle();
      item.wantWrite = true;
      // A queued frame also wakes the wait; it only waits again, with what is left of the time.
      auto deadline = std::chrono::steady_clock::now() + GameClient::kConnectTimeout;
      // Writable means the attempt has ended, not that it succeeded; PendingError tells which. If
      // a wake comes after 3000 ms, about 7000 ms are left for the next wait, and less than 1 ms
      // left is cut to 0 and counts as timed out.
      while (!item.writable) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) throw GameClientE("Connection failed", net::kErrorTimedOut);
        net::PollStatus waited = Wait(lock, item, static_cast<int>(left.count()));
        if (shared_->stopped) return false;
        if (waited == net::PollStatus::kFailed) throw GameClientE("Connection failed", net::LastError());
      }
      // A connection the socket reports failed later carries no code of the caller's call.
      if (socket_.PendingError()) throw GameClientE("Connection failed", kLobbyOwnError);
    }
    if (!shared_->stopped) listener_->onConnected(*tag_);
    return true;
  }

  void Serve(Lock& lock) {
    while (!shared_->stopped) {
      if (!shared_->queue.Empty() && shared_->queue.SendPass(socket_) == FrameSendQueue::Status::kFailed)
        throw GameClientE("I/O error", net::LastError());
      net::PollItem item;
      item.handle = socket_.Handle();
      item.wantRead = true;
      // Asked for only with frames left over, since an idle connected socket is nearly always
      // writable and Poll would return at once, spinning the loop. A writable result needs no
      // branch: the next turn calls SendPass anyway.
      item.wantWrite = !shared_->queue.Empty();
      net::PollStatus status = Wait(lock, item, -1);
      if (shared_->stopped) return;
      if (status == net::PollStatus::kFailed) throw GameClientE("WSAWaitForMultipleEvents () failed", kLobbyOwnError);
      if (item.readable) Receive();
    }
  }

  // Partial reads do not count towards the limit; whole frames do. After 16 the rest stays in the
  // socket while Serve gets to send and Wait releases the lock. stopped is tested each time
  // because a listener call may have disconnected.
  void Receive() {
    for (int frames = 0; frames < kFramesPerPass && !shared_->stopped;) {
      switch (receiver_.Receive(socket_)) {
        case FrameReceiver::Status::kPartial: break;
        case FrameReceiver::Status::kWouldBlock: return;
        case FrameReceiver::Status::kClosed: throw GameClientE("Connection closed", kLobbyOwnError);
        case FrameReceiver::Status::kTooLong: throw GameClientE("Invalid packet received", kLobbyOwnError);
        case FrameReceiver::Status::kFailed: throw GameClientE("I/O error", net::LastError());
        case FrameReceiver::Status::kFrame:
          Dispatch(receiver_.Type(), receiver_.Payload());
          ++frames;
          break;
      }
    }
  }

  // A payload that does not decode ends the connection: the reason goes to the debug log, and the
  // listener hears just the general message.
  template <class T>
  T Accept(const Decoded<T>& decoded, const char* frame) {
    if (!decoded) {
      DebugPrintf("GameClient::dispatch: %s refused: %.*s", frame, static_cast<int>(decoded.error.size()),
                  decoded.error.data());
      throw GameClientE("Invalid packet received", kLobbyOwnError);
    }
    return *decoded.value;
  }

  // payload points into receiver_'s buffer, so it must be decoded before the next Receive
  // overwrites it.
  void Dispatch(uint16_t type, PayloadView payload) {
    switch (type) {
      case kFrameLoginReply: {
        LoginReply reply = Accept(DecodeLoginReply(payload), "login reply");
        listener_->onLoginResult(*tag_, reply.result, reply.values);
        return;
      }
      case kFrameServerText: {
        ChatText chat = Accept(DecodeServerText(payload), "text");
        listener_->onText(*tag_, std::move(chat.name), std::move(chat.text));
        return;
      }
      case kFramePlayerJoined:
        listener_->onPlayerJoined(*tag_, Accept(DecodePlayerName(payload), "player joined"));
        return;
      case kFramePlayerLeft:
        listener_->onPlayerLeft(*tag_, Accept(DecodePlayerName(payload), "player left"));
        return;
      case kFramePlayerList:
        listener_->onPlayerList(*tag_, Accept(DecodePlayerList(payload), "player list"));
        return;
      case kFrameFirstPlayer: listener_->onFirstPlayer(*tag_); return;
      case kFrameStart: listener_->onStart(*tag_); return;
      default:
        DebugPrintf("GameClient::dispatch: frame of type %u refused", type);
        throw GameClientE("Invalid packet received", kLobbyOwnError);
    }
  }

  std::shared_ptr<GameClient::Shared> shared_;
  GameClient* tag_;
  GameClientListener* listener_;
  std::string address_;
  uint16_t port_;
  net::Socket socket_;
  FrameReceiver receiver_{kMaxPeerPayload};
};

}  // namespace

// shared_ is set once and not cleared, so an object connects at most once, even after disconnect;
// a failed start leaves it null and connect may be tried again.
bool GameClient::connect(std::string_view address, uint16_t port, GameClientListener* listener) {
  if (shared_ || !listener) return false;
  auto shared = std::make_shared<Shared>();
  if (!shared->wake.IsValid()) return false;
  if (!StartLobbyThread(thread_, ClientThread(shared, this, listener, std::string(address), port))) return false;
  shared_ = std::move(shared);
  return true;
}

void GameClient::disconnect() {
  if (shared_) StopLobbyThread(*shared_);
}

GameClient::~GameClient() {
  disconnect();
  EndLobbyThread(thread_);
}

void GameClient::Queue(const LobbyFrame& frame) {
  if (!shared_) return;
  // A listener call already holds this lock on the client's thread; queueing from there works
  // because the lock is recursive.
  std::lock_guard lock(shared_->lock);
  if (shared_->stopped) return;
  shared_->queue.Push(frame);
  shared_->wake.Signal();
}

void GameClient::login(std::string_view password, std::string_view name) { Queue(frames::Login(password, name)); }

void GameClient::sendText(std::string_view text) { Queue(frames::ClientText(text)); }

void GameClient::requestPlayerList() { Queue(frames::PlayerListRequest()); }

void GameClient::requestStart() { Queue(frames::StartRequest()); }

}  // namespace orvo_ipd
