// The cluster's waits (for the faults under way, for the answers no thread takes any more, for the last
// holders of its peer nodes and for the fault threads) end at their limit, with a line that says so.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "Cluster/Cluster.h"
#include "Cluster/ClusterSetupAlgo.h"
#include "Cluster/ClusterSetupMessages.h"
#include "Cluster/Node.h"
#include "FreePort.h"
#include "Gate.h"
#include "TraceCapture.h"
#include "TransportFixture.h"
#include "Utility/Message.h"

namespace {

class ClusterWait : public netduptest::NetworkTest {};

using netduptest::Gate;

TEST_F(ClusterWait, AWaitForFaultsThatNeverEndGivesUpAtItsLimit) {
  Start();
  auto pNode = std::make_unique<Node>();
  ASSERT_TRUE(pNode->Init("127.0.0.1"));
  Cluster* pCluster = pNode->GetCluster();
  EXPECT_TRUE(pCluster->WaitForFaults(0));
  netduptest::TraceCapture oCapture;
  // A fault counted in and never out, as one whose processing hangs.
  pCluster->FaultStarted();
  const auto tStart = std::chrono::steady_clock::now();
  EXPECT_FALSE(pCluster->WaitForFaults(300));
  EXPECT_GE(std::chrono::steady_clock::now() - tStart, std::chrono::milliseconds(300));
  EXPECT_TRUE(oCapture.Contains("Gave up waiting 300 ms for the processing of 1 faults"));
  EXPECT_TRUE(oCapture.Contains("ulDelay<60000 : System check failed (Cluster.cpp"));
  pCluster->FaultEnded();
  EXPECT_TRUE(pCluster->WaitForFaults(300));
  pNode.reset();
}

// A join's completion that arrives when no join waits for it any more (the joiner was let go) stays handed
// over and untaken: the leave waits for it up to its limit, says so, and goes on.
TEST_F(ClusterWait, ALeaveGivesUpOnAnAnswerNoThreadTakes) {
  Start();
  auto pNode = std::make_unique<Node>();
  ASSERT_TRUE(pNode->Init("127.0.0.1"));
  Cluster* pCluster = pNode->GetCluster();
  AssembledMessage oLate;
  oLate.pMessage = std::make_unique<Message>();
  oLate.pMessage->AddULong(ALGO_CLUSTER_SETUP).AddULong(JOIN_COMPLETE);
  pCluster->GetDispatcher().HandleMessage(oLate);
  EXPECT_FALSE(pCluster->GetDispatcher().ReadyToLeave());
  EXPECT_FALSE(pCluster->GetDispatcher().InHandler());
  netduptest::TraceCapture oCapture;
  const auto tStart = std::chrono::steady_clock::now();
  EXPECT_FALSE(pCluster->Leave(300));
  EXPECT_GE(std::chrono::steady_clock::now() - tStart, std::chrono::milliseconds(300));
  EXPECT_TRUE(oCapture.Contains("Gave up waiting 300 ms for the cluster messages in dispatch"));
  EXPECT_TRUE(pCluster->IsLeaving());
  pNode.reset();
}

// Once the leave began, the dispatch thread's rounds (idle ones, messages, malformed parts) handle nothing:
// however they are timed against the owner's look, none counts as a handler still running, which would
// make the owner keep the session's objects and refuse to start the middleware again.
TEST_F(ClusterWait, RoundsBegunAfterTheLeaveAreNoHandlerStillRunning) {
  Start();
  auto pNode = std::make_unique<Node>();
  ASSERT_TRUE(pNode->Init("127.0.0.1"));
  Cluster* pCluster = pNode->GetCluster();
  ClusterDispatcher& oDispatcher = pCluster->GetDispatcher();
  EXPECT_TRUE(pCluster->Leave(0));
  std::atomic<bool> bStop{false};
  std::thread oRounds([&] {
    SocketAddress oStranger;
    while (!bStop) {
      oDispatcher.OnIdle();
      oDispatcher.OnMalformed(oStranger);
      AssembledMessage oLate;
      oLate.pMessage = std::make_unique<Message>();
      oLate.pMessage->AddULong(ALGO_CLUSTER_SETUP).AddULong(JOIN_COMPLETE);
      oDispatcher.HandleMessage(oLate);
    }
  });
  int iSeenInHandler = 0;
  const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (std::chrono::steady_clock::now() < tEnd)
    if (oDispatcher.InHandler()) ++iSeenInHandler;
  bStop = true;
  oRounds.join();
  EXPECT_EQ(iSeenInHandler, 0);
  EXPECT_TRUE(oDispatcher.ReadyToLeave());
  pNode.reset();
}

// A second answer while the first is still untaken (its waiter was let go) waits for the slot up to its
// limit, then replaces the first, which counts no more in dispatch; the dispatch thread goes on.
TEST_F(ClusterWait, AnUntakenAnswerGivesWayToTheNextAfterTheLimit) {
  Start();
  auto pNode = std::make_unique<Node>();
  ASSERT_TRUE(pNode->Init("127.0.0.1"));
  Cluster* pCluster = pNode->GetCluster();
  ClusterSetupAlgo& oSetup = pCluster->GetDispatcher().GetSetup();
  oSetup.SetAnswerWaitLimit(300);
  const auto Complete = [&](std::uint32_t ulMark) {
    AssembledMessage oLate;
    oLate.pMessage = std::make_unique<Message>();
    oLate.pMessage->AddULong(ALGO_CLUSTER_SETUP).AddULong(JOIN_COMPLETE).AddULong(ulMark);
    pCluster->GetDispatcher().HandleMessage(oLate);
  };
  Complete(1);
  netduptest::TraceCapture oCapture;
  const auto tStart = std::chrono::steady_clock::now();
  Complete(2);
  EXPECT_GE(std::chrono::steady_clock::now() - tStart, std::chrono::milliseconds(300));
  EXPECT_TRUE(oCapture.Contains("Timeout occured waiting to satisfy !m_bHasResponse"));
  EXPECT_TRUE(oCapture.Contains("was not taken in 300 ms: the next one replaces it"));
  // The slot holds the second answer, the only one still counted.
  std::unique_ptr<Message> pAnswer;
  ASSERT_TRUE(oSetup.WaitForResponse(pAnswer, 0));
  ASSERT_NE(pAnswer, nullptr);
  std::uint32_t ulMark = 0;
  EXPECT_TRUE(pAnswer->ExtractULong(ulMark));
  EXPECT_EQ(ulMark, 2u);
  EXPECT_FALSE(pCluster->GetDispatcher().ReadyToLeave());
  oSetup.ReleaseResponse(pAnswer);
  EXPECT_TRUE(pCluster->GetDispatcher().ReadyToLeave());
  pCluster->Leave(0);
  pNode.reset();
}

// A thread that holds one of the cluster's peer nodes and a fault thread that does not end: the close
// waits for each up to its limit, says so and answers false (the owner then keeps the node), and closes
// once they are done.
TEST_F(ClusterWait, ACloseGivesUpOnAPeerNodeHolderAndOnAFaultThread) {
  Start();
  // One capture for the whole test: the transport's threads trace until the node and the peer are gone.
  netduptest::TraceCapture oCapture;
  auto pNode = std::make_unique<Node>();
  ASSERT_TRUE(pNode->Init("127.0.0.1"));
  ASSERT_TRUE(pNode->InitAsPrimary(netduptest::FreeUdpPort()));
  Cluster* pCluster = pNode->GetCluster();
  netduptest::Inbox oInbox;
  std::uint16_t usPeer = 0;
  auto pPeer = Listening(&oInbox, usPeer);
  NetworkRef oRef;
  ASSERT_TRUE(oRef.SetAddress("127.0.0.1"));
  oRef.SetPort(0, usPeer);
  ASSERT_EQ(pCluster->AddPeerNode(oRef, 2, false), 2u);
  Gate oHolderGate, oFaultGate;
  PeerNode* pHeld = pCluster->GetPeerNode(2);
  ASSERT_NE(pHeld, nullptr);
  std::thread oHolder([&] {
    oHolderGate.Wait();
    pCluster->ReleasePeerNode(pHeld);
  });
  pCluster->ThreadStarted();
  std::thread oFault([&] {
    oFaultGate.Wait();
    pCluster->ThreadEnded();
  });
  pCluster->Leave(0);
  const struct {
    Gate* pOpened;  // the thread let go after the close gave up
    std::thread* pThread;
    const char* szLine;
  } steps[] = {{&oHolderGate, &oHolder, "Gave up waiting 300 ms for 1 peer nodes marked for deletion"},
               {&oFaultGate, &oFault, "Gave up waiting 300 ms for 1 fault threads"}};
  for (const auto& step : steps) {
    const auto tStart = std::chrono::steady_clock::now();
    EXPECT_FALSE(pCluster->Close(300));
    EXPECT_GE(std::chrono::steady_clock::now() - tStart, std::chrono::milliseconds(300));
    EXPECT_TRUE(oCapture.Contains(step.szLine)) << step.szLine;
    step.pOpened->Open();
    step.pThread->join();
  }
  EXPECT_EQ(pCluster->GetNbMarkedForDeletion(), 0u);
  EXPECT_TRUE(pCluster->Close(300));
  pNode.reset();
  pPeer.reset();
}

}  // namespace
