// Mines on the demo track: laid from a pod by the script functions, seen on a computer pod's
// plan and driven round.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "ai/AiDriving.h"
#include "ai/TPathNode.h"
#include "game/DemoRaceFixture.h"
#include "game/ScriptEval.h"
#include "physics/TPhyMissile.h"
#include "race/TEntityMissile.h"
#include "race/TEntityPod.h"

namespace {

class Mines : public gametest::DemoRace {
 protected:
  // The demo race with mines in its missile pools, asked for by the track's script as a track
  // that lays mines asks for them.
  void StartMineRace() {
    StartDemoRace({{"CIRCUITS\\Demo\\Demolua.lua",
                    gametest::DemoFile("CIRCUITS/Demo/Demolua.lua") +
                        "\nlocal DemoInit = Demolua.Init\n"
                        "function Demolua.Init(self) DemoInit(self) CreatUsedMissileType('MineMissile') end\n"}});
  }
  static std::vector<TEntityMissile*> LaidMines() {
    std::vector<TEntityMissile*> laid;
    for (auto* n = gTEntityManager->missiles.head; n; n = n->next) {
      auto* missile = static_cast<TEntityMissile*>(n->value);
      const TPhyMissile* body = missile->GetPhyMissile();
      if (body && body->IsMine() && body->state != kMissileIdle) laid.push_back(missile);
    }
    return laid;
  }
  static float Distance(gfx::V3d a, gfx::V3d b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
  }
};

TEST_F(Mines, LaidOneByOneAtTheirInterval) {
  StartMineRace();
  Go();
  gametest::RunLua("InitMines('Player1', 30, 3, 500)");
  auto* pod = static_cast<TEntityPod*>(gTEntityManager->player1);
  EXPECT_EQ(pod->mineLayer.layingValue, 3 * 500 * 10);
  int laid[4] = {};
  for (int step = 0; step < 4; ++step) {
    Frames(13, 20);  // 260 ms
    gametest::RunLua("StartMine('Player1')");
    laid[step] = pod->mineLayer.laid;
  }
  EXPECT_EQ(laid[0], 0) << "the first interval has not passed";
  EXPECT_EQ(laid[1], 1);
  EXPECT_EQ(laid[2], 1);
  EXPECT_EQ(laid[3], 2);
  EXPECT_GE(LaidMines().size(), 1u) << "mines come from the pool (one under the standing pod may have gone off)";
  for (int step = 0; step < 10; ++step) {
    Frames(13, 20);
    gametest::RunLua("StartMine('Player1')");
  }
  EXPECT_EQ(pod->mineLayer.laid, 3) << "no more than the count";
  EXPECT_EQ(pod->mineLayer.layingValue, 0);
}

// The mine is laid on the path ahead of the computer pod: across the path where the pod drives
// (in its way), on the path line, or off the line on side 1, whose offsets are negative (a mine's
// side counts: taken as on side 2, the pod would steer away from it onto it). The pod sees it,
// makes room and passes it without setting it off.
TEST_F(Mines, AComputerPodDrivesRoundAMineLaidAheadOfIt) {
  struct Case {
    const char* where;
    bool inItsWay;
    float across;
  };
  for (const Case& c :
       {Case{"in its way", true, 0}, Case{"on the path line", false, 0}, Case{"off the line on side 1", false, -2.5f}}) {
    SCOPED_TRACE(c.where);
    StartMineRace();
    Frames(150);  // the countdown
    Frames(100);
    auto* pod = static_cast<TEntityPod*>(gTEntityManager->GetPod("Player2"));
    ASSERT_GE(pod->pathList.count, 6);
    const TPathNode* ahead = PlanNode(pod, 5);
    ASSERT_NE(ahead, nullptr);
    ASSERT_NE(ahead->successors.head, nullptr);
    // The player's pod drops the mine there, then leaves the race.
    const gfx::V3d p = ahead->Position();
    const gfx::Matrix path = PathMatrix(p, ahead->successors.head->value->Position(), p + NodeUp(ahead));
    const float across = c.inItsWay ? (pod->pathSide == 1 ? -pod->pathDistance : pod->pathDistance) : c.across;
    auto* player = static_cast<TEntityPod*>(gTEntityManager->player1);
    gfx::Matrix m;
    player->phyObject->GetMatrix(&m);
    m.pos = gfx::TransformPoint({across, 1, 0}, path);
    player->phyObject->SetMatrix(m);
    gametest::RunLua("InitMines('Player1', 30, 1, 20)");
    Frames(2);
    gametest::RunLua("StartMine('Player1') KillEntity('Player1')");
    const auto laid = LaidMines();
    ASSERT_EQ(laid.size(), 1u);
    TEntityMissile* mine = laid[0];
    const gfx::V3d at = Position(mine);
    const float life = pod->life;
    bool seen = false;
    float closest = 1e9f;
    for (int frame = 0; frame < 150; ++frame) {
      Frames(1);
      seen |= pod->driving.mineAhead == mine;
      closest = std::min(closest, Distance(Position(pod), at));
    }
    EXPECT_TRUE(seen) << "the mine was on its plan";
    EXPECT_GT(closest, 2.5f) << "it passed the mine outside its range";
    EXPECT_EQ(LaidMines().size(), 1u) << "the mine did not go off";
    EXPECT_EQ(pod->life, life);
    EXPECT_GT(Distance(Position(pod), at), 30) << "it drove on past it";
    EXPECT_EQ(pod->driving.mineAhead, nullptr) << "a mine left behind is forgotten";
    TearDown();
    SetUp();
  }
}

}  // namespace
