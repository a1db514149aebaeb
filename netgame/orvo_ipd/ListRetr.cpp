/*
 * Fetches a game list over one TCP connection, on the thread that calls run. Connect opens the
 * socket within the time-out, then Retrieve alternates between waiting for data and draining the
 * frames that came, handing each decoded list to the listener until the end frame. Failures travel
 * as ListRetrE up to run, which turns them into a single onFailed. A kill travels as another
 * exception type that run does not catch, so it unwinds past run and the listener hears nothing of
 * it.
 */
#include "netgame/orvo_ipd/ListRetr.h"

#include "core/DebugLog.h"
#include "net/Socket.h"
#include "net/SocketError.h"
#include "netgame/orvo_ipd/FrameReceiver.h"
#include "netgame/orvo_ipd/KThread.h"
#include "netgame/orvo_ipd/LobbyError.h"

namespace orvo_ipd {

using _internal::ListRetrE;

namespace {

// Opens the connection to the meta server, within the time-out. A kill during the wait gives
// up the connect: the caller's region ends and the kill takes effect there.
net::Socket Connect(net::Ipv4Endpoint metaServer, int timeoutMs) {
  net::Socket socket = net::Socket::OpenTcp();
  if (!socket.IsOpen()) throw ListRetrE("Cannot create a TCP socket", net::LastError());
  socket.SetReuseAddress();
  // Non-blocking before the connect, so that the connect's wait is ours to bound.
  if (!socket.SetNonBlocking()) throw ListRetrE("Cannot set TCP socket in non-blocking mode", net::LastError());
  net::ConnectStatus status = socket.Connect(metaServer);
  if (status == net::ConnectStatus::kFailed) throw ListRetrE("Cannot connect TCP socket", net::LastError());
  if (status == net::ConnectStatus::kInProgress) {
    switch (KThread::wait(socket, true, timeoutMs)) {
      case KThread::WaitResult::kKilled: return net::Socket();
      case KThread::WaitResult::kTimeout: throw ListRetrE("Cannot connect TCP socket", net::kErrorTimedOut);
      case KThread::WaitResult::kFailed: throw ListRetrE("Cannot connect TCP socket", net::LastError());
      case KThread::WaitResult::kReady: break;
    }
    // A socket also turns writable when its connect has failed, so readiness alone proves nothing;
    // the pending error tells success (0) from failure.
    if (int error = socket.PendingError()) throw ListRetrE("Cannot connect TCP socket", error);
  }
  return socket;
}

}  // namespace

int ListRetr::run(void* retrieval) {
  auto* self = static_cast<ListRetr*>(retrieval);
  try {
    self->Retrieve();
  } catch (const ListRetrE& failure) {
    DebugPrintf("ListRetr::run: %s", failure.message.c_str());
    // With a kill already requested the region cannot be entered, so the thread ends here without
    // calling onFailed.
    KThread::runProtected([&] { self->listener_->onFailed(*self, failure.message); });
  }
  return 0;
}

void ListRetr::Retrieve() {
  const int timeoutMs = static_cast<int>(timeout_.count());
  net::Socket socket;  // closed however the retrieval ends, a kill included
  // Inside the region the connect's wait returns kKilled instead of throwing. Leaving the region
  // then ends the thread, so the closed socket Connect returned is never read from.
  KThread::runProtected([&] { socket = Connect(metaServer_, timeoutMs); });

  FrameReceiver receiver(kMaxListPayload);
  bool greetingSeen = false;
  for (;;) {
    switch (KThread::wait(socket, false, timeoutMs)) {
      case KThread::WaitResult::kFailed: throw ListRetrE("select failed", net::LastError());
      // Carries -1, so the message is the text alone, without an error code.
      case KThread::WaitResult::kTimeout: throw ListRetrE("Connection timed out", kLobbyOwnError);
      case KThread::WaitResult::kKilled:  // only inside a region, and this is none
      case KThread::WaitResult::kReady: break;
    }
    // Drains the socket before waiting again: one wake may bring several frames, and only
    // kWouldBlock leads back to the wait.
    for (;;) {
      FrameReceiver::Status status = receiver.Receive(socket);
      if (status == FrameReceiver::Status::kPartial) continue;
      if (status == FrameReceiver::Status::kWouldBlock) break;
      if (status == FrameReceiver::Status::kTooLong) throw ListRetrE("Invalid data received", kLobbyOwnError);
      if (status == FrameReceiver::Status::kFailed) throw ListRetrE("Read error", net::LastError());
      if (status == FrameReceiver::Status::kClosed) throw ListRetrE("Connection closed", kLobbyOwnError);

      switch (receiver.Type()) {
        case kFrameGreeting:
          if (greetingSeen) throw ListRetrE("Protocol error", kLobbyOwnError);
          greetingSeen = true;
          break;
        case kFrameGameList: {
          auto games = DecodeGameList(receiver.Payload());
          if (!games) {
            // The error is a string_view, which promises no closing NUL, hence the explicit
            // length.
            DebugPrintf("ListRetr::run: game list refused: %.*s", static_cast<int>(games.error.size()), games.error.data());
            // One malformed list ends the whole retrieval, but games from earlier frames have
            // already gone to the listener.
            throw ListRetrE("Protocol error", kLobbyOwnError);
          }
          KThread::runProtected([&] { listener_->onGamesReceived(*this, std::move(*games.value)); });
          break;
        }
        case kFrameEndOfList:
          KThread::runProtected([&] { listener_->onDone(*this); });
          return;
        default: throw ListRetrE("Get invalid datas", kLobbyOwnError);
      }
    }
  }
}

}  // namespace orvo_ipd
