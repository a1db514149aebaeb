// The UDP transport on the wire: its packet bytes against a raw socket, connection, data, keep-alives,
// disconnection, faults and malformed datagrams.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "Network/LinkSettings.h"
#include "Network/PacketCompression.h"
#include "Network/PacketEncryption.h"
#include "Network/TransportCounters.h"
#include "Network/UDPPacket.h"
#include "Network/UDPEndPoint.h"
#include "Network/UDPSocket.h"
#include "TraceCapture.h"
#include "TransportFixture.h"
#include "Utility/LocalClock.h"
#include "Utility/SystemError.h"
#include "Utility/TraceLevels.h"

namespace {

using namespace netduptest;
using namespace std::chrono_literals;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A loopback port that nothing listens on any more.
std::uint16_t ClosedPort() {
  net::Socket oGone = net::Socket::OpenUdp();
  oGone.Bind(net::Ipv4Endpoint{net::kLoopbackAddress, 0});
  net::Ipv4Endpoint oLocal;
  oGone.LocalEndpoint(&oLocal);
  return oLocal.port;
}

Buffer* NewPayload(const Bytes& bytes) {
  Buffer* p = new Buffer(4096);
  p->Write(bytes.data(), std::uint32_t(bytes.size()));
  return p;
}

bool SendBytes(Connection* pConnection, const Bytes& bytes, bool bReliable) {
  Buffer* pPayload = NewPayload(bytes);
  const bool b = pConnection->Send(pPayload, bReliable);
  pPayload->Release();
  return b;
}

// Encoders off, so that the bytes on the wire are the packets themselves.
class PlainTransportTest : public NetworkTest {
 protected:
  void SetUp() override {
    NetworkTest::SetUp();
    NetworkSubsystem::DisableEncryption();
    NetworkSubsystem::DisableCompression();
  }
};

// The raw side answers CONNECT with its ACK, so that the transport's connection comes up.
Connection* ConnectToRaw(UDPTransport& oTransport, RawPeer& oRaw, std::uint8_t* pucTag = nullptr) {
  auto future = std::async(std::launch::async, [&] { return oTransport.CreateConnection(oRaw.Address()); });
  const Bytes connect = oRaw.Receive();
  EXPECT_EQ(connect.size(), 9u);
  if (connect.size() != 9) return future.get();
  EXPECT_EQ(connect, PlainPacket(CONNECT | RELIABLE | ACK_REQUESTED, connect[1], 1));
  if (pucTag != nullptr) *pucTag = connect[1];
  oRaw.SendTo(PlainPacket(CONNECT | ACK, connect[1], 1), SocketAddress(0x7F000001, oTransport.GetLocalAddress(0).GetPort()));
  return future.get();
}

TEST_F(PlainTransportTest, SpeaksThePacketBytesToARawPeer) {
  StartListening();
  ASSERT_NE(usPort, 0);
  RawPeer oRaw;

  // A CONNECT from the raw side is acknowledged: type 0 with ACK, same tag and sequence number.
  oRaw.SendTo(PlainPacket(CONNECT | RELIABLE | ACK_REQUESTED, 0x5A, 1), Loopback(usPort));
  EXPECT_EQ(oRaw.Receive(), PlainPacket(CONNECT | ACK, 0x5A, 1));

  // This side connects: CONNECT with flags 0x30, sequence 1; it is up once the ACK is in.
  Connection* pConnection = ConnectToRaw(*pTransport, oRaw);
  ASSERT_NE(pConnection, nullptr);

  // Reliable DATA is numbered from 2 with tag 0; unreliable DATA from 0 on its own count.
  ASSERT_TRUE(SendBytes(pConnection, Text("hi"), true));
  EXPECT_EQ(oRaw.Receive(), PlainPacket(DATA | RELIABLE | ACK_REQUESTED, 0, 2, Text("hi")));
  oRaw.SendTo(PlainPacket(DATA | ACK, 0, 2), Loopback(usPort));
  ASSERT_TRUE(SendBytes(pConnection, Text("u"), false));
  EXPECT_EQ(oRaw.Receive(), PlainPacket(DATA, 0, 0, Text("u")));

  // Reliable DATA from the raw side is acknowledged and delivered.
  oRaw.SendTo(PlainPacket(DATA | RELIABLE | ACK_REQUESTED, 0, 2, Text("yo")), Loopback(usPort));
  EXPECT_EQ(oRaw.Receive(), PlainPacket(DATA | ACK, 0, 2));
  ASSERT_TRUE(oInbox.WaitFor(1));
  EXPECT_EQ(oInbox.Payloads()[0], Text("yo"));

  // Deleting the connection sends DISCONNECT: type 2, no flags, sequence 0.
  pTransport->DeleteConnection(pConnection);
  const Bytes disconnect = oRaw.Receive();
  ASSERT_EQ(disconnect.size(), 9u);
  EXPECT_EQ(disconnect, PlainPacket(DISCONNECT, disconnect[1], 0));
}

TEST_F(NetworkTest, EncodesEveryPacketWithTheCompressionThenTheEncryption) {
  Start();  // both encoders on, as by default
  Inbox oInbox;
  std::uint16_t usPort = 0;
  auto pTransport = Listening(&oInbox, usPort);
  RawPeer oRaw;
  oRaw.SendTo(Encoded(PlainPacket(CONNECT | RELIABLE | ACK_REQUESTED, 0x21, 1)), Loopback(usPort));
  EXPECT_EQ(oRaw.Receive(), Encoded(PlainPacket(CONNECT | ACK, 0x21, 1)));
  // The plain packet is not understood by a transport that encodes.
  oRaw.SendTo(PlainPacket(CONNECT | RELIABLE | ACK_REQUESTED, 0x22, 1), Loopback(usPort));
  EXPECT_TRUE(oRaw.Receive(300).empty());
}

TEST_F(NetworkTest, TwoTransportsExchangeDataKeepAliveAndDisconnect) {
  // Longer than a keep-alive's round trip below, so that each one's acknowledgement finds its tag current.
  NetworkSubsystem::SetKeepAlivePeriod(300);
  NetworkSubsystem::EnableEmulation();  // no delay until the data is through
  Start();
  auto pPair = ConnectedPair();
  auto& [oInboxA, oInboxB, usPortA, usPortB, pA, pB, pAtoB] = *pPair;
  ASSERT_NE(pAtoB, nullptr);
  Connection* pBtoA = pB->CreateConnection(Loopback(usPortA));
  ASSERT_NE(pBtoA, nullptr);
  FaultLog oFaultsB;
  pBtoA->GetEndPoint()->RegisterFaultCallback(&FaultLog::Record, CallbackValue(&oFaultsB));

  for (int i = 0; i < 200; ++i) ASSERT_TRUE(SendBytes(pAtoB, Text("m" + std::to_string(i)), true));
  ASSERT_TRUE(SendBytes(pAtoB, Text("loose"), false));
  ASSERT_TRUE(SendBytes(pBtoA, Text("back"), true));
  ASSERT_TRUE(oInboxB.WaitFor(201));
  ASSERT_TRUE(oInboxA.WaitFor(1));
  std::vector<Bytes> vecReliable;
  for (const Bytes& b : oInboxB.Payloads())
    if (b != Text("loose")) vecReliable.push_back(b);
  ASSERT_EQ(vecReliable.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(vecReliable[std::size_t(i)], Text("m" + std::to_string(i)));
  EXPECT_EQ(oInboxA.Payloads()[0], Text("back"));

  // A quiet line sends KEEPALIVEs, whose acknowledgements measure the round trip. Once the data is all
  // acknowledged each way takes 50 ms more, less up to half a tick (a device releases a datagram at the
  // tick nearest its time), so a sample of 100 ms less a tick or more is a KEEPALIVE's.
  const std::int32_t lDelayed = 100 - std::int32_t(NetworkSubsystem::GetTickPeriod());
  auto* pEndPoint = static_cast<UDPEndPoint*>(pAtoB->GetEndPoint());
  for (int i = 0; i < 200 && !pEndPoint->AllAcknowledged(); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(pEndPoint->AllAcknowledged());
  EXPECT_LT(pEndPoint->GetRTTEstimate().GetLastSample(), lDelayed);
  NetworkSubsystem::GetOutputLinkSettings()->SetLatency(50);
  for (int i = 0; i < 200 && pEndPoint->GetRTTEstimate().GetLastSample() < lDelayed; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_GE(pEndPoint->GetRTTEstimate().GetLastSample(), lDelayed);
  EXPECT_LT(pEndPoint->GetRTTEstimate().GetLastSample(), 300);
  EXPECT_TRUE(pEndPoint->IsConnected());
  EXPECT_EQ(pB->GetNbConnected(), 1u);

  // A deletes its connection: B hears DISCONNECT and reports fault 1.
  pA->DeleteConnection(pAtoB);
  ASSERT_TRUE(oFaultsB.WaitFor(1));
  EXPECT_EQ(oFaultsB.reasons[0], EndPoint::PEER_DISCONNECTED);
  // The endpoint reports its fault, then disconnects, both on the dispatcher thread.
  auto* pEndPointB = static_cast<UDPEndPoint*>(pBtoA->GetEndPoint());
  for (int i = 0; i < 200 && !pEndPointB->IsDisconnected(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(pEndPointB->IsDisconnected());
  pB->DeleteConnection(pBtoA);
  EXPECT_EQ(oFaultsB.reasons.size(), 1u);  // a fault is reported once
}

TEST_F(PlainTransportTest, ASilentPeerFaultsAfterTheSilenceTimeout) {
  NetworkSubsystem::SetKeepAlivePeriod(100);
  // Long enough that a starved test thread still registers its callback before the fault comes.
  NetworkSubsystem::SetSilenceTimeout(1000);
  StartListening();
  RawPeer oRaw;
  // Before the raw side's CONNECT ACK, the last thing the endpoint hears from it: the silence runs from then.
  const Time tStart = LocalClock::GetInstance()->GetTime();
  Connection* pConnection = ConnectToRaw(*pTransport, oRaw);
  ASSERT_NE(pConnection, nullptr);
  FaultLog oFaults;
  pConnection->GetEndPoint()->RegisterFaultCallback(&FaultLog::Record, CallbackValue(&oFaults));
  // The quiet line carries KEEPALIVEs (flag 0x20) that the silent peer never answers.
  const Bytes keepAlive = oRaw.Receive();
  ASSERT_EQ(keepAlive.size(), 9u);
  EXPECT_EQ(keepAlive[0], KEEPALIVE | ACK_REQUESTED);
  ASSERT_TRUE(oFaults.WaitFor(1));
  EXPECT_EQ(oFaults.reasons[0], EndPoint::PEER_SILENT);
  EXPECT_GT(LocalClock::GetInstance()->GetTime() - tStart, 1000);
  pTransport->DeleteConnection(pConnection);
}

TEST_F(PlainTransportTest, RetransmitsAReliablePacketUntilItsAckAndNotAfter) {
  NetworkSubsystem::SetKeepAlivePeriod(5000);  // no keep-alive meanwhile
  StartListening();
  RawPeer oRaw;
  Connection* pConnection = ConnectToRaw(*pTransport, oRaw);
  ASSERT_NE(pConnection, nullptr);
  ASSERT_TRUE(SendBytes(pConnection, Text("again"), true));
  const Bytes first = oRaw.Receive();
  const Bytes second = oRaw.Receive();
  EXPECT_EQ(first, PlainPacket(DATA | RELIABLE | ACK_REQUESTED, 0, 2, Text("again")));
  EXPECT_EQ(second, first);  // the same packet again: no acknowledgement came
  oRaw.SendTo(PlainPacket(DATA | ACK, 0, 2), Loopback(usPort));
  EXPECT_TRUE(oRaw.Receive(600).empty());  // nothing more of it
  EXPECT_GE(static_cast<UDPEndPoint*>(pConnection->GetEndPoint())->GetRetransmissions(), 1u);
  // The endpoint's count is one of the counter manager's.
  TraceCapture oCapture;
  m_pManager->EnableReports(0x200000);
  m_pManager->Refresh();
  EXPECT_EQ(oCapture.Count("Counter Retransmission: "), 1u);
  pTransport->DeleteConnection(pConnection);
}

// A tick passes on the timeouts due when it starts, and no timeout that comes due while it runs: what it
// sends again is due again at the next tick, after the datagrams received meanwhile. The clock is held
// still, and moves where the test moves it: a tick runs once it passes the tick period. At the tick, the
// packet to the first of two silent peers reaches the retransmission limit, and the fault's handler moves
// the clock past the timeout of the packet to the second peer, sent later.
TEST_F(PlainTransportTest, ATickPassesOnOnlyTheTimeoutsDueAtItsStart) {
  NetworkSubsystem::SetKeepAlivePeriod(60000);  // no keep-alive meanwhile
  NetworkSubsystem::SetMaxRetransmissions(1);   // a packet's first timeout faults its endpoint
  NetworkSubsystem::SetTickPeriod(1000);
  StartListening();
  RawPeer oRaw1, oRaw2;
  struct HeldClock {
    ~HeldClock() { LocalClock::SetTestTime(std::nullopt); }
  } oHeld;
  // Held from before the connections, whose round trips then measure 0 ms however long the machine
  // takes to answer: each endpoint's retransmission timeout is the initial estimate's after a sample
  // of 0, well inside the tick period (a loaded machine's slow handshake made it a second or more).
  const Time tHeld = LocalClock::GetInstance()->GetTime();
  LocalClock::SetTestTime(tHeld);
  Connection* pConnection1 = ConnectToRaw(*pTransport, oRaw1);
  Connection* pConnection2 = ConnectToRaw(*pTransport, oRaw2);
  ASSERT_NE(pConnection1, nullptr);
  ASSERT_NE(pConnection2, nullptr);
  // A tick at a time of the test's: each call on the dispatcher thread runs between two ticks, so the
  // second one returns after the tick that the first woke.
  const auto tickAt = [&](Time t) {
    LocalClock::SetTestTime(t);
    pTransport->GetNbEndPoints();
    pTransport->GetNbEndPoints();
  };
  const Time tStart = tHeld + std::int64_t(1000);
  tickAt(tStart);
  const Time tNextTick = tStart + std::int64_t(1000);
  // The first packet is due at the next tick, the second, sent 100 ms later, just after it.
  const std::int32_t lRTO1 = static_cast<UDPEndPoint*>(pConnection1->GetEndPoint())->GetRTO();
  const std::int32_t lRTO2 = static_cast<UDPEndPoint*>(pConnection2->GetEndPoint())->GetRTO();
  const Time tSent1 = tNextTick - std::int64_t(lRTO1 + 1), tSent2 = tSent1 + std::int64_t(100);
  const Time tDue2 = tSent2 + std::int64_t(lRTO2);
  ASSERT_TRUE(tStart < tSent1 && tSent2 < tNextTick && tNextTick <= tDue2) << "RTOs " << lRTO1 << ", " << lRTO2;
  static Time s_tMoveTo;
  s_tMoveTo = tDue2 + std::int64_t(1);
  FaultLog oFaults1, oFaults2;
  const auto moveTheClock = [](CallbackValue reason, CallbackValue context) -> CallbackValue {
    LocalClock::SetTestTime(s_tMoveTo);
    return FaultLog::Record(reason, context);
  };
  pConnection1->GetEndPoint()->RegisterFaultCallback(moveTheClock, CallbackValue(&oFaults1));
  pConnection2->GetEndPoint()->RegisterFaultCallback(&FaultLog::Record, CallbackValue(&oFaults2));
  LocalClock::SetTestTime(tSent1);
  ASSERT_TRUE(SendBytes(pConnection1, Text("first"), true));
  ASSERT_FALSE(oRaw1.Receive().empty());  // its timeout armed as it went
  LocalClock::SetTestTime(tSent2);
  ASSERT_TRUE(SendBytes(pConnection2, Text("second"), true));
  ASSERT_FALSE(oRaw2.Receive().empty());

  tickAt(tNextTick);
  ASSERT_TRUE(oFaults1.WaitFor(1));
  {
    std::lock_guard lock(oFaults2.mutex);
    EXPECT_TRUE(oFaults2.reasons.empty()) << "a timeout that came due during the tick was passed on in it";
  }
  // The tick after passes it on.
  tickAt(tNextTick + std::int64_t(1000));
  EXPECT_TRUE(oFaults2.WaitFor(1));
  pTransport->DeleteConnection(pConnection1);
  pTransport->DeleteConnection(pConnection2);
}

// A packet that reaches the retransmission limit faults its endpoint; the fault's line names the packet's
// number in hexadecimal.
TEST_F(PlainTransportTest, APacketAtTheRetransmissionLimitFaultsItsEndpoint) {
  NetworkSubsystem::SetKeepAlivePeriod(5000);  // no keep-alive meanwhile
  NetworkSubsystem::SetMaxRetransmissions(2);
  NetworkSubsystem::SetInitialRTT(50);  // a short retransmission timeout from the start
  StartListening();
  RawPeer oRaw;
  Connection* pConnection = ConnectToRaw(*pTransport, oRaw);
  ASSERT_NE(pConnection, nullptr);
  FaultLog oFaults;
  pConnection->GetEndPoint()->RegisterFaultCallback(&FaultLog::Record, CallbackValue(&oFaults));
  for (std::uint32_t ulSeqId = 2; ulSeqId <= 9; ++ulSeqId) {
    ASSERT_TRUE(SendBytes(pConnection, Text("acked"), true));
    ASSERT_EQ(oRaw.Receive(), PlainPacket(DATA | RELIABLE | ACK_REQUESTED, 0, ulSeqId, Text("acked")));
    oRaw.SendTo(PlainPacket(DATA | ACK, 0, ulSeqId), Loopback(usPort));
  }
  TraceCapture oCapture(TRACE_FAULTS);
  ASSERT_TRUE(SendBytes(pConnection, Text("lost"), true));
  const Bytes lost = PlainPacket(DATA | RELIABLE | ACK_REQUESTED, 0, 10, Text("lost"));
  EXPECT_EQ(oRaw.Receive(), lost);
  EXPECT_EQ(oRaw.Receive(), lost);  // sent twice, then given up
  ASSERT_TRUE(oFaults.WaitFor(1));
  EXPECT_EQ(oFaults.reasons[0], EndPoint::PEER_SILENT);
  EXPECT_TRUE(oCapture.Contains("NET_FAULT: Max retransmission reached for packet a"));
  EXPECT_TRUE(oRaw.Receive(300).empty());
  pTransport->DeleteConnection(pConnection);
}

TEST_F(PlainTransportTest, CountsLostUnreliablePacketsAndTheLateOnes) {
  StartListening();
  RawPeer oRaw;
  oRaw.SendTo(PlainPacket(CONNECT | RELIABLE | ACK_REQUESTED, 1, 1), Loopback(usPort));
  ASSERT_FALSE(oRaw.Receive().empty());
  for (std::uint32_t ulSeqId : {0u, 1u, 4u}) oRaw.SendTo(PlainPacket(DATA, 0, ulSeqId, Text("x")), Loopback(usPort));
  ASSERT_TRUE(oInbox.WaitFor(3));
  RateCounter* pLost = NetworkSubsystem::GetCounters()->Get(TransportCounters::PACKET_LOST);
  m_pManager->Refresh();
  EXPECT_EQ(pLost->GetCurrent(), 2u);  // 2 and 3 missing
  oRaw.SendTo(PlainPacket(DATA, 0, 2, Text("late")), Loopback(usPort));
  ASSERT_TRUE(oInbox.WaitFor(4));
  EXPECT_EQ(pLost->GetCurrent(), 1u);
}

TEST_F(PlainTransportTest, OutOfOrderReliableDataIsHeldBackAndReleasedInOrder) {
  StartListening();
  RawPeer oRaw;
  oRaw.SendTo(PlainPacket(CONNECT | RELIABLE | ACK_REQUESTED, 1, 1), Loopback(usPort));
  ASSERT_FALSE(oRaw.Receive().empty());
  oRaw.SendTo(PlainPacket(DATA | RELIABLE | ACK_REQUESTED, 0, 3, Text("three")), Loopback(usPort));
  EXPECT_EQ(oRaw.Receive(), PlainPacket(DATA | ACK, 0, 3));
  EXPECT_FALSE(oInbox.WaitFor(1, 200ms));  // held back until 2 comes
  oRaw.SendTo(PlainPacket(DATA | RELIABLE | ACK_REQUESTED, 0, 2, Text("two")), Loopback(usPort));
  ASSERT_TRUE(oInbox.WaitFor(2));
  EXPECT_EQ(oInbox.Payloads(), (std::vector<Bytes>{Text("two"), Text("three")}));
  // A retransmission of a released packet is acknowledged again and not delivered twice.
  oRaw.SendTo(PlainPacket(DATA | RELIABLE | ACK_REQUESTED, 0, 2, Text("two")), Loopback(usPort));
  EXPECT_EQ(oRaw.Receive(), PlainPacket(DATA | ACK, 0, 2));
  EXPECT_FALSE(oInbox.WaitFor(3, 200ms));
}

TEST_F(PlainTransportTest, DropsAndCountsMalformedDatagramsAndReadsNoneBeyondItsEnd) {
  StartListening();
  RawPeer oRaw;
  Bytes badChecksum = PlainPacket(CONNECT | RELIABLE | ACK_REQUESTED, 7, 1);
  badChecksum.back() ^= 0xFF;
  Bytes badLength = PlainPacket(CONNECT | RELIABLE | ACK_REQUESTED, 7, 1, Text("abc"));
  badLength[2] = 200;  // says more than came
  badLength.back() = 0;
  {
    Buffer o(64);
    o.Write(badLength.data(), std::uint32_t(badLength.size() - 1));
    badLength.back() = o.ComputeChecksum();
  }
  const std::vector<Bytes> vecBad = {{}, {0x30, 0x07, 0x09}, badChecksum, badLength, Bytes(5000, 0x30)};
  for (const Bytes& b : vecBad) oRaw.SendTo(b, Loopback(usPort));
  // A sound packet after them is still served.
  oRaw.SendTo(PlainPacket(CONNECT | RELIABLE | ACK_REQUESTED, 8, 1), Loopback(usPort));
  EXPECT_EQ(oRaw.Receive(), PlainPacket(CONNECT | ACK, 8, 1));
  EXPECT_EQ(pTransport->GetNbInvalidDatagrams(), vecBad.size());
}

TEST_F(PlainTransportTest, UnknownPeersGetNoAnswerAndLeaveNoEndpointBehind) {
  NetworkSubsystem::SetKeepAlivePeriod(100);
  NetworkSubsystem::SetSilenceTimeout(300);
  StartListening();
  RawPeer oRaw;
  oRaw.SendTo(PlainPacket(DATA | RELIABLE | ACK_REQUESTED, 0, 2, Text("who")), Loopback(usPort));
  oRaw.SendTo(PlainPacket(KEEPALIVE | ACK_REQUESTED, 3, 0), Loopback(usPort));
  oRaw.SendTo(PlainPacket(PROBE, 3, 0), Loopback(usPort));  // no probe answer is set
  EXPECT_TRUE(oRaw.Receive(300).empty());
  EXPECT_EQ(pTransport->GetNbEndPoints(), 0u);
  // A CONNECT makes a half-open endpoint; silence takes it away again.
  oRaw.SendTo(PlainPacket(CONNECT | RELIABLE | ACK_REQUESTED, 4, 1), Loopback(usPort));
  ASSERT_FALSE(oRaw.Receive().empty());
  EXPECT_EQ(pTransport->GetNbEndPoints(), 1u);
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (pTransport->GetNbEndPoints() != 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(20ms);
  EXPECT_EQ(pTransport->GetNbEndPoints(), 0u);
}

TEST_F(PlainTransportTest, AnswersProbesWhenItHasAnAnswer) {
  StartListening();
  Buffer* pAnswer = NewPayload(Text("signature"));
  pTransport->SetProbeAnswer(pAnswer);
  pAnswer->Release();
  RawPeer oRaw;
  oRaw.SendTo(PlainPacket(PROBE, 9, 0), Loopback(usPort));
  EXPECT_EQ(oRaw.Receive(), PlainPacket(PROBE, 0, 0, Text("signature")));
}

TEST_F(NetworkTest, APortWithNothingBehindItFaultsTheConnectionAtOnce) {
  StartListening();
  Inbox oInboxPeer;
  std::uint16_t usPeer = 0;
  const std::uint16_t usClosed = ClosedPort();
  const Time tStart = LocalClock::GetInstance()->GetTime();
  SystemError::ClearLast();
  EXPECT_EQ(pTransport->CreateConnection(Loopback(usClosed)), nullptr);
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_NET_CONNECT);
  EXPECT_LT(LocalClock::GetInstance()->GetTime() - tStart, 5000);  // long before the connect time-out

  // A connected peer whose port goes away: the next packet brings the report, and fault 0.
  auto pPeer = Listening(&oInboxPeer, usPeer);
  Connection* pConnection = pTransport->CreateConnection(Loopback(usPeer));
  ASSERT_NE(pConnection, nullptr);
  FaultLog oFaults;
  pConnection->GetEndPoint()->RegisterFaultCallback(&FaultLog::Record, CallbackValue(&oFaults));
  pPeer.reset();
  ASSERT_TRUE(SendBytes(pConnection, Text("anyone?"), true));
  ASSERT_TRUE(oFaults.WaitFor(1));
  EXPECT_EQ(oFaults.reasons[0], EndPoint::PORT_UNREACHABLE);
  pTransport->DeleteConnection(pConnection);
}

TEST_F(NetworkTest, AnAddressHasOneConnectionAndARefusedSecondOneLeavesTheFirstUsableAndFreedOnce) {
  Start();
  auto pPair = ConnectedPair();
  auto& [oInboxA, oInboxB, usPortA, usPortB, pA, pB, pFirst] = *pPair;
  ASSERT_NE(pFirst, nullptr);
  FaultLog oFaults;
  pFirst->GetEndPoint()->RegisterFaultCallback(&FaultLog::Record, CallbackValue(&oFaults));
  // A second connection to the address while the first holds its endpoint: refused at once.
  SystemError::ClearLast();
  EXPECT_EQ(pA->CreateConnection(Loopback(usPortB)), nullptr);
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_NET_CONNECT);
  ASSERT_TRUE(SendBytes(pFirst, Text("still here"), true));
  ASSERT_TRUE(oInboxB.WaitFor(1));
  EXPECT_EQ(oInboxB.Payloads()[0], Text("still here"));
  EXPECT_TRUE(static_cast<UDPEndPoint*>(pFirst->GetEndPoint())->IsConnected());
  // Its peer gone, the first connection's endpoint faults and stays until the connection goes: another
  // attempt fails without taking it from the first.
  pB.reset();
  ASSERT_TRUE(SendBytes(pFirst, Text("anyone?"), true));
  ASSERT_TRUE(oFaults.WaitFor(1));
  const Time tStart = LocalClock::GetInstance()->GetTime();
  EXPECT_EQ(pA->CreateConnection(Loopback(usPortB)), nullptr);
  EXPECT_LT(LocalClock::GetInstance()->GetTime() - tStart, 1000);
  EXPECT_TRUE(static_cast<UDPEndPoint*>(pFirst->GetEndPoint())->IsDisconnected());
  EXPECT_EQ(pA->GetNbEndPoints(), 1u);
  pA->DeleteConnection(pFirst);
  EXPECT_EQ(pA->GetNbEndPoints(), 0u);
}

TEST_F(NetworkTest, OnlyReportsThatMeanThePeerIsGoneFaultItsEndpoint) {
  NetworkSubsystem::SetKeepAlivePeriod(5000);
  Start();
  struct Row {
    const char* szReport;
    bool bFromIcmp;
    std::uint8_t ucType, ucCode;
    std::uint32_t ulError;
    bool bFaults;
    std::uint32_t ulReason;
  };
  const Row aRows[] = {
      {"port unreachable", true, 3, 3, 111, true, EndPoint::PORT_UNREACHABLE},
      {"host unreachable", true, 3, 1, 113, false, 0},
      {"network unreachable", true, 3, 0, 101, false, 0},
      {"error with a datagram", false, 0, 0, 104, true, 104},
  };
  for (const Row& oRow : aRows) {
    SCOPED_TRACE(oRow.szReport);
    auto pPair = ConnectedPair();
    ASSERT_NE(pPair->pAtoB, nullptr);
    FaultLog oFaults;
    pPair->pAtoB->GetEndPoint()->RegisterFaultCallback(&FaultLog::Record, CallbackValue(&oFaults));
    // A report about an address without an endpoint changes nothing, and closes no socket.
    pPair->pA->OnErrorReport(0, UDPSocket::ErrorReport{Loopback(1), oRow.bFromIcmp, oRow.ucType, oRow.ucCode, oRow.ulError});
    pPair->pA->OnErrorReport(
        0, UDPSocket::ErrorReport{Loopback(pPair->usPortB), oRow.bFromIcmp, oRow.ucType, oRow.ucCode, oRow.ulError});
    auto* pEndPoint = static_cast<UDPEndPoint*>(pPair->pAtoB->GetEndPoint());
    EXPECT_EQ(pEndPoint->IsDisconnected(), oRow.bFaults);
    EXPECT_EQ(oFaults.reasons, oRow.bFaults ? std::vector<std::uint32_t>{oRow.ulReason} : std::vector<std::uint32_t>{});
    if (!oRow.bFaults) {
      ASSERT_TRUE(SendBytes(pPair->pAtoB, Text("on"), true));
      ASSERT_TRUE(pPair->oInboxB.WaitFor(1));
    }
    RawPeer oRaw;  // the socket still answers
    oRaw.SendTo(Encoded(PlainPacket(CONNECT | RELIABLE | ACK_REQUESTED, 0x21, 1)), Loopback(pPair->usPortA));
    EXPECT_EQ(oRaw.Receive(), Encoded(PlainPacket(CONNECT | ACK, 0x21, 1)));
    pPair->pA->DeleteConnection(pPair->pAtoB, !oRow.bFaults);
  }
}

TEST_F(NetworkTest, ASocketHearsAPortReportWhoseErrorASendTookAndIsNotLeftSignalled) {
  Start();
  CallbackDispatcher oDispatcher(0);
  UDPSocket oSocket(&oDispatcher);
  ASSERT_TRUE(oSocket.Open(0, true));
  const std::uint16_t usClosed = ClosedPort();
  // The report of the first datagram comes back as the error of the second send: only the socket's
  // error queue still tells what it was.
  for (int i = 0; i < 2; ++i) {
    PacketOut* pPacket = new PacketOut(KEEPALIVE);
    pPacket->SetAddress(Loopback(usClosed));
    oSocket.Send(*pPacket);
    pPacket->Release();
  }
  net::PollItem oItem{oSocket.GetHandle(), true};
  ASSERT_EQ(net::Poll(std::span(&oItem, 1), 1000), net::PollStatus::kReady);
  std::vector<UDPSocket::ErrorReport> vecReports;
  oSocket.OnReadable(vecReports);
  ASSERT_FALSE(vecReports.empty());
  for (const UDPSocket::ErrorReport& oReport : vecReports) {
    EXPECT_TRUE(oReport.IsPortUnreachable());
    EXPECT_EQ(oReport.oOffender.GetPort(), usClosed);
  }
  // Nothing is left to wake the dispatcher again and again.
  EXPECT_EQ(net::Poll(std::span(&oItem, 1), 0), net::PollStatus::kTimeout);
}

TEST_F(PlainTransportTest, APeersPacketsToTheOtherPortAreNotItsEndpoints) {
  NetworkSubsystem::SetKeepAlivePeriod(5000);
  StartListening();
  std::uint16_t usFirst = 0;
  ASSERT_TRUE(pTransport->Listen(0, usFirst));
  const SocketAddress oOtherPort = Loopback(pTransport->GetLocalAddress(1).GetPort());
  RawPeer oRaw;
  Connection* pConnection = ConnectToRaw(*pTransport, oRaw);
  ASSERT_NE(pConnection, nullptr);
  FaultLog oFaults;
  pConnection->GetEndPoint()->RegisterFaultCallback(&FaultLog::Record, CallbackValue(&oFaults));
  // What the peer sends to the other port (a conversation it held with whoever had that port before)
  // is neither acknowledged, delivered nor taken as its DISCONNECT.
  oRaw.SendTo(PlainPacket(DATA | RELIABLE | ACK_REQUESTED, 0, 2, Text("stale")), oOtherPort);
  oRaw.SendTo(PlainPacket(DISCONNECT, 5, 0), oOtherPort);
  EXPECT_TRUE(oRaw.Receive(300).empty());
  EXPECT_EQ(oInbox.Size(), 0u);
  EXPECT_TRUE(static_cast<UDPEndPoint*>(pConnection->GetEndPoint())->IsConnected());
  // The same on the endpoint's own port counts.
  oRaw.SendTo(PlainPacket(DATA | RELIABLE | ACK_REQUESTED, 0, 2, Text("fresh")), Loopback(usPort));
  EXPECT_EQ(oRaw.Receive(), PlainPacket(DATA | ACK, 0, 2));
  ASSERT_TRUE(oInbox.WaitFor(1));
  EXPECT_EQ(oInbox.Payloads()[0], Text("fresh"));
  oRaw.SendTo(PlainPacket(DISCONNECT, 6, 0), Loopback(usPort));
  ASSERT_TRUE(oFaults.WaitFor(1));
  EXPECT_EQ(oFaults.reasons[0], EndPoint::PEER_DISCONNECTED);
  pTransport->DeleteConnection(pConnection);
}

// Two sides that connect at once each hear the other's CONNECT before either acknowledgement: the peer's
// CONNECT establishes the line, and this side's own CONNECT goes again until its ACK comes.
TEST_F(PlainTransportTest, APeersConnectWhileConnectingEstablishesTheLine) {
  NetworkSubsystem::SetKeepAlivePeriod(5000);  // no keep-alive meanwhile
  StartListening();
  pTransport->SetConnectTimeout(2000);
  RawPeer oRaw;
  auto future = std::async(std::launch::async, [&] { return pTransport->CreateConnection(oRaw.Address()); });
  const Bytes connect = oRaw.Receive();
  ASSERT_EQ(connect.size(), 9u);
  oRaw.SendTo(PlainPacket(CONNECT | RELIABLE | ACK_REQUESTED, 0x21, 1), Loopback(usPort));
  EXPECT_EQ(oRaw.Receive(), PlainPacket(CONNECT | ACK, 0x21, 1));
  Connection* pConnection = future.get();
  ASSERT_NE(pConnection, nullptr);
  EXPECT_EQ(pTransport->GetNbConnected(), 1u);
  EXPECT_EQ(oRaw.Receive(), connect);
  oRaw.SendTo(PlainPacket(CONNECT | ACK, connect[1], 1), Loopback(usPort));
  EXPECT_TRUE(oRaw.Receive(600).empty());
  EXPECT_EQ(pTransport->GetNbConnected(), 1u);
  pTransport->DeleteConnection(pConnection);
}

TEST_F(PlainTransportTest, AConnectAttemptToASilentPeerRetriesThenGivesUpWithItsCode) {
  StartListening();
  EXPECT_EQ(pTransport->GetConnectTimeout(), 30000u);
  // Half a second either side of the fourth CONNECT and of the fifth it gives up before: a loaded machine runs
  // the timers late, and each retry is timed from the one before.
  pTransport->SetConnectTimeout(2000);
  RawPeer oRaw;
  // CONNECT at about 0, 250, 750 and 1500 ms: each wait one RTO longer than the last. Timed from before the
  // attempt starts, so that none can come earlier than measured however late this thread runs.
  std::vector<TimeInterval> vecTimes;
  const Time tStart = LocalClock::GetInstance()->GetTime();
  auto future = std::async(std::launch::async, [&] { return pTransport->CreateConnection(oRaw.Address()); });
  for (Bytes b = oRaw.Receive(); !b.empty(); b = oRaw.Receive(1000))
    if (b[0] == (CONNECT | RELIABLE | ACK_REQUESTED)) vecTimes.push_back(LocalClock::GetInstance()->GetTime() - tStart);
  SystemError::ClearLast();
  EXPECT_EQ(future.get(), nullptr);
  ASSERT_EQ(vecTimes.size(), 4u);
  // None comes early; each comes at most a little late after the one before, a lateness that the next wait
  // carries on and so is not held against it.
  const TimeInterval aExpected[] = {0, 250, 750, 1500};
  EXPECT_LT(vecTimes[0], 250);  // sent at once: before a retry would be due
  for (std::size_t ui = 0; ui < 4; ++ui) EXPECT_GE(vecTimes[ui], aExpected[ui] - 5);
  for (std::size_t ui = 1; ui < 4; ++ui)
    EXPECT_LT(vecTimes[ui] - vecTimes[ui - 1], aExpected[ui] - aExpected[ui - 1] + 200) << ui;
}

TEST_F(PlainTransportTest, RefusesAtTheCallWhatItsWindowCannotHoldAndTakesAMessagesPartsAllOrNone) {
  NetworkSubsystem::SetKeepAlivePeriod(5000);
  NetworkSubsystem::SetSilenceTimeout(60000);
  StartListening();
  RawPeer oRaw;  // acknowledges nothing after the CONNECT
  Connection* pConnection = ConnectToRaw(*pTransport, oRaw);
  ASSERT_NE(pConnection, nullptr);
  auto* pEndPoint = static_cast<UDPEndPoint*>(pConnection->GetEndPoint());
  Buffer* pPayload = NewPayload(Text("p"));
  for (std::uint32_t ul = 0; ul + 2 < UDPEndPoint::MAX_QUEUED; ++ul) ASSERT_TRUE(pConnection->Send(pPayload, true)) << ul;
  // Three parts of one message find room for two: none is taken.
  Buffer* apParts[] = {pPayload, pPayload, pPayload};
  SystemError::ClearLast();
  EXPECT_FALSE(pConnection->SendParts(apParts, 3, true));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_INSUFFICIENT_MEMORY);
  EXPECT_TRUE(pConnection->SendParts(apParts, 2, true));
  EXPECT_FALSE(pConnection->Send(pPayload, true));
  // Everything taken is in the window, waiting for its acknowledgement; nothing was dropped.
  for (int i = 0; i < 500 && pEndPoint->GetWindow().GetNbPackets() < UDPEndPoint::MAX_QUEUED; ++i)
    std::this_thread::sleep_for(10ms);
  EXPECT_EQ(pEndPoint->GetWindow().GetNbPackets(), std::size_t(UDPEndPoint::MAX_QUEUED));
  // Unreliable packets wait in no window: once the dispatcher thread has taken the reliable ones
  // (until then as many packets wait for it as the transport holds), one is taken with the window full.
  EXPECT_TRUE(pConnection->Send(pPayload, false));
  // One acknowledgement makes room for one more.
  oRaw.SendTo(PlainPacket(DATA | ACK, 0, 2), Loopback(usPort));
  bool bTaken = false;
  for (int i = 0; i < 500 && !(bTaken = pConnection->Send(pPayload, true)); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(bTaken);
  EXPECT_FALSE(pConnection->Send(pPayload, true));
  pPayload->Release();
  pTransport->DeleteConnection(pConnection, false);
}

TEST_F(NetworkTest, RefusesAtTheCallAPayloadThatItsCompressionLengthensBeyondADatagram) {
  Bytes noise(4087);
  std::uint32_t ulSeed = 12345;
  for (std::uint8_t& uc : noise) uc = std::uint8_t((ulSeed = ulSeed * 1103515245u + 12345u) >> 16);
  for (std::uint32_t ulKind : {1u, 2u, 3u}) {
    SCOPED_TRACE(ulKind);
    ASSERT_TRUE(NetworkSubsystem::SetCompressionKind(ulKind));
    Start();
    auto pPair = ConnectedPair();
    ASSERT_NE(pPair->pAtoB, nullptr);
    // Not retried until the endpoint faults: refused here, reliable or not.
    for (bool bReliable : {true, false}) {
      SystemError::ClearLast();
      EXPECT_FALSE(SendBytes(pPair->pAtoB, noise, bReliable));
      EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_NET_BUFFER_TOO_LARGE);
    }
    ASSERT_TRUE(SendBytes(pPair->pAtoB, Bytes(4087, 7), true));
    ASSERT_TRUE(pPair->oInboxB.WaitFor(1));
    EXPECT_EQ(pPair->oInboxB.Payloads(), std::vector<Bytes>{Bytes(4087, 7)});
    EXPECT_TRUE(static_cast<UDPEndPoint*>(pPair->pAtoB->GetEndPoint())->IsConnected());
    pPair->pA->DeleteConnection(pPair->pAtoB);
    pPair.reset();
    m_pSubsystem.reset();
    m_pManager.reset();
    m_pScheduler.reset();
  }
}

TEST_F(NetworkTest, RefusesAPayloadTooLargeForOnePacket) {
  Start();
  auto pPair = ConnectedPair();
  auto& [oInboxA, oInboxPeer, usPortA, usPeer, pSender, pPeer, pConnection] = *pPair;
  ASSERT_NE(pConnection, nullptr);
  EXPECT_FALSE(SendBytes(pConnection, Bytes(4088, 1), true));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_NET_BUFFER_TOO_LARGE);
  // The largest payload goes through the encoders when it compresses.
  EXPECT_TRUE(SendBytes(pConnection, Bytes(4087, 1), true));
  ASSERT_TRUE(oInboxPeer.WaitFor(1));
  EXPECT_EQ(oInboxPeer.Payloads()[0], Bytes(4087, 1));
  std::uint16_t usThird = 0;
  EXPECT_TRUE(pSender->Listen(0, usThird));
  EXPECT_EQ(usThird, usPortA);  // the first socket's port
  EXPECT_FALSE(pSender->Listen(0, usThird));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_NET_MAX_LISTENING_PORTS);
  pSender->DeleteConnection(pConnection);
}

}  // namespace
