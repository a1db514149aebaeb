#include "Session/NetworkSignature.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Session/ApplicationCtrlInterface.h"
#include "Utility/Buffer.h"
#include "Utility/Message.h"
#include "Utility/RefPtr.h"
#include "Utility/SystemError.h"

namespace {

NetworkSignature Hosted(const char* szTitle, const char* szSession) {
  NetworkSignature oSignature(szTitle, 0x00010005, NetworkSignature::KIT_BUILD);
  EXPECT_TRUE(oSignature.SetSessionName(szSession));
  return oSignature;
}

// What a host puts in its answer to a probe: the signature as a message.
RefPtr<Buffer> Answer(const NetworkSignature& oSignature) {
  Message oMessage;
  oSignature.Write(oMessage);
  return RefPtr<Buffer>(oMessage.GetBuffer());
}

TEST(NetworkSignature, WireFormRoundTripsEveryFieldButTheHostFlag) {
  NetworkSignature oSent = Hosted("Racing Title", "Tuesday race");
  const std::uint8_t aucRecord[84] = {1, 2, 3, 84};
  ASSERT_TRUE(oSent.SetUserData(aucRecord, sizeof aucRecord));
  oSent.SetGameVersion(7);
  oSent.SetIPAddress(0x0A000005);
  oSent.SetPort(2300);
  oSent.SetHostFlag(true);
  Message oMessage;
  oSent.Write(oMessage);
  EXPECT_EQ(oMessage.GetPayloadSize(), 128u + 4 + 4 + 128 + 4 + 4 + 2 + 2 + 84 + 1);
  Message oReceived(oMessage.GetBuffer());
  NetworkSignature oRead;
  ASSERT_TRUE(oRead.Read(oReceived));
  EXPECT_STREQ(oRead.GetTitle(), "Racing Title");
  EXPECT_STREQ(oRead.GetSessionName(), "Tuesday race");
  EXPECT_EQ(oRead.GetKitVersion(), 0x00010005u);
  EXPECT_EQ(oRead.GetKitBuild(), 0x019F0001u);
  EXPECT_EQ(oRead.GetGameVersion(), 7u);
  EXPECT_EQ(oRead.GetIPAddress(), 0x0A000005u);
  EXPECT_EQ(oRead.GetPort(), 2300);
  EXPECT_FALSE(oRead.GetHostFlag());
  ASSERT_EQ(oRead.GetUserDataSize(), 84u);
  EXPECT_EQ(std::memcmp(oRead.GetUserData(), aucRecord, 84), 0);
  char szAddress[16];
  oRead.GetIPAddressString(szAddress);
  EXPECT_STREQ(szAddress, "10.0.0.5");
}

TEST(NetworkSignature, LimitsOfTheRecordAreKept) {
  NetworkSignature oSignature;
  const std::string strLong(128, 'x');
  EXPECT_FALSE(oSignature.SetSessionName(strLong.c_str()));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_PARAMETER_OUT_OF_RANGE);
  EXPECT_TRUE(oSignature.SetSessionName(strLong.substr(1).c_str()));
  std::uint8_t aucData[129] = {};
  EXPECT_FALSE(oSignature.SetUserData(aucData, 129));
  EXPECT_TRUE(oSignature.SetUserData(aucData, 128));
  EXPECT_STREQ(NetworkSignature(strLong.c_str(), 0, 0).GetTitle(), strLong.substr(1).c_str());
}

TEST(NetworkSignature, ReceivedFormsThatOverrunTheRecordAreRefused) {
  auto Corrupt = [](std::size_t uiOffset, std::uint8_t ucByte, std::size_t uiCut = 0) {
    NetworkSignature oSent = Hosted("T", "S");
    Message oMessage;
    oSent.Write(oMessage);
    Buffer* pBuffer = oMessage.GetBuffer();
    if (uiOffset != 0) pBuffer->GetData()[uiOffset] = ucByte;
    if (uiCut != 0) pBuffer->SetContentSize(pBuffer->GetContentSize() - std::uint32_t(uiCut));
    Message oReceived(pBuffer);
    NetworkSignature oRead = Hosted("kept", "kept");
    const bool bRead = oRead.Read(oReceived);
    return !bRead && std::strcmp(oRead.GetTitle(), "kept") == 0;
  };
  std::size_t uiTitle = 4, uiUserSize = 4 + 128 + 8 + 128 + 8 + 2;
  // A title without its NUL anywhere in its 128 bytes.
  EXPECT_TRUE([&] {
    NetworkSignature oSent;
    Message oMessage;
    oSent.Write(oMessage);
    std::memset(oMessage.GetBuffer()->GetData() + uiTitle, 'A', 128);
    Message oReceived(oMessage.GetBuffer());
    NetworkSignature oRead;
    return !oRead.Read(oReceived);
  }());
  EXPECT_TRUE(Corrupt(uiUserSize, 129));  // user data above 128
  EXPECT_TRUE(Corrupt(uiUserSize + 1, 1));  // user data length above the message
  EXPECT_TRUE(Corrupt(0, 0, 1));           // no build flags
}

