// One node in this process: what a session's creator sees before anyone joins, the ID pool's rules, and what
// its dispatcher does with an algorithm that throws.
#include "Cluster/Node.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "FreePort.h"
#include "TraceCapture.h"
#include "TransportFixture.h"
#include "Cluster/ClusterClock.h"
#include "Cluster/ClusterSetupMessages.h"
#include "Utility/Message.h"
#include "Network/UDPPacket.h"
#include "Utility/SystemError.h"

namespace {

using netduptest::FreeUdpPort;
using netduptest::NetworkTest;

class NodeTest : public NetworkTest {
 protected:
  void SetUp() override {
    NetworkTest::SetUp();
    Start();
    ASSERT_TRUE(m_pNode->Init("127.0.0.1"));
  }
  void TearDown() override {
    if (m_pNode->GetRole() != CLUSTER_ROLE_NONE) m_pNode->GetCluster()->Leave();
    m_pNode.reset();
    NetworkTest::TearDown();
  }
  std::unique_ptr<Node> m_pNode = std::make_unique<Node>();
};

TEST_F(NodeTest, ACreatorIsAClusterOfOneThatReleasesItsOwnBarrier) {
  ASSERT_TRUE(m_pNode->InitAsPrimary(FreeUdpPort()));
  Cluster* pCluster = m_pNode->GetCluster();
  EXPECT_EQ(m_pNode->GetID(), 1u);
  EXPECT_EQ(pCluster->NbNodes(), 1u);
  EXPECT_EQ(pCluster->GetPrimaryID(), 1u);
  EXPECT_TRUE(pCluster->ListensToPrimaryPort());
  EXPECT_GE(pCluster->GetDispatcher().GetTimeSync().GetTime().GetUInt64(), 1u);
  EXPECT_TRUE(pCluster->GetDispatcher().GetBarrier().WaitForBarrier(7, 1000));
  // The node's IDs continue after its own.
  EXPECT_EQ(pCluster->GetDispatcher().GetIDGeneration().GetID(0), 2u);
  // A second role is refused and changes nothing.
  EXPECT_FALSE(m_pNode->InitAsPrimary(FreeUdpPort()));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_DC_REDEFINITION);
  EXPECT_FALSE(m_pNode->InitAsSecondary("127.0.0.1", 1));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_DC_REDEFINITION);
  EXPECT_EQ(pCluster->GetRole(), CLUSTER_ROLE_PRIMARY);
}

TEST_F(NodeTest, TheNetworkCountsEveryPacketAndTheSessionClockIsTheNodes) {
  ASSERT_TRUE(m_pNode->InitAsPrimary(FreeUdpPort()));
  Cluster* pCluster = m_pNode->GetCluster();
  EXPECT_EQ(ClusterClock::GetInstance(), &pCluster->GetDispatcher().GetTimeSync().GetClock());
  const Time tBefore = pCluster->GetDispatcher().GetTimeSync().GetTime();
  const Time tSession = ClusterClock::GetTime();
  EXPECT_GE(tSession, tBefore);
  EXPECT_LE(tSession, pCluster->GetDispatcher().GetTimeSync().GetTime());

  // A CONNECT (8 bytes of header) in, its ACK (8 bytes) out.
  NodeNetwork* pNetwork = m_pNode->GetNetwork();
  netduptest::RawPeer oRaw;
  oRaw.SendTo(netduptest::Encoded(netduptest::PlainPacket(CONNECT | RELIABLE | ACK_REQUESTED, 3, 1)),
              Loopback(pCluster->GetChannel()->GetPort()));
  ASSERT_FALSE(oRaw.Receive().empty());
  EXPECT_EQ(pNetwork->GetPacketsReceived(), 1u);
  EXPECT_EQ(pNetwork->GetBytesReceived(), 8u);
  EXPECT_EQ(pNetwork->GetPacketsSent(), 1u);
  EXPECT_EQ(pNetwork->GetBytesSent(), 8u);
  // A stranger's datagram that is no packet counts for nothing.
  oRaw.SendTo(netduptest::Bytes(3, 0), Loopback(pCluster->GetChannel()->GetPort()));
  oRaw.SendTo(netduptest::Encoded(netduptest::PlainPacket(CONNECT | RELIABLE | ACK_REQUESTED, 4, 1, {1, 2, 3})),
              Loopback(pCluster->GetChannel()->GetPort()));
  ASSERT_FALSE(oRaw.Receive().empty());
  EXPECT_EQ(pNetwork->GetPacketsReceived(), 2u);
  EXPECT_EQ(pNetwork->GetBytesReceived(), 19u);
}

