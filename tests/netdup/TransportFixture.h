#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Network/NetworkSubsystem.h"
#include "Network/Transport.h"
#include "Network/UDPTransport.h"
#include "Utility/CounterManager.h"
#include "Utility/TaskScheduler.h"
#include "net/Poll.h"
#include "net/Socket.h"

namespace netduptest {

using Bytes = std::vector<std::uint8_t>;

// Keeps what a transport delivers, in order, and lets a test wait for it.
class Inbox : public TransportReceiver {
 public:
  void Receive(Buffer* pPayload, const SocketAddress& oSender, Time) override {
    std::lock_guard lock(m_mutex);
    m_vecPayloads.emplace_back(pPayload->GetData(), pPayload->GetData() + pPayload->GetContentSize());
    m_oLastSender = oSender;
    m_cv.notify_all();
  }
  // Waits until at least n payloads arrived.
  bool WaitFor(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock lock(m_mutex);
    return m_cv.wait_for(lock, limit, [&] { return m_vecPayloads.size() >= n; });
  }
  std::vector<Bytes> Payloads() {
    std::lock_guard lock(m_mutex);
    return m_vecPayloads;
  }
  std::size_t Size() {
    std::lock_guard lock(m_mutex);
    return m_vecPayloads.size();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::vector<Bytes> m_vecPayloads;
  SocketAddress m_oLastSender;
};

// Records the faults of a connection's endpoint.
struct FaultLog {
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<std::uint32_t> reasons;
  static CallbackValue Record(CallbackValue reason, CallbackValue context) {
    FaultLog* p = reinterpret_cast<FaultLog*>(context);
    std::lock_guard lock(p->mutex);
    p->reasons.push_back(std::uint32_t(reason));
    p->cv.notify_all();
    return 0;
  }
  bool WaitFor(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex);
    return cv.wait_for(lock, limit, [&] { return reasons.size() >= n; });
  }
};

// A plain UDP socket on 127.0.0.1 that speaks to a transport byte by byte.
class RawPeer {
 public:
  RawPeer() : m_oSocket(net::Socket::OpenUdp()) {
    m_oSocket.Bind(net::Ipv4Endpoint{net::kLoopbackAddress, 0});
    m_oSocket.LocalEndpoint(&m_oLocal);
  }
  SocketAddress Address() const { return SocketAddress(m_oLocal); }
  void SendTo(const Bytes& bytes, const SocketAddress& oTo) {
    m_oSocket.SendTo(bytes.data(), bytes.size(), oTo.GetEndpoint());
  }
  // The next datagram within the limit; empty when none came.
  Bytes Receive(int iLimitMs = 2000) {
    net::PollItem oItem{m_oSocket.Handle(), true};
    if (net::Poll(std::span(&oItem, 1), iLimitMs) != net::PollStatus::kReady) return {};
    Bytes bytes(8192);
    net::Ipv4Endpoint oFrom;
    const net::IoResult r = m_oSocket.ReceiveDatagram(bytes.data(), bytes.size(), &oFrom);
    bytes.resize(r.status == net::IoStatus::kDone ? r.count : 0);
    return bytes;
  }

 private:
  net::Socket m_oSocket;
  net::Ipv4Endpoint m_oLocal;
};

// A packet as it goes on the wire without encoders: header field by field, payload, checksum.
Bytes PlainPacket(std::uint8_t ucTypeFlags, std::uint8_t ucTag, std::uint32_t ulSeqId, const Bytes& payload = {});
// The datagram a started network makes of a plain packet: compressed, then encrypted, as its settings say.
Bytes Encoded(const Bytes& plain);

// Each test starts the network on settings of its own choosing, over a scheduler and counter manager.
class NetworkTest : public ::testing::Test {
 protected:
  void SetUp() override { NetworkSubsystem::ResetSettings(); }
  void TearDown() override {
    pTransport.reset();
    m_pSubsystem.reset();
    m_pManager.reset();
    m_pScheduler.reset();
    NetworkSubsystem::ResetSettings();
  }
  // Starts the subsystem on the settings made so far.
  void Start() {
    m_pScheduler = std::make_unique<TaskScheduler>();
    m_pManager = std::make_unique<CounterManager>(m_pScheduler.get());
    m_pSubsystem = std::make_unique<NetworkSubsystem>();
  }
  static SocketAddress Loopback(std::uint16_t usPort) { return SocketAddress(0x7F000001, usPort); }
  // Starts, with one transport listening on a port the system chooses.
  void StartListening() {
    Start();
    pTransport = Listening(&oInbox, usPort);
  }
  // A transport listening on a port the system chooses.
  static std::unique_ptr<UDPTransport> Listening(TransportReceiver* pInbox, std::uint16_t& usPort) {
    auto p = std::make_unique<UDPTransport>(pInbox);
    EXPECT_TRUE(p->Listen(0, usPort));
    return p;
  }

  // Two transports on ports the system chooses, the first connected to the second.
  struct Pair {
    Inbox oInboxA, oInboxB;
    std::uint16_t usPortA = 0, usPortB = 0;
    std::unique_ptr<UDPTransport> pA, pB;
    Connection* pAtoB = nullptr;
  };
  static std::unique_ptr<Pair> ConnectedPair() {
    auto p = std::make_unique<Pair>();
    p->pA = Listening(&p->oInboxA, p->usPortA);
    p->pB = Listening(&p->oInboxB, p->usPortB);
    p->pAtoB = p->pA->CreateConnection(Loopback(p->usPortB));
    return p;
  }

  Inbox oInbox;
  std::uint16_t usPort = 0;
  std::unique_ptr<UDPTransport> pTransport;

  std::unique_ptr<TaskScheduler> m_pScheduler;
  std::unique_ptr<CounterManager> m_pManager;
  std::unique_ptr<NetworkSubsystem> m_pSubsystem;
};

}  // namespace netduptest