class LanScanAnswers : public ::testing::Test {
 protected:
  void SetUp() override { CreateLocalNetworkSignature("Racing Title", 0x00010005); }
  void TearDown() override { DestroyLocalNetworkSignature(); }
  std::vector<NetworkSignature> m_vecFound;
};

TEST_F(LanScanAnswers, TakeTheSenderAndFilterOtherTitles) {
  RefPtr<Buffer> pAnswer = Answer(Hosted("Racing Title", "one"));
  EXPECT_TRUE(TakeScanAnswer(*pAnswer, 0x0A000007, 2400, true, m_vecFound));
  RefPtr<Buffer> pOther = Answer(Hosted("Another Title", "two"));
  EXPECT_FALSE(TakeScanAnswer(*pOther, 0x0A000008, 2400, true, m_vecFound));
  EXPECT_TRUE(TakeScanAnswer(*pOther, 0x0A000008, 2400, false, m_vecFound));
  Buffer oGarbage(8);
  oGarbage.Write("garbage!", 8);
  EXPECT_FALSE(TakeScanAnswer(oGarbage, 0x0A000009, 2400, false, m_vecFound));
  ASSERT_EQ(m_vecFound.size(), 2u);
  EXPECT_EQ(m_vecFound[0].GetIPAddress(), 0x0A000007u);
  EXPECT_EQ(m_vecFound[0].GetPort(), 2400);
  EXPECT_STREQ(m_vecFound[1].GetTitle(), "Another Title");
}

// The session interface hands the program the process's own signature, bound or not.
TEST_F(LanScanAnswers, TheSessionInterfaceHandsTheLocalSignature) {
  ApplicationCtrlInterface oInterface;
  ASSERT_TRUE(oInterface.IsValid());
  ASSERT_NE(nullptr, oInterface.GetLocalNetworkSignature());
  EXPECT_EQ(GetLocalNetworkSignature(), oInterface.GetLocalNetworkSignature());
  EXPECT_STREQ("Racing Title", oInterface.GetLocalNetworkSignature()->GetTitle());
}

// A session seen through loopback and a real address keeps the real one; seen through loopback alone, it is
// kept once, at this machine's network address when there is one. So is an answer from another address of
// this machine (a second interface): a station that joined there was a stranger to those that joined at the
// first.
TEST_F(LanScanAnswers, LoopbackCopiesOfASessionAreDroppedOnceOnlyAndThisMachinesAnswersTakeItsOneAddress) {
  struct Entry {
    const char* szSession;
    std::uint32_t ulAddress;
  };
  auto Run = [&](std::initializer_list<Entry> entries, std::uint32_t ulLocalAddress = 0,
                 const std::vector<std::uint32_t>& vecOwnAddresses = {}) {
    m_vecFound.clear();
    for (const Entry& e : entries) {
      NetworkSignature oSignature = Hosted("Racing Title", e.szSession);
      oSignature.SetIPAddress(e.ulAddress);
      m_vecFound.push_back(oSignature);
    }
    RemoveLoopbackDuplicates(m_vecFound, vecOwnAddresses, ulLocalAddress);
    std::string strKept;
    for (const auto& o : m_vecFound) strKept += std::string(o.GetSessionName()) + "@" + std::to_string(o.GetIPAddress() & 0xFF) + " ";
    return strKept;
  };
  EXPECT_EQ(Run({{"a", 0x7F000001}, {"a", 0x0A000002}}), "a@2 ");
  EXPECT_EQ(Run({{"a", 0x0A000002}, {"a", 0x0A000003}}), "a@2 a@3 ");
  EXPECT_EQ(Run({{"a", 0x7F000001}, {"b", 0x0A000002}}), "a@1 b@2 ");
  // Two loopback answers of one session (two local interfaces) keep one, never none.
  EXPECT_EQ(Run({{"a", 0x7F000001}, {"a", 0x7F000001}}), "a@1 ");
  // Seen through loopback alone, a session is at this machine's network address when it has one.
  EXPECT_EQ(Run({{"a", 0x7F000001}, {"b", 0x0A000002}, {"a", 0x7F000001}}, 0x0A000005), "a@5 b@2 ");
  EXPECT_EQ(Run({{"a", 0x7F000001}, {"a", 0x0A000002}}, 0x0A000005), "a@2 ");
  // This machine's second interface (.6) answers for its own session: at the one address (.5), once, beside
  // another machine's session of the same name.
  const std::vector<std::uint32_t> vecOwn = {0x7F000001, 0x0A000005, 0x0A000006};
  EXPECT_EQ(Run({{"a", 0x0A000006}}, 0x0A000005, vecOwn), "a@5 ");
  EXPECT_EQ(Run({{"a", 0x0A000006}, {"a", 0x7F000001}, {"a", 0x0A000005}}, 0x0A000005, vecOwn), "a@5 ");
  EXPECT_EQ(Run({{"a", 0x0A000002}, {"a", 0x0A000006}, {"b", 0x0A000005}}, 0x0A000005, vecOwn), "a@2 a@5 b@5 ");
}

}  // namespace
