/*
 * Checks how a channel cuts, carries and reassembles messages, and how the quality figure of a
 * link moves. A receiving channel hands whole messages, and the addresses of senders whose data is
 * malformed, to a collector. Tests feed it through real sender channels on loopback, or directly
 * with parts and a made-up sender address. A test waits on the collector first, then locks its
 * mutex to read what arrived. The quality tests change process-wide state, so they reset it before
 * and after.
 */
#include "Network/Channel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "TransportFixture.h"
#include "Network/QualityFactor.h"
#include "Network/UDPTransport.h"
#include "Utility/SystemError.h"

namespace {

using netduptest::NetworkTest;

// Keeps the messages a channel hands over, with their senders.
class Collector : public MessageHandler {
 public:
  void OnMalformed(const SocketAddress& oSender) override {
    std::lock_guard lock(m_mutex);
    m_vecLiars.push_back(oSender);
    m_cv.notify_all();
  }
  // Takes the mutex itself, so a test must call it before locking m_mutex: std::mutex is not
  // recursive. It gives up with false after 10 seconds, so a lost report fails the test instead of
  // hanging it.
  bool WaitForLiars(std::size_t n) {
    std::unique_lock lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::seconds(10), [&] { return m_vecLiars.size() >= n; });
  }
  std::vector<SocketAddress> m_vecLiars;
  void HandleMessage(AssembledMessage& oMessage) override {
    std::lock_guard lock(m_mutex);
    m_vecMessages.push_back(std::move(oMessage));
    m_cv.notify_all();
  }
  bool WaitFor(std::size_t n) {
    std::unique_lock lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::seconds(10), [&] { return m_vecMessages.size() >= n; });
  }
  // Guards both vectors. The two waits share one condition variable with different conditions,
  // hence notify_all.
  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::vector<AssembledMessage> m_vecMessages;
};

// Fills each byte with ul * 13 + ucSeed modulo 256. As 13 is odd, the pattern repeats only every
// 256 bytes, so most misplaced parts show up in a comparison, and different seeds differ at every
// position.
std::unique_ptr<Message> Body(std::uint32_t ulSize, std::uint8_t ucSeed) {
  auto p = std::make_unique<Message>();
  for (std::uint32_t ul = 0; ul < ulSize; ++ul) p->AddUChar(std::uint8_t(ul * 13 + ucSeed));
  return p;
}

class ChannelTest : public NetworkTest {
 protected:
  void SetUp() override {
    NetworkTest::SetUp();
    Start();
    // 127.0.0.1. The port is filled in by the callback below once the receiver listens, so Listen
    // must come before ConnectSender.
    m_oLocalRef.SetCurrentAddress(0x7F000001);
    // Made after the settings are reset: its transport's thread reads them.
    m_pReceiver = std::make_unique<Channel>(
        0, &m_oCollector, [this](std::uint16_t usChannel, std::uint16_t usPort) { m_oLocalRef.SetPort(usChannel, usPort); });
  }
  void TearDown() override {
    // The channels must go while the network still runs: left to the fixture's destructor, they
    // would outlive the base's TearDown.
    m_vecSenders.clear();
    m_pReceiver.reset();
    NetworkTest::TearDown();
  }
  // A channel 0 that listens, and a sender's channel connected to it.
  ChannelConnection* ConnectSender() {
    // Held by pointer, so a growing vector does not move a channel whose connection was handed out
    // earlier.
    m_vecSenders.push_back(std::make_unique<Channel>(0, nullptr, nullptr));
    // EXPECT, not ASSERT: a fatal assertion cannot be used in a function that returns a value.
    EXPECT_TRUE(m_vecSenders.back()->Listen(0));
    return m_vecSenders.back()->CreateConnection(m_oLocalRef);
  }
  NetworkRef m_oLocalRef;
  Collector m_oCollector;
  std::unique_ptr<Channel> m_pReceiver;
  std::vector<std::unique_ptr<Channel>> m_vecSenders;
};

