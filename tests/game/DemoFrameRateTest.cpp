// The demo's Arcade race run to its end at the frame rates of slow machines, every pod driven by
// the computer: at 20 ms a frame, and at 50 and 100 ms, each pod runs its three laps in about a
// minute, through the mill, the rocks, the jump, the sliding block and the gate, and none turns
// against the track for more than a few seconds on its way.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "game/DemoRaceFixture.h"
#include "race/TEntityPod.h"
#include "support/LuaResult.h"

namespace {

constexpr int kPodCount = 4;
const char* const kPods[kPodCount] = {"Player1", "Player2", "Player3", "Player4"};
// A clean race takes each pod 60 to 75 s; a pod that the jump threw back again and again took
// more than two minutes, and one that stuck at an event never finished.
constexpr int kRaceLimitMs = 100000;
// A pod turned round by a blow faces the track again within a second or two; pods that ground
// against the gate the wrong way did so for 13 to 19 s, and still finished in time.
constexpr int kLongestAgainstTheTrackMs = 5000;

class DemoFrameRate : public gametest::DemoRace, public ::testing::WithParamInterface<int> {};

TEST_P(DemoFrameRate, EveryPodRunsItsThreeLapsInAboutAMinute) {
  const int ms = GetParam();
  StartDemoRace();
  // The player's pod races as the computer's do, and the race goes on once it is through.
  auto* player = static_cast<TEntityPod*>(gTEntityManager->player1);
  player->flags |= kEntityComputer;
  player->aiDriving = 0;
  testsupport::LuaResult("function Arcade.Update(self) end");
  Go();
  std::array<TEntityPod*, kPodCount> pods{};
  for (int i = 0; i < kPodCount; ++i) pods[i] = static_cast<TEntityPod*>(gTEntityManager->GetPod(kPods[i]));
  std::array<int, kPodCount> finish{}, againstSince{}, longestAgainst{};
  std::array<gfx::V3d, kPodCount> longestAgainstAt{};
  int through = 0;
  for (int elapsed = ms; elapsed <= kRaceLimitMs && through < kPodCount; elapsed += ms) {
    Frames(1, ms);
    for (int i = 0; i < kPodCount; ++i) {
      if (pods[i]->finished && !finish[i]) {
        finish[i] = elapsed;
        ++through;
      }
      // Facing more than a right angle away from the track's way, until the finish.
      if (finish[i] || std::fabs(pods[i]->pathAngle) <= 90) {
        againstSince[i] = 0;
      } else if (!againstSince[i]) {
        againstSince[i] = elapsed;
      } else if (elapsed - againstSince[i] > longestAgainst[i]) {
        longestAgainst[i] = elapsed - againstSince[i];
        longestAgainstAt[i] = Position(pods[i]);
      }
    }
  }
  for (int i = 0; i < kPodCount; ++i) {
    SCOPED_TRACE(kPods[i]);
    EXPECT_NE(finish[i], 0) << "after " << pods[i]->laps << " laps, at " << Position(pods[i]).x << " "
                            << Position(pods[i]).z;
    EXPECT_EQ(pods[i]->laps, 3);
    EXPECT_LT(longestAgainst[i], kLongestAgainstTheTrackMs)
        << "against the track at " << longestAgainstAt[i].x << " " << longestAgainstAt[i].z;
  }
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoFrameRate, ::testing::Values(20, 50, 100),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "ms"; });

}  // namespace
