// The demo's Arcade race with its computer opponents, on the null back end at a fake clock.
#include <gtest/gtest.h>

#include "ai/TPodAI.h"
#include "game/DemoRaceFixture.h"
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

}  // namespace
