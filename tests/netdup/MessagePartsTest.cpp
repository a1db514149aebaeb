/*
 * Checks how messages are cut into parts and put back together per sender, and how a NetworkRef
 * travels inside a message. The part tests build a body of known bytes, pass it through
 * CutIntoParts and feed the parts to a MessageAssembler, which hands the message over with the
 * part that completes it and gives an empty result until then. The NetworkRef tests write a
 * reference into a message and read it back, or expect a malformed form to be refused. Nothing
 * goes over a network.
 */
#include "Network/MessageParts.h"

#include <gtest/gtest.h>

#include <vector>

#include "Network/NetworkRef.h"
#include "Utility/SystemError.h"

namespace {

// The bytes step by 7 from the seed, so bodies with different seeds differ at every position: seed
// 1 starts 1, 8, 15.
std::unique_ptr<Message> MessageWithBody(std::uint32_t ulBody, std::uint8_t ucSeed) {
  auto pMessage = std::make_unique<Message>();
  for (std::uint32_t ul = 0; ul < ulBody; ++ul) pMessage->AddUChar(std::uint8_t(ul * 7 + ucSeed));
  return pMessage;
}

// The sizes include the 4-byte length field, which lies in the first part only.
std::vector<std::uint32_t> PartSizes(const Message& oMessage, bool bReliable) {
  std::vector<std::uint32_t> vecSizes;
  for (const auto& pPart : CutIntoParts(oMessage, bReliable)) vecSizes.push_back(pPart->GetContentSize());
  return vecSizes;
}

TEST(MessageParts, ReliableBodiesAboveOnePartAreCutAtItsSize) {
  struct Case {
    std::uint32_t ulBody;
    bool bReliable;
    std::vector<std::uint32_t> vecSizes;
  };
  // The body size decides whether to cut, the whole content where. A body of 3073 makes 3077
  // bytes, cut after 3072 with 5 left; for 10000, three parts take 9216 of the 10004 bytes and 788
  // remain.
  const Case aCases[] = {
      {10000, true, {3072, 3072, 3072, 788}},
      {3072, true, {3076}},  // length field included, one packet still
      {3073, true, {3072, 5}},
      {10000, false, {10004}},  // the transport refuses it later: unreliable bodies are never cut
      {0, true, {4}},
  };
  for (const Case& c : aCases) EXPECT_EQ(PartSizes(*MessageWithBody(c.ulBody, 0), c.bReliable), c.vecSizes) << c.ulBody;
}

TEST(MessageParts, PartsOfTwoSendersInterleavedComeBackWholeAndApart) {
  auto pFirst = MessageWithBody(10000, 1);
  auto pSecond = MessageWithBody(7000, 2);
  const auto vecFirst = CutIntoParts(*pFirst, true);
  const auto vecSecond = CutIntoParts(*pSecond, true);
  // Same address, different ports: the assembler must tell senders apart by the port too.
  const SocketAddress oA(0x7F000001, 4000), oB(0x7F000001, 4001);
  MessageAssembler oAssembler;
  std::vector<AssembledMessage> vecDone;
  // The first message has 4 parts and the second 3 (3072, 3072 and 860 bytes), so the second is
  // whole at index 2 and the first at index 3. That fixes the order in vecDone.
  for (std::size_t ui = 0; ui < std::max(vecFirst.size(), vecSecond.size()); ++ui) {
    if (ui < vecSecond.size()) {
      auto oDone = oAssembler.Add(*vecSecond[ui], &oB, Time(100 + ui));
      if (oDone.pMessage) vecDone.push_back(std::move(oDone));
    }
    if (ui < vecFirst.size()) {
      auto oDone = oAssembler.Add(*vecFirst[ui], &oA, Time(200 + ui));
      if (oDone.pMessage) vecDone.push_back(std::move(oDone));
    }
  }
  ASSERT_EQ(vecDone.size(), 2u);
  EXPECT_EQ(oAssembler.NbPending(), 0u);
  EXPECT_EQ(vecDone[0].oSender, oB);
  EXPECT_TRUE(*vecDone[0].pMessage->GetBuffer() == *pSecond->GetBuffer());
  EXPECT_EQ(vecDone[0].pMessage->GetReceptionTime(), Time(100));  // the time of its first part
  EXPECT_EQ(vecDone[1].oSender, oA);
  EXPECT_TRUE(*vecDone[1].pMessage->GetBuffer() == *pFirst->GetBuffer());
  // Again the first part's time; the part that completed this message came at 203.
  EXPECT_EQ(vecDone[1].tReceived, Time(200));
  // Read from the start of its body.
  std::uint8_t ucFirst = 0;
  ASSERT_TRUE(vecDone[1].pMessage->ExtractUChar(ucFirst));
  EXPECT_EQ(ucFirst, 1);
}

TEST(MessageParts, APeerLyingAboutSizesLosesItsMessageNotTheChannel) {
  MessageAssembler oAssembler;
  const SocketAddress oLiar(0x7F000001, 5000), oHonest(0x7F000001, 5001);
  // In a sender's first part the first value is the length field; a later part is body only, so
  // {3, 4} below is 8 bytes of body.
  auto Part = [](std::initializer_list<std::uint32_t> values) {
    Buffer oBuffer(16);
    for (std::uint32_t ul : values) oBuffer.Write(&ul, 4);
    return oBuffer;
  };
  // Length field 4, then 8 bytes of body: runs past its message.
  EXPECT_FALSE(oAssembler.Add(Part({4, 1, 2}), &oLiar, Time(1)).pMessage);
  // A claim above the largest message is not waited for.
  EXPECT_FALSE(oAssembler.Add(Part({0xFFFFFFF0u}), &oLiar, Time(1)).pMessage);
  // Less than a length field.
  Buffer oTiny(4);
  oTiny.Write("ab", 2);
  EXPECT_FALSE(oAssembler.Add(oTiny, &oLiar, Time(1)).pMessage);
  // A first part of 8 body bytes out of 12, then a part of 8: the second runs past.
  EXPECT_FALSE(oAssembler.Add(Part({12, 1, 2}), &oLiar, Time(1)).pMessage);
  EXPECT_FALSE(oAssembler.Add(Part({3, 4}), &oLiar, Time(1)).pMessage);
  // Four drops for five calls: {12, 1, 2} was well formed and only waited. It went with the part
  // that overran it, 16 bytes against 12.
  EXPECT_EQ(oAssembler.GetNbDropped(), 4u);
  EXPECT_EQ(oAssembler.NbPending(), 0u);
  // The sender's next message starts afresh, and another sender was never disturbed.
  EXPECT_TRUE(oAssembler.Add(Part({4, 9}), &oLiar, Time(1)).pMessage);
  // A length field of 0 is already a whole message, with an empty body.
  EXPECT_TRUE(oAssembler.Add(Part({0}), &oHonest, Time(1)).pMessage);
}

TEST(MessageParts, AForgottenSenderLeavesNothingBehind) {
  MessageAssembler oAssembler;
  const SocketAddress oGone(0x7F000001, 6000);
  auto pBig = MessageWithBody(5000, 3);
  // The message has 5004 bytes, so its first 3072 leave it pending. The temporary vector of parts
  // lives until the end of this statement, long enough for Add to read the part.
  EXPECT_FALSE(oAssembler.Add(*CutIntoParts(*pBig, true)[0], &oGone, Time(1)).pMessage);
  EXPECT_EQ(oAssembler.NbPending(), 1u);
  oAssembler.Forget(oGone);
  EXPECT_EQ(oAssembler.NbPending(), 0u);
}

TEST(NetworkRef, PortsCountAndMessageForm) {
  NetworkRef oRef;
  oRef.SetCurrentAddress(0x0A000002);
  oRef.SetPort(3, 7000);
  // The count is the highest channel set plus one, so the unset channels 0 to 2 count as well and
  // read as 0.
  EXPECT_EQ(oRef.GetNbPorts(), 4);
  EXPECT_EQ(oRef.GetPort(0), 0);
  Message oMessage;
  oRef.AddToMessage(oMessage);
  EXPECT_EQ(oMessage.GetPayloadSize(), 4u + 2 + 4 * 2 + 4);
  NetworkRef oRead;
  oRead.SetPort(9, 1234);  // replaced: reading clears all 16 ports
  // Adding values does not move the read position, so the message just written can be read from
  // its first value.
  ASSERT_TRUE(oRead.ExtractFromMessage(oMessage));
  EXPECT_EQ(oRead, oRef);
  EXPECT_EQ(oRead.GetPort(9), 0);
  // A channel number above 15 stores nothing.
  oRef.SetPort(16, 1);
  EXPECT_EQ(oRef.GetNbPorts(), 4);
  EXPECT_EQ(oRef.GetPort(16), 0);
}

TEST(NetworkRef, CurrentAddressLeavesTheHostAddress) {
  NetworkRef oRef;
  ASSERT_TRUE(oRef.SetAddress("127.0.0.1"));
  EXPECT_EQ(oRef.GetHostAddress(), 0x7F000001u);
  oRef.SetCurrentAddress(0x0A000001);
  EXPECT_EQ(oRef.GetAddress(), 0x0A000001u);
  EXPECT_EQ(oRef.GetHostAddress(), 0x7F000001u);
}

TEST(NetworkRef, RefusesCountsAboveSixteenAndShortMessages) {
  // Writes the fields by hand so that the count can disagree with the ports. True only if the read
  // fails with the invalid packet code and leaves the reference like a new one, without the port
  // 99 set before.
  auto Refused = [](std::uint16_t usCount, std::uint32_t ulPortsWritten) {
    Message oMessage;
    oMessage.AddULong(1).AddUShort(usCount);
    for (std::uint32_t ul = 0; ul < ulPortsWritten; ++ul) oMessage.AddUShort(std::uint16_t(ul + 1));
    oMessage.AddULong(2);
    Message oReceived(oMessage.GetBuffer());
    NetworkRef oRef;
    oRef.SetPort(0, 99);
    SystemError::ClearLast();
    const bool bRead = oRef.ExtractFromMessage(oReceived);
    return !bRead && SystemError::GetLast() == SYSTEMERROR_NET_INVALID_PACKET && oRef == NetworkRef();
  };
  // All 17 ports are present, so only the limit of 16 can refuse this one.
  EXPECT_TRUE(Refused(17, 17));
  EXPECT_TRUE(Refused(0xFFFF, 20));
  // Five ports need 10 bytes, but only 8 follow the count.
  EXPECT_TRUE(Refused(5, 2));  // fewer ports than claimed
}

}  // namespace
