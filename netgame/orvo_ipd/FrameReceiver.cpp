/*
 * Cuts a byte stream back into frames, making one socket read per call and keeping its place in
 * received_ between calls, so a frame may arrive in pieces of any size.
 */
#include "netgame/orvo_ipd/FrameReceiver.h"

namespace orvo_ipd {

// Low byte first: bytes 0x2C 0x01 give 300.
size_t FrameReceiver::PayloadLength() const { return size_t{buffer_[0]} | size_t{buffer_[1]} << 8; }

uint16_t FrameReceiver::Type() const { return static_cast<uint16_t>(buffer_[2] | buffer_[3] << 8); }

PayloadView FrameReceiver::Payload() const {
  return {buffer_.data() + kFrameHeaderSize, frameSize_ - kFrameHeaderSize};
}

FrameReceiver::Status FrameReceiver::Receive(net::Socket& socket) {
  // The read never asks beyond the current frame, so the next one stays in the socket and buffer_
  // can start afresh.
  size_t wanted = received_ < kFrameHeaderSize ? kFrameHeaderSize - received_
                                                : kFrameHeaderSize + PayloadLength() - received_;
  net::IoResult result = socket.Receive(buffer_.data() + received_, wanted);
  switch (result.status) {
    case net::IoStatus::kWouldBlock: return Status::kWouldBlock;
    case net::IoStatus::kClosed: return Status::kClosed;
    case net::IoStatus::kFailed: return Status::kFailed;
    case net::IoStatus::kDone: break;
  }
  received_ += result.count;
  if (received_ < kFrameHeaderSize) return Status::kPartial;
  // The length is judged as soon as the header is whole, before any payload is read.
  if (PayloadLength() > maxPayload_) return Status::kTooLong;
  if (received_ < kFrameHeaderSize + PayloadLength()) return Status::kPartial;
  frameSize_ = received_;
  received_ = 0;
  return Status::kFrame;
}

}  // namespace orvo_ipd
