// Reliable delivery over an emulated bad line: latency and loss on every datagram.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Network/LinkSettings.h"
#include "TransportFixture.h"

namespace {

using namespace netduptest;

TEST_F(NetworkTest, TenThousandReliableMessagesCrossALossyLateLineCompleteInOrderOnce) {
  NetworkSubsystem::EnableEmulation();
  // Many messages in flight over a 40 ms round trip: each datagram lost at the window's left edge holds the
  // window for a retransmission time, so a longer round trip makes the test that much longer.
  NetworkSubsystem::SetWindowSize(1024);
  Start();
  NetworkSubsystem::GetOutputLinkSettings()->SetLatency(20);
  ASSERT_TRUE(NetworkSubsystem::GetInputLinkSettings()->SetLossProbability(0.10));
  NetworkSubsystem::GetInputLinkSettings()->SetQueueCapacity(1 << 20);

  // The CONNECT itself may be lost and retransmitted.
  auto pPair = ConnectedPair();
  Connection* pConnection = pPair->pAtoB;
  ASSERT_NE(pConnection, nullptr);
  Inbox& oInboxB = pPair->oInboxB;

  constexpr std::uint32_t NB_MESSAGES = 10000;
  for (std::uint32_t ul = 0; ul < NB_MESSAGES; ++ul) {
    Buffer* pPayload = new Buffer(16);
    pPayload->Write(&ul, sizeof ul);
    ASSERT_TRUE(pConnection->Send(pPayload, true));
    pPayload->Release();
  }
  ASSERT_TRUE(oInboxB.WaitFor(NB_MESSAGES, std::chrono::seconds(90)));
  const std::vector<Bytes> vecPayloads = oInboxB.Payloads();
  ASSERT_EQ(vecPayloads.size(), NB_MESSAGES);
  for (std::uint32_t ul = 0; ul < NB_MESSAGES; ++ul) {
    std::uint32_t ulGot = 0xFFFFFFFF;
    ASSERT_EQ(vecPayloads[ul].size(), sizeof ulGot);
    std::memcpy(&ulGot, vecPayloads[ul].data(), sizeof ulGot);
    ASSERT_EQ(ulGot, ul);
  }
  // A tenth of what crossed either way was lost: more than one datagram for every twenty messages.
  EXPECT_GE(NetworkSubsystem::GetInputLinkSettings()->GetNbLost(), NB_MESSAGES / 20);
  pPair->pA->DeleteConnection(pConnection);
}

}  // namespace
