// Clusters of nodes, each in a process of its own (netdup_cluster_node), on loopback.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "FreePort.h"
#include "NodeProcess.h"
#include "TransportFixture.h"
#include "Cluster/ClusterSetupMessages.h"
#include "Utility/Message.h"
#include "Network/Broadcast.h"
#include "Network/UDPPacket.h"
#include "Session/LanScan.h"
#include "Session/NetworkSignature.h"
#include "net/Host.h"

extern char** environ;

namespace {

using netduptest::FreeUdpPort;
using netduptest::IndexOf;
using netduptest::NetworkTest;
using Clock = std::chrono::steady_clock;

// The cluster's own node program.
class NodeProcess : public netduptest::NodeProcess {
 public:
  explicit NodeProcess(const std::string& strTitle, bool bTrace = false)
      : netduptest::NodeProcess(NETDUP_CLUSTER_NODE, strTitle, bTrace) {}
};

std::string Join(std::uint16_t usPort) { return "join 127.0.0.1 " + std::to_string(usPort); }

// Whether one of the lines read so far holds the text (the node's lines are read as they come: one
// look at them, not two).
bool Said(const netduptest::NodeProcess& oNode, const std::string& strText) {
  const std::vector<std::string> vecLines = oNode.Lines();
  return IndexOf(vecLines, strText) < vecLines.size();
}

// The network started in this process too, for its LAN scans.
class NetworkStarted : public NetworkTest {
 protected:
  void SetUp() override {
    NetworkTest::SetUp();
    Start();
  }
  void TearDown() override {
    if (GetLocalNetworkSignature() != nullptr) DestroyLocalNetworkSignature();
    NetworkTest::TearDown();
  }
};

// Nodes are numbered in the order they join. A newcomer hears of the cluster's nodes in the cluster's order,
// which is not the IDs': the live nodes inside its join, as they joined, and the primary it joined through
// last, once the join is done.
TEST(ClusterProcesses, NodesAreNumberedAndAnnouncedInJoinOrderAndOthersAreRefusedOrRedirected) {
  const std::uint16_t usPort = FreeUdpPort();
  NodeProcess oFirst("Racing"), oSecond("Racing"), oThird("Racing");
  ASSERT_EQ(oFirst.Ask("primary " + std::to_string(usPort), "ID"), "ID 1");
  ASSERT_EQ(oSecond.Ask(Join(usPort), "ID"), "ID 2");
  ASSERT_EQ(oThird.Ask(Join(usPort), "ID"), "ID 3");
  EXPECT_NE(oSecond.WaitFor("ADDED 3"), "");

  // The fourth sees the accept, one add per live node, the complete, then the primary: 2, 3, 1.
  NodeProcess oFourth("Racing", true);
  ASSERT_EQ(oFourth.Ask(Join(usPort), "ID"), "ID 4");
  const auto& vecLines = oFourth.Lines();
  const std::size_t uiAccept = IndexOf(vecLines, "Received a join accept"), uiAdd2 = IndexOf(vecLines, "ADDED 2"),
                    uiAdd3 = IndexOf(vecLines, "ADDED 3"), uiComplete = IndexOf(vecLines, "Received a join complete"),
                    uiAdd1 = IndexOf(vecLines, "ADDED 1");
  EXPECT_LT(uiAccept, uiAdd2);
  EXPECT_LT(uiAdd2, uiAdd3);
  EXPECT_LT(uiAdd3, uiComplete);
  EXPECT_LT(uiComplete, uiAdd1);
  EXPECT_LT(uiAdd1, vecLines.size());
  EXPECT_EQ(std::count_if(vecLines.begin(), vecLines.end(), [](const std::string& s) { return s.rfind("ADDED ", 0) == 0; }), 3);
  EXPECT_EQ(oFourth.Ask("nodes", "NODES"), "NODES 4");
  EXPECT_NE(oThird.WaitFor("ADDED 4"), "");
  EXPECT_EQ(oFirst.Ask("nodes", "NODES"), "NODES 4");

  // Another title: refused for its authentication, with no ID taken.
  NodeProcess oStranger("Another game");
  EXPECT_EQ(oStranger.Ask(Join(usPort), "JOINFAIL"), "JOINFAIL e0020001");

  // Reaching a secondary: redirected to the primary, and admitted.
  const std::string strPort = oThird.Ask("port", "PORT");
  NodeProcess oRedirected("Racing", true);
  EXPECT_EQ(oRedirected.Ask("join 127.0.0.1 " + strPort.substr(5), "ID"), "ID 5");
  EXPECT_TRUE(Said(oRedirected, "node is not primary"));
  EXPECT_EQ(oRedirected.Ask("primaryid", "PRIMARY"), "PRIMARY 1");
}

TEST_F(NetworkStarted, AKilledPrimaryIsSucceededByTheNextLowestIDWhichAnswersScans) {
  const std::uint16_t usPort = FreeUdpPort();
  auto pFirst = std::make_unique<NodeProcess>("Racing");
  // The survivors trace under the faults' level alone: the election shows, the join protocol does not.
  setenv("NODE_TRACE_LEVELS", "0x80", 1);
  NodeProcess oSecond("Racing", true), oThird("Racing", true);
  unsetenv("NODE_TRACE_LEVELS");
  ASSERT_EQ(pFirst->Ask("primary " + std::to_string(usPort), "ID"), "ID 1");
  ASSERT_EQ(oSecond.Ask(Join(usPort), "ID"), "ID 2");
  ASSERT_EQ(oThird.Ask(Join(usPort), "ID"), "ID 3");
  pFirst->Kill();
  EXPECT_EQ(oSecond.WaitFor("FAILED", std::chrono::seconds(30)), "FAILED 1");
  EXPECT_EQ(oThird.WaitFor("FAILED", std::chrono::seconds(30)), "FAILED 1");
  EXPECT_EQ(oSecond.Ask("primaryid", "PRIMARY"), "PRIMARY 2");
  EXPECT_EQ(oThird.Ask("primaryid", "PRIMARY"), "PRIMARY 2");
  for (const NodeProcess* pNode : {&oSecond, &oThird}) {
    const auto& vecLines = pNode->Lines();
    EXPECT_LT(IndexOf(vecLines, "Cleaning up failure of node 1 (the primary)"), IndexOf(vecLines, "Conducting an election"));
    EXPECT_EQ(IndexOf(vecLines, "Received a join accept"), vecLines.size());
  }
  EXPECT_TRUE(Said(oSecond, "[Node 2] I've been elected as the new primary"));
  EXPECT_TRUE(Said(oThird, "[Node 3] Elected 2 as the new primary"));
  // The new primary takes the session's port over, and admits a newcomer under a fresh ID.
  for (int i = 0; i < 40 && oSecond.Ask("holdsprimaryport", "HOLDS") != "HOLDS 1"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::vector<NetworkSignature> vecFound;
  ASSERT_EQ(ScanLAN(vecFound, false, usPort), 1u);
  EXPECT_EQ(vecFound[0].GetPort(), usPort);
  NodeProcess oFourth("Racing");
  EXPECT_EQ(oFourth.Ask(Join(usPort), "ID"), "ID 4");
  EXPECT_NE(oThird.WaitFor("ADDED 4"), "");
  EXPECT_EQ(oThird.Ask("nodes", "NODES"), "NODES 3");
}

TEST_F(NetworkStarted, AStationThatIsNoPeerIsNotListenedTo) {
  const std::uint16_t usPort = FreeUdpPort();
  NodeProcess oFirst("Racing", true), oSecond("Racing");
  ASSERT_EQ(oFirst.Ask("primary " + std::to_string(usPort), "ID"), "ID 1");
  ASSERT_EQ(oSecond.Ask(Join(usPort), "ID"), "ID 2");
  // A stray station on the same host reaches the session's port and says, in good form, that node 2 leaves.
  netduptest::Inbox oInbox;
  std::uint16_t usStray = 0;
  auto pStray = Listening(&oInbox, usStray);
  Connection* pConnection = pStray->CreateConnection(Loopback(usPort));
  ASSERT_NE(pConnection, nullptr);
  Message oLeaving;
  oLeaving.AddULong(ALGO_CLUSTER_SETUP).AddULong(NODE_LEAVING).AddULong(2);
  ASSERT_TRUE(pConnection->Send(oLeaving.GetBuffer(), true));
  // It waits a while for the stray to become a peer, then goes.
  for (int i = 0; i < 100 && !Said(oFirst, "a station that is no peer"); ++i) {
    oFirst.Ask("nodes", "NODES");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(Said(oFirst, "a station that is no peer"));
  EXPECT_FALSE(Said(oFirst, "LEAVING 2"));
  EXPECT_EQ(oFirst.Ask("nodes", "NODES"), "NODES 2");
  pStray->DeleteConnection(pConnection);
  // The same from the node itself is heard.
  oSecond.Leave();
  EXPECT_EQ(oFirst.WaitFor("LEAVING"), "LEAVING 2");
}

TEST(ClusterProcesses, BarriersReleaseTimeOutAndRefuseAnotherIDAndClocksAgree) {
  const std::uint16_t usPort = FreeUdpPort();
  NodeProcess oFirst("Racing"), oSecond("Racing");
  ASSERT_EQ(oFirst.Ask("primary " + std::to_string(usPort), "ID"), "ID 1");
  ASSERT_EQ(oSecond.Ask(Join(usPort), "ID"), "ID 2");
  EXPECT_EQ(oSecond.Ask("barrier 7 200", "BARRIER"), "BARRIER 60020004");
  // Still waiting at 7: the primary's arrival releases both.
  oSecond.Send("barrier 7 5000");
  EXPECT_EQ(oFirst.Ask("barrier 7 5000", "BARRIER"), "BARRIER OK");
  EXPECT_EQ(oSecond.WaitFor("BARRIER"), "BARRIER OK");
  // Barrier 9 in progress at the primary: an arrival at 8 is refused.
  oFirst.Send("barrier 9 3000");
  for (int i = 0; i < 100 && oFirst.Ask("inprogress", "INPROGRESS") != "INPROGRESS 9"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(oSecond.Ask("barrier 8 2000", "BARRIER"), "BARRIER e0020003");
  EXPECT_EQ(oFirst.WaitFor("BARRIER"), "BARRIER 60020004");

  const auto Time = [](NodeProcess& o) { return std::stoll(o.Ask("time", "TIME").substr(5)); };
  const long long llBefore = Time(oFirst), llSecond = Time(oSecond), llAfter = Time(oFirst);
  EXPECT_GE(llSecond, llBefore - 50);
  EXPECT_LE(llSecond, llAfter + 50);
}


TEST_F(NetworkStarted, ScanFindsTheHostedSessionOnceWithItsData) {
  const std::uint16_t usPort = FreeUdpPort();
  NodeProcess oHost("Racing");
  ASSERT_EQ(oHost.Ask("primary " + std::to_string(usPort), "ID"), "ID 1");
  std::vector<NetworkSignature> vecFound;
  ASSERT_EQ(ScanLAN(vecFound, false, usPort), 1u);
  EXPECT_STREQ(vecFound[0].GetTitle(), "Racing");
  EXPECT_STREQ(vecFound[0].GetSessionName(), "session of 1");
  EXPECT_EQ(vecFound[0].GetPort(), usPort);
  ASSERT_EQ(vecFound[0].GetUserDataSize(), 4u);
  EXPECT_EQ(std::memcmp(vecFound[0].GetUserData(), "data", 4), 0);
  // Only sessions of the local title, when asked.
  CreateLocalNetworkSignature("Another game", 0x00010005);
  std::vector<NetworkSignature> vecSameTitle;
  EXPECT_EQ(ScanLAN(vecSameTitle, true, usPort), 0u);
  // A joined node does not answer.
  NodeProcess oJoined("Racing");
  ASSERT_EQ(oJoined.Ask(Join(usPort), "ID"), "ID 2");
  const std::string strPort = oJoined.Ask("port", "PORT");
  std::vector<NetworkSignature> vecNone;
  EXPECT_EQ(ScanLAN(vecNone, false, std::uint16_t(std::stoi(strPort.substr(5)))), 0u);
}

// A session of this machine whose answer to the broadcast was lost, heard through loopback alone, is found
// at this machine's network address, where the other stations of this machine reached it: a station that
// joined it through loopback sent its datagrams to its peers from another address than the one they knew it
// by, and each side dropped all the other's as a stranger's. A machine without a broadcast interface has no
// such address, and the test skips there.
TEST_F(NetworkStarted, ASessionHeardThroughLoopbackAloneIsFoundAtThisMachinesAddress) {
  std::vector<net::Interface> vecInterfaces;
  ASSERT_TRUE(net::ListInterfaces(&vecInterfaces));
  const std::uint32_t ulLocalAddress = Broadcast::LocalAddress(vecInterfaces);
  if (ulLocalAddress == 0) GTEST_SKIP() << "this machine has no broadcast interface";
  // A host that only loopback reaches: the broadcast does not.
  net::Socket oHost = net::Socket::OpenUdp();
  ASSERT_TRUE(oHost.Bind(net::Ipv4Endpoint{net::kLoopbackAddress, 0}));
  net::Ipv4Endpoint oLocal;
  ASSERT_TRUE(oHost.LocalEndpoint(&oLocal));
  std::thread oAnswer([&] {
    net::PollItem oItem{oHost.Handle(), true};
    if (net::Poll(std::span(&oItem, 1), 2000) != net::PollStatus::kReady) return;
    std::uint8_t aucProbe[4096];
    net::Ipv4Endpoint oScanner;
    if (oHost.ReceiveDatagram(aucProbe, sizeof aucProbe, &oScanner).status != net::IoStatus::kDone) return;
    NetworkSignature oSignature("Racing", 0x00010005, NetworkSignature::KIT_BUILD);
    oSignature.SetSessionName("alone");
    Message oMessage;
    oSignature.Write(oMessage);
    const Buffer& oPayload = *oMessage.GetBuffer();
    const netduptest::Bytes answer = netduptest::Encoded(netduptest::PlainPacket(
        PROBE, 0, 0, netduptest::Bytes(oPayload.GetData(), oPayload.GetData() + oPayload.GetContentSize())));
    oHost.SendTo(answer.data(), answer.size(), oScanner);
  });
  std::vector<NetworkSignature> vecFound;
  EXPECT_EQ(ScanLAN(vecFound, false, oLocal.port), 1u);
  oAnswer.join();
  ASSERT_EQ(vecFound.size(), 1u);
  EXPECT_EQ(vecFound[0].GetIPAddress(), ulLocalAddress);
  EXPECT_EQ(vecFound[0].GetPort(), oLocal.port);
}

TEST_F(NetworkStarted, ScanEndsEmptyAfterItsTimeOutWhenNothingAnswers) {
  std::vector<NetworkSignature> vecFound;
  const auto tStart = Clock::now();
  EXPECT_EQ(ScanLAN(vecFound, false, FreeUdpPort()), 0u);
  const auto iMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - tStart).count();
  EXPECT_GE(iMs, 500);
  EXPECT_LT(iMs, 2000);
  EXPECT_TRUE(vecFound.empty());
}

}  // namespace
