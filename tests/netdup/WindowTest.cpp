// The reliable endpoint's window, dispatch queue, round-trip estimate and timer queue, and the queuing
// devices, on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "Network/LinkSettings.h"
#include "Network/TransportCounters.h"
#include "Network/UDPPacket.h"
#include "Network/UDPQueuingDevice.h"
#include "Network/UDPTimeout.h"
#include "Network/UDPWindow.h"
#include "TraceCapture.h"
#include "TransportFixture.h"
#include "Utility/LocalClock.h"
#include "Utility/TraceLevels.h"

namespace {

using namespace netduptest;

RefPtr<PacketOut> Data() {
  Buffer* p = new Buffer(16);
  p->Write("d", 1);
  RefPtr<PacketOut> r = RefPtr<PacketOut>::Adopt(new PacketOut(p, true));
  p->Release();
  return r;
}

TEST(UDPWindow, SendsAsManyAsItsSizeAndMovesOnlyWhenItsLeftEdgeIsAcknowledged) {
  UDPWindow oWindow(8);
  RefPtr<PacketOut> pConnect = RefPtr<PacketOut>::Adopt(new PacketOut(CONNECT));
  oWindow.Add(pConnect.Get());
  EXPECT_EQ(oWindow.NextToSend(), pConnect.Get());
  oWindow.Acknowledge(1);
  std::vector<RefPtr<PacketOut>> vec;
  for (int i = 0; i < 10; ++i) {
    vec.push_back(Data());
    oWindow.Add(vec.back().Get());
  }
  EXPECT_EQ(vec[0]->GetSeqId(), 2u);  // the first DATA after the CONNECT
  for (std::uint32_t ul = 2; ul <= 9; ++ul) EXPECT_EQ(oWindow.NextToSend()->GetSeqId(), ul);
  EXPECT_EQ(oWindow.NextToSend(), nullptr);  // 10 waits for room
  oWindow.Acknowledge(5);
  EXPECT_EQ(oWindow.NextToSend(), nullptr);  // 5 alone frees nothing
  oWindow.Acknowledge(10);                    // never sent: a forged acknowledgement changes nothing
  oWindow.Acknowledge(5);                     // already acknowledged: nothing
  oWindow.Acknowledge(2);
  EXPECT_EQ(oWindow.GetLeftEdge(), 3u);
  EXPECT_EQ(oWindow.NextToSend()->GetSeqId(), 10u);
  EXPECT_TRUE(oWindow.HasData());
  EXPECT_FALSE(oWindow.AllAcknowledged());
  for (std::uint32_t ul = 3; ul <= 11; ++ul) oWindow.Acknowledge(ul);
  EXPECT_EQ(oWindow.NextToSend()->GetSeqId(), 11u);
  oWindow.Acknowledge(11);
  EXPECT_TRUE(oWindow.AllAcknowledged());
  EXPECT_FALSE(oWindow.HasData());
  EXPECT_EQ(vec[0]->GetRefCount(), 1u);  // the window let go of every packet
}

TEST(UDPWindow, TracesEachPacketItHoldsByItsHeaderByteInHexadecimalAndItsNumber) {
  UDPWindow oWindow(8);
  RefPtr<PacketOut> pConnect = RefPtr<PacketOut>::Adopt(new PacketOut(CONNECT));
  pConnect->SetFlag(RELIABLE | ACK_REQUESTED, true);
  oWindow.Add(pConnect.Get());
  std::vector<RefPtr<PacketOut>> vec;
  for (int i = 0; i < 10; ++i) {
    vec.push_back(Data());
    oWindow.Add(vec.back().Get());
  }
  TraceCapture oCapture(TRACE_QUEUES);
  oWindow.TracePackets();
  std::vector<std::string> vecExpected{"{30, 1}"};
  for (int i = 2; i <= 11; ++i) vecExpected.push_back("{31, " + std::to_string(i) + "}");
  std::vector<std::string> vecLines;
  for (const std::string& strLine : oCapture.Lines()) vecLines.push_back(strLine.substr(strLine.find(") ") + 2));
  EXPECT_EQ(vecLines, vecExpected);
}

RefPtr<PacketIn> Received(std::uint32_t ulSeqId) {
  RefPtr<PacketIn> p = RefPtr<PacketIn>::Adopt(new PacketIn());
  p->SetSeqId(ulSeqId);
  return p;
}

TEST(UDPDispatchQueue, ReleasesInSequenceAndRefusesDuplicatesAndFarJumps) {
  UDPDispatchQueue oQueue(100);
  EXPECT_TRUE(oQueue.Insert(Received(3).Get()));
  EXPECT_EQ(oQueue.Pop(), nullptr);  // 2 first
  EXPECT_FALSE(oQueue.Insert(Received(3).Get()));
  EXPECT_TRUE(oQueue.Insert(Received(2).Get()));
  for (std::uint32_t ul : {2u, 3u}) {
    PacketIn* p = oQueue.Pop();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetSeqId(), ul);
    oQueue.Remove(p);
  }
  EXPECT_FALSE(oQueue.Insert(Received(2).Get()));    // released already
  EXPECT_FALSE(oQueue.Insert(Received(104).Get()));  // beyond what a window could send ahead
  EXPECT_TRUE(oQueue.Insert(Received(103).Get()));
  EXPECT_EQ(oQueue.GetDiscarded(), 3u);
  EXPECT_EQ(oQueue.GetSize(), 1u);
  oQueue.Purge();
  EXPECT_EQ(oQueue.GetSize(), 0u);
}

