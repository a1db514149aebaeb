#pragma once
#include <array>
#include <cstdint>

#include "net/Socket.h"
#include "netgame/orvo_ipd/LobbyFrame.h"

namespace orvo_ipd {

// Gathers one frame at a time from a non-blocking stream socket into a 256-byte buffer: the
// header first, then exactly the payload its length announces.
class FrameReceiver {
 public:
  enum class Status {
    kFrame,       // a frame is complete: Type() and Payload() hold it until the next Receive
    kPartial,     // some bytes came; call again
    kWouldBlock,  // nothing more waiting
    kClosed,      // the peer closed the connection
    kTooLong,     // the header announced more than this receiver takes
    kFailed,      // the read failed (net::LastError)
  };

  explicit FrameReceiver(size_t maxPayload) : maxPayload_(maxPayload) {}

  // Makes one read of what the current frame still lacks.
  Status Receive(net::Socket& socket);

  uint16_t Type() const;
  PayloadView Payload() const;

 private:
  size_t PayloadLength() const;

  size_t maxPayload_;
  std::array<uint8_t, kFrameBufferSize> buffer_{};
  size_t received_ = 0;
  size_t frameSize_ = 0;  // of the completed frame
};

}  // namespace orvo_ipd
