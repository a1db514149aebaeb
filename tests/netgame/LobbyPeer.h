#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/Poll.h"
#include "net/Socket.h"
#include "netgame/orvo_ipd/FrameReceiver.h"
#include "netgame/orvo_ipd/LobbyFrame.h"

namespace lobbytest {

constexpr int kWaitMs = 5000;  // the bound of every wait in these tests

// The far end of one lobby connection, driven from the test's thread: a meta server or game
// server that listens on loopback, or a raw client. It speaks frames or plain bytes.
class LobbyPeer {
 public:
  // Listens on a free loopback port. With a backlog of 0, one connection that is never
  // accepted fills the queue, and later connects wait unanswered.
  static LobbyPeer Listening(int backlog = 3) {
    LobbyPeer peer;
    peer.listener_ = net::Socket::OpenTcp();
    EXPECT_TRUE(peer.listener_.Bind({net::kLoopbackAddress, 0}));
    EXPECT_TRUE(peer.listener_.Listen(backlog));
    return peer;
  }
  // A raw client connected to a loopback port.
  static LobbyPeer Connected(uint16_t port) {
    LobbyPeer peer;
    peer.socket_ = net::Socket::OpenTcp();
    EXPECT_EQ(peer.socket_.Connect({net::kLoopbackAddress, port}), net::ConnectStatus::kConnected);
    EXPECT_TRUE(peer.socket_.SetNonBlocking());
    return peer;
  }

  net::Ipv4Endpoint Endpoint() const {
    net::Ipv4Endpoint local;
    EXPECT_TRUE(listener_.LocalEndpoint(&local));
    return local;
  }

  // Takes the connection the code under test makes.
  bool Accept() {
    if (!Ready(listener_, kWaitMs)) return false;
    socket_ = listener_.Accept();
    return socket_.IsOpen() && socket_.SetNonBlocking();
  }

  void Send(const std::vector<uint8_t>& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      net::IoResult result = socket_.Send(bytes.data() + sent, bytes.size() - sent);
      ASSERT_EQ(result.status, net::IoStatus::kDone);
      sent += result.count;
    }
  }
  void Send(const orvo_ipd::LobbyFrame& frame) { Send({frame.Bytes().begin(), frame.Bytes().end()}); }
  void Close() { socket_.Close(); }

  // The next frame from the other end, as type and payload; type -1 when none came in time or
  // the connection ended.
  struct Frame {
    int type = -1;
    std::vector<uint8_t> payload;
  };
  Frame Receive() {
    for (;;) {
      auto status = receiver_.Receive(socket_);
      if (status == orvo_ipd::FrameReceiver::Status::kFrame)
        return {receiver_.Type(), {receiver_.Payload().begin(), receiver_.Payload().end()}};
      if (status == orvo_ipd::FrameReceiver::Status::kPartial) continue;
      if (status != orvo_ipd::FrameReceiver::Status::kWouldBlock || !Ready(socket_, kWaitMs)) return {};
    }
  }

  // True once the other end has closed the connection (what it still sends is read and dropped).
  bool SeesClosed() {
    uint8_t bytes[256];
    for (;;) {
      if (!Ready(socket_, kWaitMs)) return false;
      net::IoResult result = socket_.Receive(bytes, sizeof bytes);
      if (result.status == net::IoStatus::kClosed || result.status == net::IoStatus::kFailed) return true;
    }
  }

 private:
  static bool Ready(const net::Socket& socket, int timeoutMs) {
    net::PollItem item;
    item.handle = socket.Handle();
    item.wantRead = true;
    return net::Poll(std::span(&item, 1), timeoutMs) == net::PollStatus::kReady;
  }

  net::Socket listener_;
  net::Socket socket_;
  orvo_ipd::FrameReceiver receiver_{orvo_ipd::kMaxListPayload};
};

// A meta server's announce port on loopback: catches the datagrams a game server sends it.
class AnnounceCatcher {
 public:
  AnnounceCatcher() : socket_(net::Socket::OpenUdp()) {
    EXPECT_TRUE(socket_.Bind({net::kLoopbackAddress, 0}));
    EXPECT_TRUE(socket_.SetNonBlocking());
    EXPECT_TRUE(socket_.LocalEndpoint(&endpoint_));
  }
  uint16_t Port() const { return endpoint_.port; }

  // The next datagram, empty when none came in time.
  std::vector<uint8_t> Next(int timeoutMs = kWaitMs) {
    net::PollItem item;
    item.handle = socket_.Handle();
    item.wantRead = true;
    if (net::Poll(std::span(&item, 1), timeoutMs) != net::PollStatus::kReady) return {};
    std::vector<uint8_t> bytes(512);
    net::IoResult result = socket_.ReceiveFrom(bytes.data(), bytes.size(), nullptr);
    bytes.resize(result.status == net::IoStatus::kDone ? result.count : 0);
    return bytes;
  }

 private:
  net::Socket socket_;
  net::Ipv4Endpoint endpoint_;
};

// A port on loopback where nothing listens: bound, so that nobody else takes it meanwhile.
class ClosedPort {
 public:
  ClosedPort() : socket_(net::Socket::OpenTcp()) {
    EXPECT_TRUE(socket_.Bind({net::kLoopbackAddress, 0}));
    EXPECT_TRUE(socket_.LocalEndpoint(&endpoint_));
  }
  uint16_t Port() const { return endpoint_.port; }

 private:
  net::Socket socket_;
  net::Ipv4Endpoint endpoint_;
};

}  // namespace lobbytest