TEST_F(ChannelTest, LargeBodiesFromTwoSendersArriveWholeAndApart) {
  ASSERT_TRUE(m_pReceiver->Listen(0));
  EXPECT_NE(m_oLocalRef.GetPort(0), 0);
  ChannelConnection* pA = ConnectSender();
  ChannelConnection* pB = ConnectSender();
  ASSERT_TRUE(pA && pB);
  auto pBigA = Body(10000, 1), pBigB = Body(9000, 2), pSmall = Body(12, 3);
  // Interleaved on the wire: the parts of both senders reach the one channel mixed.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(pA->Send(*pBigA, true));
    ASSERT_TRUE(pB->Send(*pBigB, true));
  }
  ASSERT_TRUE(pA->Send(*pSmall, false));
  // Three large bodies from each sender and the small one: 7 messages, 4 from A and 3 from B.
  ASSERT_TRUE(m_oCollector.WaitFor(7));
  std::lock_guard lock(m_oCollector.m_mutex);
  std::size_t uiFromA = 0, uiFromB = 0;
  for (const AssembledMessage& o : m_oCollector.m_vecMessages) {
    ASSERT_TRUE(o.bHasSender);
    // Both senders have the same address, so only the port tells them apart; A is at index 0
    // because it connected first. Arrival order is not assumed, so the expected body is picked by
    // size and sender.
    const bool bFromA = o.oSender.GetPort() == m_vecSenders[0]->GetPort();
    const Message& oExpected = o.pMessage->GetPayloadSize() == 12 ? *pSmall : bFromA ? *pBigA : *pBigB;
    EXPECT_TRUE(*o.pMessage->GetBuffer() == *oExpected.GetBuffer());
    ++(bFromA ? uiFromA : uiFromB);
  }
  EXPECT_EQ(uiFromA, 4u);
  EXPECT_EQ(uiFromB, 3u);
  EXPECT_EQ(m_pReceiver->GetNbDroppedMessages(), 0u);
}

TEST_F(ChannelTest, AnUnreliableMessageOvertakingPartsStaysApart) {
  // The transport holds reliable parts for ordering while an unreliable message may pass them.
  auto pBig = Body(7000, 5), pSmall = Body(12, 6);
  const auto vecParts = CutIntoParts(*pBig, true);
  const SocketAddress oSender(0x7F000001, 4242);
  // No connection is needed here: the address only says whose parts these are.
  m_pReceiver->ReceiveFlagged(vecParts[0].Get(), oSender, Time(1), true);
  m_pReceiver->ReceiveFlagged(pSmall->GetBuffer(), oSender, Time(2), false);
  for (std::size_t ui = 1; ui < vecParts.size(); ++ui) m_pReceiver->ReceiveFlagged(vecParts[ui].Get(), oSender, Time(3), true);
  ASSERT_TRUE(m_oCollector.WaitFor(2));
  std::lock_guard lock(m_oCollector.m_mutex);
  // The small message comes first because the large one is complete only with its last part, fed
  // after it.
  EXPECT_TRUE(*m_oCollector.m_vecMessages[0].pMessage->GetBuffer() == *pSmall->GetBuffer());
  EXPECT_TRUE(*m_oCollector.m_vecMessages[1].pMessage->GetBuffer() == *pBig->GetBuffer());
  EXPECT_EQ(m_pReceiver->GetNbDroppedMessages(), 0u);
}

TEST_F(ChannelTest, ASenderWhosePartsLieIsReportedAndTheOthersGoOn) {
  const SocketAddress oLiar(0x7F000001, 4343), oHonest(0x7F000001, 4344);
  Buffer oLie(16);
  const std::uint32_t aulLie[3] = {4, 1, 2};  // a 4-byte body followed by 8 bytes
  oLie.Write(aulLie, sizeof aulLie);
  m_pReceiver->ReceiveFlagged(&oLie, oLiar, Time(1), true);
  auto pSmall = Body(12, 7);
  m_pReceiver->ReceiveFlagged(pSmall->GetBuffer(), oHonest, Time(2), true);
  ASSERT_TRUE(m_oCollector.WaitForLiars(1));
  ASSERT_TRUE(m_oCollector.WaitFor(1));
  std::lock_guard lock(m_oCollector.m_mutex);
  EXPECT_EQ(m_oCollector.m_vecLiars, std::vector<SocketAddress>{oLiar});
  EXPECT_EQ(m_oCollector.m_vecMessages[0].oSender, oHonest);
  EXPECT_EQ(m_pReceiver->GetNbDroppedMessages(), 1u);
}

TEST_F(ChannelTest, SendRefusesWhatCannotGoWhole) {
  ASSERT_TRUE(m_pReceiver->Listen(0));
  ChannelConnection* pA = ConnectSender();
  ASSERT_NE(pA, nullptr);
  // The same size goes through when sent reliably, as the first test shows; an unreliable message
  // is not cut into parts.
  EXPECT_FALSE(pA->Send(*Body(10000, 1), false));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_NET_BUFFER_TOO_LARGE);
  Message oBroken;
  oBroken.AddString(std::string(70000, 'x').c_str());
  EXPECT_FALSE(pA->Send(oBroken, true));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_NET_STRING_TOO_LONG);
  // The connection object is still used after Close, which ends the link but leaves the object in
  // place.
  pA->Close();
  EXPECT_FALSE(pA->Send(*Body(4, 1), true));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_NET_NOT_CONNECTED);
}