TEST(RTTEstimate, StartsFromTheSettingsAndFollowsTheSamples) {
  NetworkSubsystem::ResetSettings();
  RTTEstimate oRTT;
  EXPECT_EQ(oRTT.GetRTO(), 250);
  oRTT.Update(50);  // e = -200: average 225, deviation 50
  EXPECT_EQ(oRTT.GetAverage(), 225);
  EXPECT_EQ(oRTT.GetRTO(), 225 + 4 * 50);
  EXPECT_EQ(oRTT.GetLastSample(), 50);
}

TEST(UDPTimerQueue, OrdersByExpiryNewestFirstAmongEqualsAndCancels) {
  UDPTimerQueue oQueue;
  UDPTimeout a(nullptr, 1), b(nullptr, 2), c(nullptr, 3);
  a.SetDelay(0);
  b.SetDelay(0);
  c.SetDelay(50000);
  oQueue.Schedule(&c);
  oQueue.Schedule(&a);
  oQueue.Schedule(&b);
  oQueue.Schedule(&a);  // moves
  const Time tLater = LocalClock::GetInstance()->GetTime() + std::int64_t(10);
  if (a.GetExpiry() == b.GetExpiry()) {
    EXPECT_EQ(oQueue.PopExpired(tLater), &a);
    EXPECT_EQ(oQueue.PopExpired(tLater), &b);
  } else {
    oQueue.Cancel(&a);
    EXPECT_EQ(oQueue.PopExpired(tLater), &b);
  }
  EXPECT_EQ(oQueue.PopExpired(tLater), nullptr);  // c is not due
  oQueue.Cancel(&c);
  EXPECT_EQ(oQueue.Size(), 0u);
}

class QueuingDeviceTest : public NetworkTest {
 protected:
  // A DATA packet addressed to port 1 with a payload of n bytes.
  static RefPtr<PacketOut> Packet(std::uint32_t n, std::uint8_t ucMark) {
    Buffer* p = new Buffer(4096);
    for (std::uint32_t ul = 0; ul < n; ++ul) p->Write(&ucMark, 1);
    RefPtr<PacketOut> r = RefPtr<PacketOut>::Adopt(new PacketOut(p, false));
    p->Release();
    r->SetAddress(SocketAddress(0x7F000001, 1));
    return r;
  }
  static std::uint8_t Mark(const RefPtr<Buffer>& p) { return p->GetData()[8]; }
};

TEST_F(QueuingDeviceTest, PassesPacketsThroughInOrderAndSendsLossyOnesFirst) {
  NetworkSubsystem::DisableEncryption();
  NetworkSubsystem::DisableCompression();
  Start();
  UDPQueuingDevice oDevice;
  for (std::uint8_t uc : {1, 2, 3}) oDevice.Send(*Packet(4, uc));
  EXPECT_EQ(oDevice.OutputBacklog(), 2u);  // one is in flight
  RefPtr<Buffer> pBuffer;
  SocketAddress oAddress;
  ASSERT_TRUE(oDevice.NextToSend(pBuffer, oAddress));
  EXPECT_EQ(Mark(pBuffer), 1);
  EXPECT_EQ(oAddress.GetPort(), 1);
  // The counters say the line loses: the next packet is LOSSY and overtakes the two waiting.
  TransportCounters* pCounters = NetworkSubsystem::GetCounters();
  pCounters->Get(TransportCounters::PACKET_RECV)->Add(1000);
  pCounters->Get(TransportCounters::PACKET_LOST)->Add(21);
  m_pManager->Refresh();
  oDevice.Send(*Packet(4, 4));
  std::vector<std::uint8_t> vecOrder;
  while (oDevice.NextToSend(pBuffer, oAddress)) vecOrder.push_back(Mark(pBuffer));
  EXPECT_EQ(vecOrder, (std::vector<std::uint8_t>{4, 2, 3}));
  EXPECT_FALSE(oDevice.Backlog());
}

