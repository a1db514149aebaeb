// The demo's Arcade race with its computer opponents, on the null back end at a fake clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "ai/TPodAI.h"
#include "game/DemoRaceFixture.h"
#include "phys/Body.h"
#include "physics/TPhyPod.h"
#include "race/TEntityPod.h"

namespace {

using DemoOpponents = gametest::DemoRace;

TEST_F(DemoOpponents, ThreeComputerPodsWithBrainsStartOnTheOtherColumn) {
  StartDemoRace();
  EXPECT_EQ(gTrack->podCount, 4);
  const gfx::V3d player = Position(gTEntityManager->player1);
  for (const char* name : {"Player2", "Player3", "Player4"}) {
    SCOPED_TRACE(name);
    auto* pod = static_cast<TEntityPod*>(gTEntityManager->GetPod(name));
    ASSERT_NE(pod, nullptr);
    EXPECT_EQ(pod->flags & (kEntityComputer | kEntityPlayer1), kEntityComputer);
    ASSERT_NE(pod->brain, nullptr);
    EXPECT_TRUE(pod->brain->Complete());
    ASSERT_NE(pod->phyObject, nullptr);
    EXPECT_NEAR(Position(pod).x, player.x - 8, 0.5f) << "beside the player's lane, not in it";
  }
}

TEST_F(DemoOpponents, AfterGoTheComputerPodsLeaveTheGrid) {
  StartDemoRace();
  ASSERT_TRUE(gTrack->HasPathNetwork());
  const char* names[] = {"Player2", "Player3", "Player4"};
  std::vector<gfx::V3d> grid;
  for (const char* name : names) grid.push_back(Position(gTEntityManager->GetPod(name)));
  // The countdown in the game's own frames: one frame of seconds would let the pods turn and
  // fly that long unchecked.
  for (int i = 0; i < 180; ++i) {
    clock.Advance(20);
    GameFrame();
  }
  ASSERT_EQ(gTGameMode->countdownActive, 0);  // "go"
  for (int i = 0; i < 200; ++i) {
    clock.Advance(20);
    GameFrame();
  }
  for (size_t i = 0; i < grid.size(); ++i) {
    SCOPED_TRACE(names[i]);
    auto* pod = static_cast<TEntityPod*>(gTEntityManager->GetPod(names[i]));
    const gfx::V3d now = Position(pod);
    EXPECT_GT(now.z - grid[i].z, 20) << "up the start straight";
    EXPECT_EQ(pod->crashStage, kCrashRacing);
    EXPECT_NE(pod->nearestPathNode, nullptr);
  }
}

// A computer pod pushing its nose into the sliding block while the block is in the middle of the
// road is held there by its own thrust: the steering cannot turn it, nor can the block slide off.
// It lets go for a moment, turns away and races on down the back straight. Put nose-on against a
// wall it turns away and races on as well.
struct THeldPod {
  const char* what;
  float x, z, yaw;  // where on the back straight (world), and the nose's turn from along it
  bool behindTheBlock;
};

void PrintTo(const THeldPod& c, std::ostream* out) { *out << c.what; }

class HeldPod : public gametest::DemoRace, public ::testing::WithParamInterface<THeldPod> {};

TEST_P(HeldPod, TurnsAwayAndRacesOn) {
  const THeldPod& c = GetParam();
  StartDemoRace();
  Go();
  Frames(400);  // past the start's boost
  auto* pod = static_cast<TEntityPod*>(gTEntityManager->GetPod("Player2"));
  ASSERT_NE(pod, nullptr);
  ASSERT_NE(pod->brain, nullptr);
  for (const char* other : {"Player1", "Player3", "Player4"})
    gTEntityManager->GetPod(other)->phyObject->EnableSimulation(0);
  if (c.behindTheBlock) {
    const TEntity* block = gTEntityManager->GetEntity("slider");
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 500 && std::fabs(Position(block).x - c.x) > 0.3f; ++i) Frames(1);
    ASSERT_NEAR(Position(block).x, c.x, 0.3f);
  }
  // On the grid the nose points up the start straight (+z): turned half round it points down
  // the back straight, then by the case's angle toward the outer wall.
  gfx::Matrix m;
  pod->phyObject->GetMatrix(&m);
  const gfx::Matrix turn = gfx::RotationMatrix({0, 1, 0}, 180 + c.yaw);
  m.right = gfx::TransformVector(m.right, turn);
  m.up = gfx::TransformVector(m.up, turn);
  m.at = gfx::TransformVector(m.at, turn);
  m.pos = {c.x, m.pos.y, c.z};
  pod->phyObject->SetMatrix(m);
  TPhyPod* body = pod->GetPhyPod();
  for (phys::Body* b : {body->parts.front(), body->hoverBody}) {
    b->SetLinearVelocity({});
    b->SetAngularVelocity({});
  }
  Frames(100);
  if (c.behindTheBlock) {
    EXPECT_GT(Position(pod).z, c.z - 8) << "held where it was put";
  }
  float furthest = c.z;
  for (int i = 0; i < 300; ++i) {
    Frames(1);
    furthest = std::min(furthest, Position(pod).z);
  }
  EXPECT_LT(furthest, c.z - 40) << "on down the back straight";
  EXPECT_EQ(pod->crashStage, kCrashRacing);
}

INSTANTIATE_TEST_SUITE_P(
    DemoOpponents, HeldPod,
    ::testing::Values(THeldPod{"NoseOnAgainstTheOuterWall", -67.5f, -55, 90, false},
                      THeldPod{"TurnedRoundItComesAboutAgainstTheInnerWall", -67.5f, -55, 150, false},
                      THeldPod{"PushingTheBlockInTheMiddleOfTheRoad", -60, -44, 0, true}),
    [](const ::testing::TestParamInfo<THeldPod>& info) { return std::string(info.param.what); });

}  // namespace
