/*
 * Drains queued frames into a socket in bounded passes; a frame cut short resumes at sent_ in the
 * next pass.
 */
#include "netgame/orvo_ipd/FrameSendQueue.h"

namespace orvo_ipd {

namespace {
constexpr size_t kBytesPerPass = 1024;
}

void FrameSendQueue::Clear() {
  frames_.clear();
  sent_ = 0;
}

FrameSendQueue::Status FrameSendQueue::SendPass(net::Socket& socket) {
  size_t passed = 0;
  while (!frames_.empty()) {
    // Tested between frames, so a pass can overshoot: after 1000 bytes a 200-byte frame still goes
    // out, making 1200.
    if (passed >= kBytesPerPass) return Status::kPending;
    const LobbyFrame& frame = frames_.front();
    net::IoResult result = socket.Send(frame.bytes.data() + sent_, frame.size - sent_);
    if (result.status == net::IoStatus::kWouldBlock) return Status::kPending;
    if (result.status != net::IoStatus::kDone) return Status::kFailed;
    sent_ += result.count;
    passed += result.count;
    if (sent_ < frame.size) return Status::kPending;
    frames_.pop_front();
    sent_ = 0;
  }
  return Status::kIdle;
}

}  // namespace orvo_ipd