TEST_F(QueuingDeviceTest, EmulationDelaysBySizeAndLatencyAndTheRouterDropsWhatDoesNotFit) {
  NetworkSubsystem::DisableEncryption();
  NetworkSubsystem::DisableCompression();
  NetworkSubsystem::EnableEmulation();
  Start();
  LinkSettings* pOutput = NetworkSubsystem::GetOutputLinkSettings();
  pOutput->SetLatency(100);
  UDPQueuingDevice oDevice;
  const Time tSent = LocalClock::GetInstance()->GetTime();
  oDevice.Send(*Packet(4, 7));
  RefPtr<Buffer> pBuffer;
  SocketAddress oAddress;
  EXPECT_FALSE(oDevice.NextToSend(pBuffer, oAddress));
  while (!oDevice.NextToSend(pBuffer, oAddress)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_GE(LocalClock::GetInstance()->GetTime() - tSent, 95);  // due half a tick early at most

  // The router holds 4000 bytes: 3000 waiting leave room for 1000 more, not for 1500.
  LinkSettings* pInput = NetworkSubsystem::GetInputLinkSettings();
  pInput->SetLatency(1000);
  auto datagram = [](std::uint32_t n) {
    Buffer* p = new Buffer(n);
    p->SetContentSize(n);
    return p;
  };
  VirtualRouter oRouter(pInput);
  VirtualSocket oBusy(nullptr);  // holds one item, so the router must keep the rest
  oRouter.ConnectOutput(&oBusy);
  for (std::uint32_t n : {1u, 2999u, 1500u, 1000u}) {
    Buffer* p = datagram(n);
    oRouter.Push(DeviceData{RefPtr<Buffer>(p), SocketAddress(), 0}, Time());
    p->Release();
  }
  EXPECT_EQ(oBusy.Size(), 1u);
  EXPECT_EQ(oRouter.Size(), 2u);  // 2999 and 1000; 1500 was dropped
  EXPECT_EQ(pInput->GetBytesQueued(), 3999u);
  oRouter.Clear();
  EXPECT_EQ(pInput->GetBytesQueued(), 0u);
}

// The latency device holds each datagram for the latency and a part of the jitter drawn uniformly from 0 to
// the jitter: never more, and over a thousand datagrams both ends of the range and a mean in its middle.
TEST_F(QueuingDeviceTest, LatencyAddsAUniformPartOfTheJitter) {
  LinkSettings oLink;
  oLink.SetLatency(20);
  oLink.SetJitter(40);
  VirtualLatency oLatency(&oLink);
  std::int64_t i64Least = 1000, i64Most = -1000, i64Sum = 0;
  constexpr int NB_DATAGRAMS = 1000;
  for (int i = 0; i < NB_DATAGRAMS; ++i) {
    const Time tBefore = LocalClock::GetInstance()->GetTime();
    oLatency.Push(DeviceData{}, tBefore);
    const Time tAfter = LocalClock::GetInstance()->GetTime();
    Time tRelease;
    ASSERT_TRUE(oLatency.SharedFrontTime(tRelease));
    oLatency.Pop();
    ASSERT_GE(tRelease - tBefore, 20);
    ASSERT_LE(tRelease - tAfter, 60);
    const std::int64_t i64Jitter = tRelease - tBefore - 20;
    i64Least = std::min(i64Least, i64Jitter);
    i64Most = std::max(i64Most, i64Jitter);
    i64Sum += i64Jitter;
  }
  EXPECT_LE(i64Least, 2);
  EXPECT_GE(i64Most, 38);
  EXPECT_NEAR(double(i64Sum) / NB_DATAGRAMS, 20.0, 3.0);
}

}  // namespace
