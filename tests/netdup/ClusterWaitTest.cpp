// The cluster's waits that may give up (for the faults under way, for the answers no thread takes any
// more) end at their limit, with a line that says so.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "Cluster/Cluster.h"
#include "Cluster/ClusterSetupMessages.h"
#include "Cluster/Node.h"
#include "TraceCapture.h"
#include "TransportFixture.h"
#include "Utility/Message.h"

namespace {

class ClusterWait : public netduptest::NetworkTest {};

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

}  // namespace
