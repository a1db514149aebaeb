#pragma once
#include <deque>

#include "net/Socket.h"
#include "netgame/orvo_ipd/LobbyFrame.h"

namespace orvo_ipd {

// The frames waiting to go out on one connection, first in first out, the front one perhaps
// partly sent.
class FrameSendQueue {
 public:
  enum class Status {
    kIdle,     // everything queued went out
    kPending,  // the socket would block, or this pass sent its share: wait until writable
    kFailed,   // the send failed (net::LastError)
  };

  void Push(const LobbyFrame& frame) { frames_.push_back(frame); }
  bool Empty() const { return frames_.empty(); }
  void Clear();

  // Sends what the socket takes, stopping once about 1024 bytes went out so that one busy
  // connection does not hold up the others.
  Status SendPass(net::Socket& socket);

 private:
  std::deque<LobbyFrame> frames_;
  size_t sent_ = 0;  // bytes of the front frame already sent
};

}  // namespace orvo_ipd
