// Faults and their recovery: signalled on a node in this process about peers it knows (how they are
// recorded and processed, what a fault message of no known kind or a fault thread that cannot start leaves
// behind), and a failure confirmed between nodes each in a process of its own (netdup_cluster_node).
#include <gtest/gtest.h>

#include <pthread.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Cluster/Cluster.h"
#include "Cluster/ClusterSetupMessages.h"
#include "Cluster/FaultRecoveryAlgo.h"
#include "Cluster/Node.h"
#include "FreePort.h"
#include "NodeProcess.h"
#include "TraceCapture.h"
#include "TransportFixture.h"
#include "Utility/Message.h"
#include "Utility/TraceLevels.h"

namespace {

using netduptest::FreeUdpPort;
using netduptest::TraceCapture;

// A session's creator with peers that are transports of this process. The trace is captured from the
// start to after the node's threads have ended: releasing it deletes the trace that they write to.
class FaultTest : public netduptest::NetworkTest {
 protected:
  void SetUp() override {
    NetworkTest::SetUp();
    Start();
    ASSERT_TRUE(m_pNode->Init("127.0.0.1"));
    ASSERT_TRUE(m_pNode->InitAsPrimary(FreeUdpPort()));
    m_pCluster = m_pNode->GetCluster();
  }
  void TearDown() override {
    m_pCluster->Leave();
    m_pNode.reset();
    m_vecPeers.clear();
    NetworkTest::TearDown();
  }
  // A peer under that ID, whose channel 0 is a transport that answers the connection.
  void AddPeer(std::uint32_t ulID) {
    std::uint16_t usPeerPort = 0;
    m_vecPeers.push_back(Listening(&m_oPeersInbox, usPeerPort));
    NetworkRef oRef;
    ASSERT_TRUE(oRef.SetAddress("127.0.0.1"));
    oRef.SetPort(0, usPeerPort);
    ASSERT_EQ(m_pCluster->AddPeerNode(oRef, ulID, false), ulID);
  }

  TraceCapture m_oCapture;
  std::unique_ptr<Node> m_pNode = std::make_unique<Node>();
  Cluster* m_pCluster = nullptr;
  netduptest::Inbox m_oPeersInbox;
  std::vector<std::unique_ptr<UDPTransport>> m_vecPeers;
};

// While it lives, no thread of the process can start: its stack would not fit the address space.
class NoThreadStarts {
 public:
  NoThreadStarts() {
    pthread_getattr_default_np(&m_oSaved);
    pthread_attr_t oHuge;
    pthread_attr_init(&oHuge);
    pthread_attr_setstacksize(&oHuge, std::size_t(1) << 50);
    pthread_setattr_default_np(&oHuge);
    pthread_attr_destroy(&oHuge);
  }
  ~NoThreadStarts() {
    pthread_setattr_default_np(&m_oSaved);
    pthread_attr_destroy(&m_oSaved);
  }
  NoThreadStarts(const NoThreadStarts&) = delete;
  NoThreadStarts& operator=(const NoThreadStarts&) = delete;

