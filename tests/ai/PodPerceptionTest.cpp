#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "ai/PodBrain.h"
#include "ai/TBehaviourNode.h"
#include "ai/TPathNode.h"
#include "ai/TPodAI.h"
#include "race/PodEntityFixture.h"
#include "race/TEntityBonus.h"

namespace {

// A computer pod with the demo's brain on a straight path of ten nodes, and other pods and
// bonuses of the race placed on it.
class PodPerception : public race_test::PodEntityTest {
 protected:
  PodPerception() {
    std::filesystem::copy(std::filesystem::path(SV_DEMO_DATA) / "IA", dir_.Path() / "IA");
    for (size_t i = 0; i < nodes.size(); ++i) {
      nodes[i].position[1] = -10.0f * static_cast<float>(i);
      nodes[i].offset[2] = 1;
      if (i > 0) {
        nodes[i].predecessors.Append(&nodes[i - 1]);
        nodes[i - 1].successors.Append(&nodes[i]);
      }
    }
    pod = Pod("Ia1", kEntityComputer);
    Physics(pod)->speed = 100;
    pod->brain = new TPodAI(0, "IA\\script.txt", "IA\\IA_Neutre.txt", "IA\\Moden.txt");
    OnNode(pod, 2);
    for (size_t i = 2; i < nodes.size(); ++i) pod->pathList.Append(&nodes[i]);
  }
  ~PodPerception() override {
    for (TEntityBonus* b : bonuses) delete b;
  }

  void OnNode(TEntity* entity, int i) { entity->nearestPathNode = &nodes[i]; }
  TEntityBonus* StockedBonus(int8_t type) {
    bonuses.push_back(new TEntityBonus(kEntityBonus, "B", nullptr, nullptr, 0));
    bonuses.back()->type = type;
    pod->bonusStock[++pod->bonusStockIndex] = bonuses.back();
    return bonuses.back();
  }
  int32_t Value(int32_t property) { return pod->brain->Property(property)->value; }

  std::array<TPathNode, 10> nodes;
  std::vector<TEntityBonus*> bonuses;
  TEntityPod* pod;
};

TEST_F(PodPerception, PodsOnThePlanAreSeenAheadAndBehind) {
  TEntityPod* slow = Pod("Slow");
  OnNode(slow, 5);  // the third entry after the current one
  TEntityPod* chaser = Pod("Chaser");
  Physics(chaser)->speed = 150;
  OnNode(chaser, 0);  // two nodes back
  IaPerceive(pod);
  EXPECT_EQ(pod->driving.podAhead, slow) << "slower than the pod";
  EXPECT_EQ(Value(18), 24) << "3 entries x 10 x 0.8333";
  EXPECT_EQ(Value(54), 24);
  EXPECT_EQ(pod->driving.podBehind, chaser) << "faster than the pod";
  EXPECT_EQ(Value(20), 30) << "at the third node counting the current one";

  // A faster pod ahead is not one to overtake; one 80 or more away is not seen at all.
  Physics(slow)->speed = 120;
  pod->driving.podAhead = nullptr;
  IaPerceive(pod);
  EXPECT_EQ(pod->driving.podAhead, nullptr);
  EXPECT_EQ(pod->driving.aheadCandidate, slow);
  OnNode(chaser, 9);
  chaser->visible = 0;
  IaPerceive(pod);
  EXPECT_EQ(pod->driving.podBehind, nullptr);
  EXPECT_EQ(Value(20), 0);
}

TEST_F(PodPerception, TheStockBecomesFactsAndIsUsedFromItsFront) {
  StockedBonus(kBonusLife);
  StockedBonus(kBonusEnergy);
  StockedBonus(kBonusMines);
  EXPECT_EQ(FindStockedBonus(pod, kBonusMines), 3);
  EXPECT_EQ(FindStockedBonus(pod, kBonusSmoke), 0);
  IaPerceive(pod);
  EXPECT_EQ(pod->brain->ActionFact(31)->state, 1) << "holds mines";
  EXPECT_EQ(pod->brain->ActionFact(34)->state, 0) << "no smoke";
  // The brain decided to lay mines: the two bonuses before them go as well.
  pod->brain->actionResult = 0x10000;
  IaApplyBrainOutput(pod);
  EXPECT_EQ(pod->bonusStockIndex, -1);
  EXPECT_EQ(pod->usedBonusCount, 3);
}

TEST_F(PodPerception, TheTurnAheadIsTheSidewaysOffsetOfAPlanNodeSeenFromTheCurrentOne) {
  EXPECT_FLOAT_EQ(IaTurnAhead(pod, 5), 0) << "a straight path";
  nodes[8].position[0] = 5;  // plan entry 7 (from 1), to the left seen along the path
  EXPECT_FLOAT_EQ(IaTurnAhead(pod, 5), 5);
  EXPECT_FLOAT_EQ(IaTurnAhead(pod, 7), 0) << "the plan holds 8 entries, fewer than 7 + 2";
  IaPerceive(pod);
  EXPECT_FLOAT_EQ(pod->driving.turnAhead, 5);
  EXPECT_EQ(Value(55), 5);
}

TEST_F(PodPerception, APodSeenIsForgottenAtItsDeletion) {
  TEntity* slow = manager_.CreateEntity(kEntityPod, "Slow", nullptr, "", 0);
  OnNode(slow, 5);
  manager_.entities.InsertUnique(NameHash64("Ia1"), pod);
  IaPerceive(pod);
  ASSERT_EQ(pod->driving.podAhead, slow);
  ASSERT_EQ(pod->driving.aheadCandidate, slow);
  manager_.DeleteEntity("Slow");  // as a script's pod made again does
  EXPECT_EQ(pod->driving.podAhead, nullptr);
  EXPECT_EQ(pod->driving.aheadCandidate, nullptr);
  manager_.entities.Remove(NameHash64("Ia1"));  // the fixture's own
}

}  // namespace