TEST_F(ChannelTest, ASecondListenKeepsTheRecordedPortAndLocalMessagesHaveNoSender) {
  ASSERT_TRUE(m_pReceiver->Listen(0));
  const std::uint16_t usFirst = m_pReceiver->GetPort();
  ASSERT_TRUE(m_pReceiver->Listen(0));
  EXPECT_EQ(m_pReceiver->GetPort(), usFirst);
  EXPECT_EQ(m_oLocalRef.GetPort(0), usFirst);
  // Two ports are the limit: the third Listen fails, and the recorded port stays the first one.
  EXPECT_FALSE(m_pReceiver->Listen(0));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_NET_MAX_LISTENING_PORTS);
  m_pReceiver->ReceiveLocal(*Body(5000, 4));
  ASSERT_TRUE(m_oCollector.WaitFor(1));
  std::lock_guard lock(m_oCollector.m_mutex);
  EXPECT_FALSE(m_oCollector.m_vecMessages[0].bHasSender);
  EXPECT_EQ(m_oCollector.m_vecMessages[0].pMessage->GetPayloadSize(), 5000u);
}

}  // namespace

namespace {

TEST(QualityFactor, MovesWithinItsBoundsOnALogarithmicScale) {
  QualityFactor::ResetProcessState();
  QualityFactor oQuality;
  // With equal bounds the value stays 1.0 and the figure 50; the mode still picks the refresh interval.
  oQuality.Update(0.99, QualityFactor::MULTIPLY);
  EXPECT_DOUBLE_EQ(oQuality.GetValue(), 1.0);
  EXPECT_EQ(oQuality.GetPercentage(), 50u);
  EXPECT_EQ(QualityFactor::GetRefreshInterval(), 350u);
  oQuality.Update(0.02, QualityFactor::ADD);
  EXPECT_EQ(QualityFactor::GetRefreshInterval(), 100u);

  // Refused: a minimum above the maximum, then a minimum of 0, which has no logarithm.
  EXPECT_FALSE(QualityFactor::SetBounds(2.0, 0.5));
  EXPECT_FALSE(QualityFactor::SetBounds(0, 2.0));
  ASSERT_TRUE(QualityFactor::SetBounds(0.5, 2.0));
  QualityFactor oBounded;
  oBounded.Update(0.02, QualityFactor::ADD);
  EXPECT_DOUBLE_EQ(oBounded.GetValue(), 1.02);
  EXPECT_EQ(oBounded.GetPercentage(), 51u);  // (ln 1.02 - ln 0.5) / (ln 2 - ln 0.5) = 0.514
  oBounded.Update(0.99, QualityFactor::MULTIPLY);
  EXPECT_NEAR(oBounded.GetValue(), 1.02 * 0.99, 1e-12);
  for (int i = 0; i < 100; ++i) oBounded.Update(0.99, QualityFactor::MULTIPLY);
  EXPECT_DOUBLE_EQ(oBounded.GetValue(), 0.5);  // 1.02 x 0.99^101 = 0.37 is below the minimum
  // From 0.5, 100 steps of 0.02 would reach 2.5, so the value stops at the maximum of 2.0.
  for (int i = 0; i < 100; ++i) oBounded.Update(0.02, QualityFactor::ADD);
  EXPECT_DOUBLE_EQ(oBounded.GetValue(), 2.0);
  EXPECT_EQ(oBounded.GetMaximumPercentage(), 100u);
  EXPECT_EQ(oBounded.GetMinimumPercentage(), 0u);
  // 2 single updates and two loops of 100: updates held at a bound count too.
  EXPECT_EQ(oBounded.GetSamplings(), 202u);
  QualityFactor::ResetProcessState();
}

TEST_F(ChannelTest, AFreeLinkGainsQuality) {
  ASSERT_TRUE(m_pReceiver->Listen(0));
  ChannelConnection* pA = ConnectSender();
  ASSERT_NE(pA, nullptr);
  EXPECT_FALSE(pA->IsDelayed());
  EXPECT_EQ(pA->GetQueueSize(), 0u);
  QualityFactor::ResetProcessState();
  ASSERT_TRUE(QualityFactor::SetBounds(0.5, 2.0));
  QualityFactor oQuality;
  oQuality.Associate(pA, 2);
  // The link is neither delayed nor queueing, so the evaluation takes an additive step, 1.0 +
  // 0.02, and picks the 100 interval that goes with ADD.
  oQuality.Evaluate();
  EXPECT_DOUBLE_EQ(oQuality.GetValue(), 1.02);
  EXPECT_EQ(QualityFactor::GetRefreshInterval(), 100u);
  QualityFactor::ResetProcessState();
}

}  // namespace
