/*
 * A barrier holds its nodes until all of them have arrived at the same barrier ID, then reports
 * each one through a callback; an ID generator hands out consecutive numbers from a range. The
 * barrier tests share a fixture whose callback records the released nodes in order. GetCount is
 * the number of nodes still awaited, so it falls with each arrival and returns to the full number
 * after a release.
 */
#include "Utility/Barrier.h"

#include <gtest/gtest.h>

#include <vector>

#include "Utility/IDGenerator.h"
#include "Utility/SystemError.h"

namespace {

class BarrierOfThree : public ::testing::Test {
 protected:
  void SetUp() override {
    // The vector's address travels as the context value and comes back as the callback's second
    // argument, so the static function can reach this fixture's list.
    m_oBarrier.SetReleaseCallback(&Released, reinterpret_cast<CallbackValue>(&m_vReleased));
    for (std::uint32_t ui = 1; ui <= 3; ++ui) m_oBarrier.AddNode(ui);
  }
  static CallbackValue Released(CallbackValue node, CallbackValue context) {
    reinterpret_cast<std::vector<std::uint32_t>*>(context)->push_back(std::uint32_t(node));
    return 0;
  }
  Barrier m_oBarrier;
  std::vector<std::uint32_t> m_vReleased;
};

TEST_F(BarrierOfThree, ReleasesEveryNodeInArrivalOrder) {
  EXPECT_TRUE(m_oBarrier.Arrive(2, 5));
  EXPECT_TRUE(m_oBarrier.Arrive(1, 5));
  EXPECT_EQ(m_oBarrier.GetCount(), 1u);
  EXPECT_EQ(m_oBarrier.GetCurrentBarrier(), 5);
  EXPECT_TRUE(m_vReleased.empty());
  EXPECT_TRUE(m_oBarrier.Arrive(3, 5));
  // The order is that of arrival, 2, 1, 3, not that of the node numbers.
  EXPECT_EQ(m_vReleased, (std::vector<std::uint32_t>{2, 1, 3}));
  EXPECT_EQ(m_oBarrier.GetCurrentBarrier(), Barrier::NO_BARRIER);
  EXPECT_EQ(m_oBarrier.GetCount(), 3u);
  EXPECT_EQ(m_oBarrier.NbWaitingNodes(), 0u);
}

TEST_F(BarrierOfThree, AnotherBarrierIsRefusedAndAnyJoins) {
  ASSERT_TRUE(m_oBarrier.Arrive(1, 5));
  EXPECT_FALSE(m_oBarrier.Arrive(2, 6));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_DC_MISMATCHED_BARRIER_ID);
  EXPECT_EQ(m_oBarrier.NbWaitingNodes(), 1u);
  // The refused arrival changes nothing: node 1 still waits and two nodes are still awaited.
  EXPECT_EQ(m_oBarrier.GetCount(), 2u);
  EXPECT_TRUE(m_oBarrier.Arrive(2, Barrier::ANY_BARRIER));
  EXPECT_EQ(m_oBarrier.GetCount(), 1u);
}

TEST_F(BarrierOfThree, ABarrierBegunByAnyTakesTheNextID) {
  // A barrier begun with ANY_BARRIER has no ID of its own yet; the first definite one, 9, becomes
  // the current barrier.
  ASSERT_TRUE(m_oBarrier.Arrive(1, Barrier::ANY_BARRIER));
  EXPECT_TRUE(m_oBarrier.Arrive(2, 9));
  EXPECT_EQ(m_oBarrier.GetCurrentBarrier(), 9);
}

TEST_F(BarrierOfThree, RemovingNodes) {
  ASSERT_TRUE(m_oBarrier.Arrive(1, 5));
  ASSERT_TRUE(m_oBarrier.Arrive(2, 5));
  m_oBarrier.RemoveNode(2);  // had arrived: the count stays
  EXPECT_EQ(m_oBarrier.GetCount(), 1u);
  EXPECT_TRUE(m_vReleased.empty());
  m_oBarrier.RemoveNode(3);  // the last one expected: released at once
  // Node 2 was removed while waiting, so it is not released with node 1.
  EXPECT_EQ(m_vReleased, (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(m_oBarrier.GetCount(), 1u);
}

TEST_F(BarrierOfThree, ANodeAddedDuringABarrierMustArriveToo) {
  ASSERT_TRUE(m_oBarrier.Arrive(1, 5));
  m_oBarrier.AddNode(4);
  ASSERT_TRUE(m_oBarrier.Arrive(2, 5));
  ASSERT_TRUE(m_oBarrier.Arrive(3, 5));
  // Three arrivals would have been enough before node 4 was added; now four are needed.
  EXPECT_TRUE(m_vReleased.empty());
  ASSERT_TRUE(m_oBarrier.Arrive(4, 5));
  EXPECT_EQ(m_vReleased.size(), 4u);
}

TEST(IDGenerator, HandsOutRangesUntilExhausted) {
  IDGenerator oGenerator;
  std::uint32_t idFirst = 0, idLast = 0;
  EXPECT_FALSE(oGenerator.AllocateOne(idFirst));  // nothing before Init
  oGenerator.Init(1, 100);
  ASSERT_TRUE(oGenerator.Allocate(40, idFirst, idLast));
  EXPECT_EQ(idFirst, 1u);
  EXPECT_EQ(idLast, 40u);
  ASSERT_TRUE(oGenerator.Allocate(40, idFirst, idLast));
  EXPECT_EQ(idFirst, 41u);
  EXPECT_EQ(idLast, 80u);
  // Only 20 numbers remain, so a request for 40 fails as a whole: the outputs keep their values
  // and the 20 stay available.
  EXPECT_FALSE(oGenerator.Allocate(40, idFirst, idLast));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_OUT_OF_ID);
  EXPECT_EQ(idFirst, 41u);
  EXPECT_EQ(oGenerator.GetNbAvailable(), 20u);
  ASSERT_TRUE(oGenerator.Allocate(20, idFirst, idLast));
  EXPECT_EQ(idFirst, 81u);
  EXPECT_EQ(idLast, 100u);
  // Success does not clear the last error.
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_OUT_OF_ID);
  std::uint32_t id = 0;
  EXPECT_FALSE(oGenerator.AllocateOne(id));
  // A new Init replaces the used-up range. Both ends are included, so 500 to 500 holds one number.
  oGenerator.Init(500, 500);
  EXPECT_TRUE(oGenerator.AllocateOne(id));
  EXPECT_EQ(id, 500u);
}

TEST(IDGenerator, AnInvertedRangeGivesNothing) {
  IDGenerator oGenerator;
  // Computed as last - first + 1 without a check, 10 to 5 would be -4, which wraps to over four
  // billion in unsigned arithmetic.
  oGenerator.Init(10, 5);
  EXPECT_EQ(oGenerator.GetNbAvailable(), 0u);
}

}  // namespace
