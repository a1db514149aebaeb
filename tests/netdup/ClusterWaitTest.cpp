// The cluster's waits for the faults under way end at their limit, with a line that says so.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "Cluster/Cluster.h"
#include "Cluster/Node.h"
#include "TraceCapture.h"
#include "TransportFixture.h"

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

}  // namespace
