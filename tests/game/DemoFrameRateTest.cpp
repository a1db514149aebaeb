// The demo's Arcade race run to its end at the frame rates of slow machines, every pod driven by
// the computer: at 20 ms a frame, and at 50 and 100 ms, the player's pod runs its three laps in
// about a minute through the mill, the rocks, the jump, the sliding block and the gate, and the race
// ends as it finishes; the others finish theirs or are on their last lap, and none turns against
// the track for more than a few seconds on its way. A race run after others in the same session
// starts with the brain turn they left (which pod thinks in which frame), and races as well: with
// the turns below, a pod pushing on into the outer wall climbed over it and raced on outside
// until the start arch's pillar held it, and a pod that the probes turned to face back down the
// track along the wall it met nose-on stayed turned against the track for more than 5 s.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <ostream>
#include <string>

#include "ai/AiDriving.h"
#include "game/DemoRaceFixture.h"
#include "race/TEntityPod.h"

namespace {

constexpr int kPodCount = 4;
const char* const kPods[kPodCount] = {"Player1", "Player2", "Player3", "Player4"};
// A clean race takes each pod 60 to 75 s; a pod that the jump threw back again and again took
// more than two minutes, and one that stuck at an event never finished.
constexpr int kRaceLimitMs = 100000;
// A pod turned round by a blow faces the track again within a second or two; pods that ground
// against the gate the wrong way did so for 13 to 19 s, and still finished in time.
constexpr int kLongestAgainstTheTrackMs = 5000;

struct SessionRace {
  int ms;           // a frame
  TBrainTurn turn;  // as the races before left it; {} at the program's start
  const char* name;
};
void PrintTo(const SessionRace& race, std::ostream* out) { *out << race.name; }

class DemoFrameRate : public gametest::DemoRace, public ::testing::WithParamInterface<SessionRace> {};

TEST_P(DemoFrameRate, EveryPodRacesItsLapsInAboutAMinuteAndThePlayersFinishEndsTheRace) {
  const int ms = GetParam().ms;
  gBrainTurn = GetParam().turn;
  StartDemoRace();
  // The player's pod races as the computer's do; the game's own scripts end the race.
  auto* player = static_cast<TEntityPod*>(gTEntityManager->player1);
  player->flags |= kEntityComputer;
  player->aiDriving = 0;
  Go();
  std::array<TEntityPod*, kPodCount> pods{};
  for (int i = 0; i < kPodCount; ++i) pods[i] = static_cast<TEntityPod*>(gTEntityManager->GetPod(kPods[i]));
  std::array<int, kPodCount> finish{}, laps{}, againstSince{}, longestAgainst{};
  std::array<gfx::V3d, kPodCount> longestAgainstAt{}, last{};
  int elapsed = 0;
  // The race's pods are gone with the frame that ends it.
  for (elapsed = ms; elapsed <= kRaceLimitMs && gTrack; elapsed += ms) {
    Frames(1, ms);
    if (!gTrack) break;
    for (int i = 0; i < kPodCount; ++i) {
      laps[i] = pods[i]->laps;
      last[i] = Position(pods[i]);
      if (pods[i]->finished && !finish[i]) finish[i] = elapsed;
      // Facing more than a right angle away from the track's way, until the finish.
      if (finish[i] || std::fabs(pods[i]->pathAngle) <= 90) {
        againstSince[i] = 0;
      } else if (!againstSince[i]) {
        againstSince[i] = elapsed;
      } else if (elapsed - againstSince[i] > longestAgainst[i]) {
        longestAgainst[i] = elapsed - againstSince[i];
        longestAgainstAt[i] = last[i];
      }
    }
  }
  ASSERT_EQ(gTrack, nullptr) << "the race did not end";
  EXPECT_EQ(gGameState, 1);
  // The race ended in the frame after the player's finish.
  EXPECT_NE(finish[0], 0);
  EXPECT_EQ(elapsed, finish[0] + ms);
  for (int i = 0; i < kPodCount; ++i) {
    SCOPED_TRACE(kPods[i]);
    if (finish[i]) {
      EXPECT_EQ(laps[i], 3);
    } else {
      EXPECT_EQ(laps[i], 2) << "at " << last[i].x << " " << last[i].z;
    }
    EXPECT_LT(longestAgainst[i], kLongestAgainstTheTrackMs)
        << "against the track at " << longestAgainstAt[i].x << " " << longestAgainstAt[i].z;
  }
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoFrameRate,
                         ::testing::Values(SessionRace{20, {}, "20ms"}, SessionRace{50, {}, "50ms"},
                                           SessionRace{100, {}, "100ms"},
                                           SessionRace{20, {2, 4}, "20msAfterOtherRaces"},
                                           SessionRace{50, {4, 1}, "50msAfterOtherRaces"}),
                         [](const ::testing::TestParamInfo<SessionRace>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
