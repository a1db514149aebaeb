// No computer pod stays held for good: a pod held where its steering cannot free it (against the
// start arch's outer pillar, outside the wall where no path leads back) frees itself or is put back
// on its path as a crash puts a pod, within a few seconds. A race of the demo in which every pod,
// the player's too, is driven by the computer and thrown at random places about the track (on the
// road, on the grass, over the walls, turned any way) shows none held: every pod leaves each place
// within a few seconds. SV_HELD_RACES runs that many random races (a few in CI), from seed
// SV_HELD_SEED on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "ai/TPathNode.h"
#include "game/DemoRaceFixture.h"
#include "phys/Body.h"
#include "physics/TPhyPod.h"
#include "race/TEntityPod.h"

namespace {

constexpr int kFrameMs = 50;
// A pod that has not left a circle of this radius (units) for this long (ms of race) is held.
constexpr float kHeldRadius = 10;
constexpr int kHeldMs = 15000;

const char* const kPods[] = {"Player1", "Player2", "Player3", "Player4"};

int EnvOr(const char* name, int otherwise) {
  const char* value = std::getenv(name);
  return value ? std::atoi(value) : otherwise;
}

class ComputerPodsHeld : public gametest::DemoRace {
 protected:
  // The race at "go", every pod driven by the computer.
  void StartRace() {
    StartDemoRace();
    auto* player = static_cast<TEntityPod*>(gTEntityManager->player1);
    player->flags |= kEntityComputer;
    player->aiDriving = 0;
    Go();
  }
  static TEntityPod* Pod(const char* name) { return static_cast<TEntityPod*>(gTEntityManager->GetPod(name)); }
  // Puts the pod at rest at that place, turned by that many degrees about the vertical from the
  // way it faced on the grid.
  static void Place(TEntityPod* pod, const gfx::V3d& at, float degrees) {
    gfx::Matrix m;
    pod->phyObject->GetMatrix(&m);
    const gfx::Matrix turn = gfx::RotationMatrix({0, 1, 0}, degrees);
    m.right = gfx::TransformVector(m.right, turn);
    m.up = gfx::TransformVector(m.up, turn);
    m.at = gfx::TransformVector(m.at, turn);
    m.pos = at;
    pod->phyObject->SetMatrix(m);
    pod->GetPhyPod()->hoverBody->SetLinearVelocity({0, 0, 0});
  }

  // Runs the race for that long and gives the longest time (ms) that a pod stayed inside a circle
  // of kHeldRadius, and where; pods through their laps, and those the test took out of the
  // simulation, are left out.
  struct Held {
    int ms = 0;
    std::string pod;
    gfx::V3d at;
  };
  Held RunFor(int ms) {
    Held longest;
    std::vector<gfx::V3d> since(std::size(kPods));
    std::vector<int> sinceMs(std::size(kPods), 0);
    for (size_t i = 0; i < std::size(kPods); ++i) since[i] = Position(Pod(kPods[i]));
    for (int elapsed = kFrameMs; elapsed <= ms && gTrack; elapsed += kFrameMs) {
      Frames(1, kFrameMs);
      if (!gTrack) break;
      for (size_t i = 0; i < std::size(kPods); ++i) {
        TEntityPod* pod = Pod(kPods[i]);
        if (!pod || pod->finished || !pod->phyObject->IsSimulated()) continue;
        const gfx::V3d at = Position(pod);
        if (gfx::Length(at - since[i]) > kHeldRadius) {
          since[i] = at;
          sinceMs[i] = elapsed;
        } else if (elapsed - sinceMs[i] > longest.ms) {
          longest = {elapsed - sinceMs[i], kPods[i], at};
        }
      }
    }
    return longest;
  }
};

std::string Text(const gfx::V3d& v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// Where a pod that climbed the outer wall of the bend before the start straight ended: on the grass
// outside the wall, its nose against the start arch's outer pillar, the road across the wall.
TEST_F(ComputerPodsHeld, APodAgainstTheStartArchsOuterPillarIsFreeWithinAFewSeconds) {
  StartRace();
  for (const char* other : {"Player1", "Player3", "Player4"}) Pod(other)->phyObject->EnableSimulation(0);
  TEntityPod* pod = Pod("Player2");
  Place(pod, {73.6f, 1.8f, -7.0f}, 0);
  const Held held = RunFor(20000);
  EXPECT_LT(held.ms, 12000) << held.pod << " held at " << Text(held.at);
  const gfx::V3d at = Position(pod);
  EXPECT_GT(gfx::Length(at - gfx::V3d{73.6f, 1.8f, -3.0f}), 30) << "it raced on, now at " << Text(at);
  EXPECT_EQ(pod->crashStage, kCrashRacing);
}

class ComputerPodsHeldAtRandom : public ComputerPodsHeld, public ::testing::WithParamInterface<int> {};

// A race of the demo with its pods thrown at random places about the track three seconds after
// "go", from a seed: none stays held.
TEST_P(ComputerPodsHeldAtRandom, PodsThrownAtRandomPlacesAboutTheTrackLeaveEachWithinAFewSeconds) {
  std::mt19937 random(static_cast<uint32_t>(GetParam()));
  StartRace();
  std::vector<const TPathNode*> nodes;
  for (auto* n = gPathNodes.head; n; n = n->next) nodes.push_back(n->value);
  ASSERT_FALSE(nodes.empty());
  Frames(60, kFrameMs);
  for (const char* name : kPods) {
    const TPathNode* node = nodes[std::uniform_int_distribution<size_t>(0, nodes.size() - 1)(random)];
    const float angle = std::uniform_real_distribution<float>(0, 2 * std::numbers::pi_v<float>)(random);
    const float distance = std::uniform_real_distribution<float>(0, 25)(random);
    const gfx::V3d at = node->Position() + gfx::V3d{distance * std::cos(angle), 2, distance * std::sin(angle)};
    Place(Pod(name), at, std::uniform_real_distribution<float>(0, 360)(random));
  }
  const Held held = RunFor(40000);
  EXPECT_LT(held.ms, kHeldMs) << held.pod << " held at " << Text(held.at);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ComputerPodsHeldAtRandom,
                         ::testing::Range(EnvOr("SV_HELD_SEED", 3),
                                          EnvOr("SV_HELD_SEED", 3) + EnvOr("SV_HELD_RACES", 2)));

}  // namespace