 private:
  pthread_attr_t m_oSaved;
};

// A message of an unknown kind fails its check and is released; one of a known kind cut short is only
// traced. Neither stays in dispatch.
TEST_F(FaultTest, AFaultMessageOfNoKnownKindFailsItsCheckAndIsReleased) {
  const struct {
    std::vector<std::uint32_t> vecBody;
    const char* szTraced;
    bool bCheckFails;
  } aCases[] = {
      {{0x1F, 3}, "Received a message with an invalid message type (1f)", true},
      {{FaultRecoveryAlgo::REPORT, 1}, "Received a FaultRecoveryAlgo message too short for its type (1)", false},
  };
  const char* szFailedCheck = "false : System check failed (FaultRecoveryAlgo";
  for (const auto& oCase : aCases) {
    const std::size_t uiFailedBefore = m_oCapture.Count(szFailedCheck);
    AssembledMessage oMessage;
    oMessage.pMessage = std::make_unique<Message>();
    oMessage.pMessage->AddULong(ALGO_FAULT_RECOVERY);
    for (std::uint32_t ul : oCase.vecBody) oMessage.pMessage->AddULong(ul);
    m_pCluster->GetDispatcher().HandleMessage(oMessage);
    EXPECT_TRUE(m_oCapture.Contains(oCase.szTraced)) << oCase.szTraced;
    EXPECT_EQ(m_oCapture.Count(szFailedCheck) - uiFailedBefore, oCase.bCheckFails ? 1u : 0u) << oCase.szTraced;
    EXPECT_TRUE(m_pCluster->GetDispatcher().ReadyToLeave()) << oCase.szTraced;
  }
}

// A communication problem waits to see whether the node is being removed anyway: a leave meanwhile ends its
// processing. A second leaving signal for the same node fails its check and changes nothing more.
TEST_F(FaultTest, ALeaveEndsACommunicationProblemsWaitAndASecondLeaveFailsItsCheck) {
  AddPeer(26);
  PeerNodeRef oPeer(m_pCluster, 26);
  ASSERT_TRUE(oPeer);
  Trace::GetInstance()->EnableLevels(TRACE_FAULTS | TRACE_BOOKKEEPING);
  TraceCapture& oCapture = m_oCapture;
  SignalFault(m_pCluster, oPeer.Get(), FAULT_COMMUNICATION_PROBLEM);
  for (int i = 0; i < 200 && !oCapture.Contains("SpinTest to see if 1a is in instance of death"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(oCapture.Contains("SpinTest to see if 1a is in instance of death"));
  SignalFault(m_pCluster, oPeer.Get(), FAULT_NODE_LEAVING);
  EXPECT_TRUE(m_pCluster->WaitForFaults(5000));
  EXPECT_TRUE(oCapture.Contains("Is 1a in instance of death? 1"));
  EXPECT_EQ(m_pCluster->NbNodes(), 1u);
  EXPECT_FALSE(oCapture.Contains("!m_bLeaving"));

  SignalFault(m_pCluster, oPeer.Get(), FAULT_NODE_LEAVING);
  EXPECT_TRUE(oCapture.Contains("!m_bLeaving : System check failed (PeerNode"));
  EXPECT_TRUE(oCapture.Contains("[Node 1] Fault with 26 redetected"));
  EXPECT_TRUE(m_pCluster->WaitForFaults(0));
}

// The fault is signalled on the transport's or a dispatcher's thread: a thread that cannot start for it is
// a failed check there, and the fault and its thread are counted out again, so that a leave does not wait
// for them.
TEST_F(FaultTest, AFaultThreadThatCannotStartFailsACheckAndIsCountedOut) {
  AddPeer(27);
  PeerNodeRef oPeer(m_pCluster, 27);
  ASSERT_TRUE(oPeer);
  TraceCapture& oCapture = m_oCapture;
  {
    NoThreadStarts oNoThreads;
    SignalFault(m_pCluster, oPeer.Get(), FAULT_COMMUNICATION_PROBLEM);
  }
  EXPECT_TRUE(oCapture.Contains("false : System check failed (FaultRecoveryAlgo"));
  EXPECT_TRUE(m_pCluster->WaitForFaults(0));
  EXPECT_TRUE(m_pCluster->WaitForThreads(0));
}

// The position of the first line that holds the text; the number of lines when none does.
std::size_t LineOf(const std::vector<std::string>& vecLines, const std::string& strText) {
  for (std::size_t ui = 0; ui < vecLines.size(); ++ui)
    if (vecLines[ui].find(strText) != std::string::npos) return ui;
  return vecLines.size();
}

// Node 1 loses node 3 while node 2 still reaches it. Node 1 asks node 2, the first node it tries, to confirm;
// node 2, which has no problem with node 3 itself, declares it failed on that report and tells the others;
// node 1 declares it failed on that word, without asking a second node or deciding alone.
TEST(FaultRecoveryProcesses, AFailureReportedToAThirdNodeIsConfirmedByItToTheOthers) {
  const std::uint16_t usPort = FreeUdpPort();
  netduptest::NodeProcess oFirst(NETDUP_CLUSTER_NODE, "Racing", true), oSecond(NETDUP_CLUSTER_NODE, "Racing", true),
      oThird(NETDUP_CLUSTER_NODE, "Racing");
  ASSERT_EQ(oFirst.Ask("primary " + std::to_string(usPort), "ID"), "ID 1");
  ASSERT_EQ(oSecond.Ask("join 127.0.0.1 " + std::to_string(usPort), "ID"), "ID 2");
  ASSERT_EQ(oThird.Ask("join 127.0.0.1 " + std::to_string(usPort), "ID"), "ID 3");
  EXPECT_NE(oSecond.WaitFor("ADDED 3"), "");
  ASSERT_EQ(oFirst.Ask("lose 3", "LOSING"), "LOSING 3");
  EXPECT_EQ(oSecond.WaitFor("FAILED", std::chrono::seconds(10)), "FAILED 3");
  EXPECT_EQ(oFirst.WaitFor("FAILED", std::chrono::seconds(10)), "FAILED 3");
  const std::vector<std::string> vecFirst = oFirst.Lines(), vecSecond = oSecond.Lines();
  const std::size_t uiFirstFailed = LineOf(vecFirst, "FAILED 3");
  EXPECT_LT(LineOf(vecFirst, "Sending a message to 2 about communication problems with 3"), uiFirstFailed);
  // The report is on the wire before node 1 writes that it went: on a loaded machine node 2's answer can be
  // heard, and the failure declared, before that line is written, so only its being sent is asked.
  EXPECT_LT(LineOf(vecFirst, "Message sent"), vecFirst.size());
  EXPECT_LT(LineOf(vecFirst, "Received a FaultRecoveryAlgo message"), uiFirstFailed);
  EXPECT_EQ(LineOf(vecFirst, "The message wasn't sent"), vecFirst.size());
  EXPECT_LT(LineOf(vecSecond, "Received a FaultRecoveryAlgo message"), LineOf(vecSecond, "FAILED 3"));
  // Each removes the node once its callbacks have heard of the failure.
  for (netduptest::NodeProcess* pNode : {&oFirst, &oSecond}) {
    std::string strNodes;
    for (int i = 0; i < 100 && (strNodes = pNode->Ask("nodes", "NODES")) != "NODES 2"; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(strNodes, "NODES 2");
  }
}

}  // namespace
