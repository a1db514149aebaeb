/*
 * Drives the frame receiver and the send queue over a connected pair of non-blocking sockets, so
 * that each test decides which bytes have arrived. Raw bytes written to one end show how the
 * receiver rebuilds frames and when it refuses them. Queued frames are sent pass by pass, read
 * back through a receiver at the other end and counted.
 */
#include <gtest/gtest.h>

#include <vector>

#include "net/Socket.h"
#include "netgame/orvo_ipd/FrameReceiver.h"
#include "netgame/orvo_ipd/FrameSendQueue.h"

using namespace orvo_ipd;
using Status = FrameReceiver::Status;

namespace {

struct StreamPair {
  StreamPair() {
    EXPECT_TRUE(net::Socket::MakePair(&writer, &reader));
    EXPECT_TRUE(reader.SetNonBlocking());
    EXPECT_TRUE(writer.SetNonBlocking());
  }
  void Write(const std::vector<uint8_t>& bytes) {
    ASSERT_EQ(writer.Send(bytes.data(), bytes.size()).count, bytes.size());
  }
  net::Socket writer, reader;
};

// The length goes low byte first: 251 gives FB 00, 0xFFFF gives FF FF. The type's high byte is
// fixed at 0, so only types below 256 come out whole.
std::vector<uint8_t> Header(size_t length, uint16_t type) {
  return {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(type), 0};
}

// Receives until the receiver reports something other than a partial read.
Status ReceiveSome(FrameReceiver& receiver, net::Socket& socket) {
  Status status;
  // Ends because the reader does not block: once the bytes run out, the receiver reports something
  // other than a partial read.
  while ((status = receiver.Receive(socket)) == Status::kPartial) {
  }
  return status;
}

}  // namespace

TEST(FrameReceiver, GathersFramesSplitAnywhereAndBackToBack) {
  StreamPair pair;
  FrameReceiver receiver(kMaxPeerPayload);
  pair.Write({3, 0});
  EXPECT_EQ(ReceiveSome(receiver, pair.reader), Status::kWouldBlock);
  pair.Write({1, 0, 'A'});
  EXPECT_EQ(ReceiveSome(receiver, pair.reader), Status::kWouldBlock);
  pair.Write({'l', 0, 0, 0, 5, 0});  // the rest, then a whole empty frame of type 5
  ASSERT_EQ(ReceiveSome(receiver, pair.reader), Status::kFrame);
  EXPECT_EQ(receiver.Type(), 1);
  EXPECT_EQ(std::vector<uint8_t>(receiver.Payload().begin(), receiver.Payload().end()),
            (std::vector<uint8_t>{'A', 'l', 0}));
  ASSERT_EQ(ReceiveSome(receiver, pair.reader), Status::kFrame);
  EXPECT_EQ(receiver.Type(), 5);
  EXPECT_TRUE(receiver.Payload().empty());
  EXPECT_EQ(ReceiveSome(receiver, pair.reader), Status::kWouldBlock);
  pair.writer.Close();
  EXPECT_EQ(ReceiveSome(receiver, pair.reader), Status::kClosed);
}

// Server and client take payloads up to 251 bytes, the list retrieval up to 252; the length
// is judged from the header alone.
TEST(FrameReceiver, RefusesALengthPastItsLimitFromTheHeader) {
  struct Case {
    size_t limit;
    size_t length;
    Status status;
  } cases[] = {
      {kMaxPeerPayload, 251, Status::kFrame},  {kMaxPeerPayload, 252, Status::kTooLong},
      {kMaxListPayload, 252, Status::kFrame},  {kMaxListPayload, 253, Status::kTooLong},
      {kMaxPeerPayload, 253, Status::kTooLong}, {kMaxListPayload, 0xFFFF, Status::kTooLong},
  };
  for (const Case& c : cases) {
    StreamPair pair;
    FrameReceiver receiver(c.limit);
    std::vector<uint8_t> frame = Header(c.length, 1);
    // The body is capped at 252 bytes, so the 0xFFFF case sends 256 bytes in all and its refusal
    // cannot wait for a complete payload.
    frame.resize(4 + std::min<size_t>(c.length, 252), 'x');
    pair.Write(frame);
    EXPECT_EQ(ReceiveSome(receiver, pair.reader), c.status) << c.length << " against " << c.limit;
    if (c.status == Status::kFrame) {
      EXPECT_EQ(receiver.Payload().size(), c.length);
    }
  }
}

TEST(FrameSendQueue, SendsInOrderAboutAKilobytePerPass) {
  StreamPair pair;
  FrameSendQueue queue;
  const LobbyFrame frame = frames::ServerText("Al", std::string(127, 'x'));  // 141 bytes
  for (int i = 0; i < 20; ++i) queue.Push(frame);
  EXPECT_EQ(queue.SendPass(pair.writer), FrameSendQueue::Status::kPending);
  FrameReceiver receiver(kMaxPeerPayload);
  int received = 0;
  while (ReceiveSome(receiver, pair.reader) == Status::kFrame) ++received;
  // With 141-byte frames both bounds hold for 8 frames only: 7 make 987 bytes, 8 make 1128, and 9
  // make 1269, past the limit of 1165.
  EXPECT_GE(received * frame.size, 1024u);
  EXPECT_LT(received * frame.size, 1024u + frame.size);
  // Reading between passes keeps room in the socket. What the last pass writes is left for the
  // loop after this one.
  while (queue.SendPass(pair.writer) == FrameSendQueue::Status::kPending) {
    while (ReceiveSome(receiver, pair.reader) == Status::kFrame) ++received;
  }
  while (ReceiveSome(receiver, pair.reader) == Status::kFrame) ++received;
  EXPECT_EQ(received, 20);
  EXPECT_TRUE(queue.Empty());

  // A peer gone makes the next pass fail.
  pair.reader.Close();
  // The queue was empty, so the pass needs this frame to have something to send.
  queue.Push(frame);
  EXPECT_EQ(queue.SendPass(pair.writer), FrameSendQueue::Status::kFailed);
}