TEST_F(NodeTest, AMessageFromAStationAboutToBecomeAPeerWaitsForIt) {
  ASSERT_TRUE(m_pNode->InitAsPrimary(FreeUdpPort()));
  Cluster* pCluster = m_pNode->GetCluster();
  std::mutex mutex;
  std::condition_variable cv;
  std::uint32_t ulLeaving = 0;
  pCluster->RegisterNodeLeavingCallback([&](PeerNode* pPeer) {
    std::lock_guard lock(mutex);
    ulLeaving = pPeer->GetID();
    cv.notify_all();
  });
  // Node 5 speaks (it leaves) before this node has added it.
  netduptest::Inbox oInbox;
  std::uint16_t usFive = 0;
  auto pFive = Listening(&oInbox, usFive);
  Message oLeaving;
  oLeaving.AddULong(ALGO_CLUSTER_SETUP).AddULong(NODE_LEAVING).AddULong(5);
  pCluster->GetChannel()->Receive(oLeaving.GetBuffer(), Loopback(usFive), Time(0));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(ulLeaving, 0u);
  NetworkRef oRef;
  ASSERT_TRUE(oRef.SetAddress("127.0.0.1"));
  oRef.SetPort(0, usFive);
  ASSERT_EQ(pCluster->AddPeerNode(oRef, 5, false), 5u);
  std::unique_lock lock(mutex);
  EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(2), [&] { return ulLeaving == 5; }));
}

TEST_F(NodeTest, APoolTakenOverGoesOnAfterTheHighestIDSeen) {
  IDGenerationAlgo& oIDs = m_pNode->GetCluster()->GetDispatcher().GetIDGeneration();
  for (std::uint32_t ul : {2u, 5u, 3u}) oIDs.ExcludeID(0, ul);
  oIDs.OnPromotedToPrimary();
  EXPECT_EQ(oIDs.GetID(0), 6u);
  EXPECT_EQ(oIDs.GetID(0), 7u);
  // Exclusions after the take-over move the pool only.
  oIDs.ExcludeID(0, 40);
  EXPECT_EQ(oIDs.GetID(0), 8u);
  // Objects: numbered from the range the store sets, nothing before.
  EXPECT_EQ(oIDs.GetID(1), 0u);
  oIDs.SetPoolRange(1, 258, 0x3FFFFF);
  oIDs.OnPromotedToPrimary();
  EXPECT_EQ(oIDs.GetID(1), 258u);
}

// A start on a port another holds leaves the node as it was: no role, no ID, no IDs of its own to hand out
// and no clock, so that a session it joins instead numbers its objects; a start on a free port then works.
TEST_F(NodeTest, AStartOnATakenPortLeavesNothingBehind) {
  Cluster* pCluster = m_pNode->GetCluster();
  IDGenerationAlgo& oIDs = pCluster->GetDispatcher().GetIDGeneration();
  const ClusterClock& oClock = pCluster->GetDispatcher().GetTimeSync().GetClock();
  oIDs.SetPoolRange(1, 258, 0x3FFFFF);
  netduptest::Inbox oInbox;
  std::uint16_t usTaken = 0;
  auto pHolder = Listening(&oInbox, usTaken);
  EXPECT_FALSE(m_pNode->InitAsPrimary(usTaken));
  EXPECT_EQ(m_pNode->GetRole(), CLUSTER_ROLE_NONE);
  EXPECT_EQ(m_pNode->GetID(), NODE_ID_UNDEFINED);
  EXPECT_FALSE(m_pNode->IsReady());
  EXPECT_FALSE(oClock.IsSet());
  for (std::uint32_t ulCategory : {0u, 1u}) EXPECT_EQ(oIDs.GetID(ulCategory), 0u) << ulCategory;

  ASSERT_TRUE(m_pNode->InitAsPrimary(FreeUdpPort()));
  EXPECT_EQ(m_pNode->GetID(), 1u);
  EXPECT_TRUE(oClock.IsSet());
  EXPECT_EQ(oIDs.GetID(0), 2u);
  EXPECT_EQ(oIDs.GetID(1), 258u);
}

TEST_F(NodeTest, AJoinWithNobodyThereFailsWithTheJoinCode) {
  EXPECT_FALSE(m_pNode->InitAsSecondary("127.0.0.1", FreeUdpPort()));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_DC_JOIN_FAILED);
  EXPECT_EQ(m_pNode->GetID(), NODE_ID_UNDEFINED);
  EXPECT_FALSE(m_pNode->IsReady());
}

TEST_F(NodeTest, APeerHeldWhileItIsCleanedUpGoesWithItsLastReference) {
  const std::uint16_t usPort = FreeUdpPort();
  ASSERT_TRUE(m_pNode->InitAsPrimary(usPort));
  ClusterClockSettings::SetNbInitialSyncs(1);
  auto pJoiner = std::make_unique<Node>();
  ASSERT_TRUE(pJoiner->Init("127.0.0.1"));
  ASSERT_TRUE(pJoiner->InitAsSecondary("127.0.0.1", usPort));
  EXPECT_EQ(pJoiner->GetID(), 2u);
  Cluster* pCluster = m_pNode->GetCluster();
  {
    PeerNodeRef oHeld(pCluster, 2);
    ASSERT_TRUE(oHeld);
    EXPECT_EQ(oHeld->GetRole(), CLUSTER_ROLE_SECONDARY);
    pCluster->RemovePeerNode(oHeld.Get());
    pCluster->DeletePeerNode(oHeld.Get());
    EXPECT_TRUE(oHeld->InInstanceOfDeath());
    EXPECT_EQ(pCluster->GetPeerNode(2), nullptr);
    EXPECT_EQ(pCluster->NbNodes(), 1u);
    EXPECT_EQ(pCluster->GetNbMarkedForDeletion(), 1u);
  }
  EXPECT_EQ(pCluster->GetNbMarkedForDeletion(), 0u);
  EXPECT_FALSE(PeerNodeRef(pCluster, 7));
  pJoiner->GetCluster()->Leave();
  ClusterClockSettings::ResetDefaults();
}

// Takes the promotions lock, as the join handler does, and throws.
class ThrowingAlgorithm : public DCAlgorithm {
 public:
  static constexpr std::uint32_t KEY = 0x90000;
  explicit ThrowingAlgorithm(std::function<void()> fThrow) : m_fThrow(std::move(fThrow)) {}
  bool HandleMessage(AssembledMessage&) override {
    LockPromotions();
    m_fThrow();
    return true;
  }

 private:
  std::function<void()> m_fThrow;
};

// The dispatcher traces the exception by its kind, lets go of the promotions lock the handler took and of
// the message it counted in dispatch, and passes the exception on.
TEST_F(NodeTest, AnAlgorithmThatThrowsIsTracedAndReleasedAndItsExceptionGoesOn) {
  Cluster* pCluster = m_pNode->GetCluster();
  ClusterDispatcher& oDispatcher = pCluster->GetDispatcher();
  const auto Dispatch = [&] {
    AssembledMessage oMessage;
    oMessage.pMessage = std::make_unique<Message>();
    oMessage.pMessage->AddULong(ThrowingAlgorithm::KEY);
    oDispatcher.HandleMessage(oMessage);
  };
  for (const bool bSystemError : {true, false}) {
    ThrowingAlgorithm oAlgorithm([bSystemError] {
      if (bSystemError) throw SystemError(SYSTEMERROR_GEN_INTERNAL_EXCEPTION);
      throw std::runtime_error("handler failed");
    });
    oDispatcher.RegisterAlgorithm(ThrowingAlgorithm::KEY, &oAlgorithm);
    {
      netduptest::TraceCapture oCapture;
      if (bSystemError)
        EXPECT_THROW(Dispatch(), SystemError);
      else
        EXPECT_THROW(Dispatch(), std::runtime_error);
      EXPECT_TRUE(oCapture.Contains(bSystemError ? "DCAlgorithm 90000 threw a NetDup exception"
                                                 : "DCAlgorithm 90000 threw a system exception"));
    }
    EXPECT_TRUE(oDispatcher.ReadyToLeave()) << bSystemError;
    // Another thread, as an election would, takes the lock.
    std::mutex oMutex;
    std::condition_variable oCondition;
    bool bTaken = false;
    std::thread oElection([&] {
      pCluster->GetPromotionsLock().Enter();
      pCluster->GetPromotionsLock().Leave();
      std::lock_guard lock(oMutex);
      bTaken = true;
      oCondition.notify_all();
    });
    bool bElected = false;
    {
      std::unique_lock lock(oMutex);
      bElected = oCondition.wait_for(lock, std::chrono::seconds(2), [&] { return bTaken; });
    }
    EXPECT_TRUE(bElected) << bSystemError;
    if (!bElected) oAlgorithm.UnlockPromotions();  // still held by this thread, which ran the handler
    oElection.join();
    oDispatcher.UnregisterAlgorithm(ThrowingAlgorithm::KEY);
  }
}

}  // namespace
