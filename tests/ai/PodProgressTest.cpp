#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "ai/AiServices.h"
#include "ai/PodProgress.h"
#include "ai/TPathNode.h"
#include "render/FrameHelpers.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "gfx/Random.h"
#include "pathwriter/PathWriter.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "race/TEntityTrigger.h"
#include "race/TTrack.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"

namespace {

using Message = std::pair<int32_t, int32_t>;  // id, value

// A pod that keeps the checkpoint and lap messages it is sent.
class RecordingPod : public TEntityPod {
 public:
  RecordingPod(const char* name, uint16_t flags) : TEntityPod(kEntityPod, name, nullptr, "", flags) {}
  int32_t notify(int32_t id, int32_t value, int32_t extra) override {
    if (id == kMsgCheckpoint || id == kMsgLap) messages.emplace_back(id, value);
    return TEntityPod::notify(id, value, extra);
  }
  std::vector<Message> messages;
};

// The ring the pods race round, 10 units between nodes, anticlockwise seen from above: up x = 0
// from z = 0 to 100, across to x = -40, down to z = 0 and back to the start.
std::vector<gfx::V3d> RingPoints() {
  std::vector<gfx::V3d> points;
  for (int i = 0; i < 10; ++i) points.push_back({0, 0, 10.0f * static_cast<float>(i)});
  for (int i = 0; i < 4; ++i) points.push_back({-10.0f * static_cast<float>(i), 0, 100});
  for (int i = 0; i < 10; ++i) points.push_back({-40, 0, 100 - 10.0f * static_cast<float>(i)});
  for (int i = 0; i < 4; ++i) points.push_back({-40 + 10.0f * static_cast<float>(i), 0, 0});
  return points;
}

// A race on the ring, read from its path file, with its start position at node 1 and the
// triggers the test places, at a fake clock.
class PodProgress : public ::testing::Test {
 protected:
  PodProgress() {
    gTEntityManager = &manager;
    gTrack = &track;
    const std::vector<gfx::V3d> ring = RingPoints();
    const auto count = static_cast<int32_t>(ring.size());
    std::vector<pathwriter::PathNodeRecord> nodes;
    for (int32_t i = 0; i < count; ++i) {
      pathwriter::PathNodeRecord r;
      r.id = i + 1;
      r.position = {ring[i].x, ring[i].y, ring[i].z};
      r.successors = {(i + 1) % count + 1};
      nodes.push_back(r);
    }
    dir.Write("CIRCUITS/Ring/Ringche.che", pathwriter::PathFile(nodes));
    EXPECT_EQ(LoadPath("Ring\\Ringche"), 1);
    gfx::Matrix start = gfx::IdentityMatrix();
    start.pos = {1, 0, 4};
    track.AddStartPosition(1, start);
  }
  ~PodProgress() override {
    for (auto& pod : pods) {
      gfx::Clump::Destroy(pod->clump);
      pod->clump = nullptr;
    }
    pods.clear();
    gTrack = nullptr;
    gTEntityManager = nullptr;
    ClearPathNetwork();
  }

  // A box trigger across the road, deep along it.
  void Trigger(const char* name, gfx::V3d position, gfx::V3d size) {
    auto* trigger = static_cast<TEntityTrigger*>(manager.CreateEntity(kEntityTrigger, name, "", "", 4));
    ASSERT_NE(trigger, nullptr);
    gfx::Matrix m = gfx::IdentityMatrix();
    m.pos = position;
    ASSERT_EQ(trigger->InitTrigger(kTriggerBox, size, &m), 1);
  }
  // Checkpoint 1 up the first straight, checkpoint 2 down the back straight; the markers found.
  void TwoCheckpoints() {
    Trigger("check_1", {0, 0, 45}, {20, 10, 4});
    Trigger("check_2", {-40, 0, 55}, {20, 10, 4});
    track.FindCheckpoints();
    track.FindZones();
  }

  RecordingPod* Pod(const char* name, uint16_t flags) {
    pods.push_back(std::make_unique<RecordingPod>(name, flags));
    RecordingPod* pod = pods.back().get();
    pod->manager = &manager;
    pod->clump = gfx::Clump::Create();
    pod->clump->SetFrame(gfx::Frame::Create());
    return pod;
  }
  // Puts the pod at the point heading that way (its nose along its -up axis, its top along at),
  // as its physics would, and records the move.
  static void Place(TEntityPod* pod, gfx::V3d at, gfx::V3d heading) {
    gfx::Matrix m = gfx::IdentityMatrix();
    m.up = -heading;
    m.at = {0, 1, 0};
    m.right = gfx::Cross(m.up, m.at);
    m.pos = at;
    gfx::UpdateMatrixFlags(m);
    FrameSetWorldMatrix(pod->clump->GetFrame(), &m);
    pod->UpdatePosition();
  }
  // Drives the pod from the point along the ring's points in steps of 2 units, one frame a step,
  // for the given number of ring points.
  static void Drive(TEntityPod* pod, size_t fromPoint, size_t points) {
    const std::vector<gfx::V3d> ring = RingPoints();
    for (size_t i = fromPoint; i < fromPoint + points; ++i) {
      const gfx::V3d a = ring[i % ring.size()], b = ring[(i + 1) % ring.size()];
      const gfx::V3d heading = gfx::Normalize(b - a);
      for (int step = 1; step <= 5; ++step) {
        Place(pod, a + heading * (2.0f * static_cast<float>(step)), heading);
        UpdatePodIa(pod);
      }
    }
  }

  testsupport::FakeClock clock{100000};
  testsupport::TempDir dir;
  testsupport::ScopedCurrentDir cd{dir.Path()};
  TEntityManager manager;
  TTrack track;
  std::vector<std::unique_ptr<RecordingPod>> pods;
};

TEST_F(PodProgress, TheTrackNumbersTheProgressFromTheStartNode) {
  TwoCheckpoints();
  ASSERT_NE(track.startNode, nullptr);
  EXPECT_EQ(track.startNode->identifier, 1);
  int32_t expected = 0;
  for (auto* n = gPathNodes.head; n; n = n->next, expected += 10) EXPECT_EQ(n->value->progress, expected);
  EXPECT_EQ(track.lapLength, 280);
  EXPECT_EQ(track.checkpoints.count, 2);
  EXPECT_TRUE(track.HasPathNetwork());
}

TEST_F(PodProgress, APodIsPlacedAtTheNodeItPassedLastWithItsPlanAhead) {
  TwoCheckpoints();
  RecordingPod* pod = Pod("Pod1", kEntityPlayer1);
  Place(pod, {1, 0, 28}, {0, 0, 1});  // nearest node 4 (z = 30), not yet past it
  UpdatePodIa(pod);
  ASSERT_NE(pod->nearestPathNode, nullptr);
  EXPECT_EQ(pod->nearestPathNode->identifier, 3);
  std::vector<int32_t> plan;
  for (auto* n = pod->pathList.head; n; n = n->next) plan.push_back(n->value->identifier);
  EXPECT_EQ(plan, (std::vector<int32_t>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
  // A unit off the line, on the side of the path's right axis (+x), heading along it.
  EXPECT_NEAR(pod->pathDistance, 1, 1e-4f);
  EXPECT_EQ(pod->pathSide, 2);
  EXPECT_NEAR(pod->pathAngle, 0, 1e-3f);

  // Further along, the pod moves on along its plan.
  Place(pod, {-2, 0, 51}, {1, 0, 1});
  UpdatePodIa(pod);
  EXPECT_EQ(pod->nearestPathNode->identifier, 6);
  EXPECT_EQ(pod->pathList.head->value->identifier, 6);
  EXPECT_EQ(pod->pathList.count, 12);
  EXPECT_EQ(pod->pathSide, 1) << "the other side of the line";
  EXPECT_NEAR(std::fabs(pod->pathAngle), 45, 1e-3f);
}

TEST_F(PodProgress, APodFarFromItsPathIsLookedForOverTheWholeNetwork) {
  RecordingPod* pod = Pod("Pod1", kEntityComputer);
  Place(pod, {1, 0, 21}, {0, 0, 1});
  UpdatePodIa(pod);
  ASSERT_EQ(pod->nearestPathNode->identifier, 3);
  // Thrown across to the back straight: beyond 50 units of its line.
  Place(pod, {-39, 0, 61}, {0, 0, -1});
  pod->pathDistance = 60;
  UpdatePodIa(pod);
  EXPECT_EQ(pod->nearestPathNode->identifier, 18) << "node 19 (z = 60) is not passed yet";
  // A computer pod facing backwards on its path is placed again by the local search: it has
  // passed node 17 (z = 80) going down the straight.
  Place(pod, {-39, 0, 79}, {0, 0, 1});
  pod->pathDistance = 1;
  pod->pathAngle = 170;
  UpdatePodIa(pod);
  EXPECT_EQ(pod->nearestPathNode->identifier, 17);
  // Facing the right way, a computer pod keeps its node, though it stands before it now.
  Place(pod, {-39, 0, 85}, {0, 0, -1});
  pod->pathAngle = 10;
  UpdatePodIa(pod);
  EXPECT_EQ(pod->nearestPathNode->identifier, 17);
  RecordingPod* player = Pod("Player", kEntityPlayer1);
  Place(player, {-39, 0, 85}, {0, 0, -1});
  UpdatePodIa(player);
  EXPECT_EQ(player->nearestPathNode->identifier, 16);
}

TEST_F(PodProgress, AtABranchThePlanTakesTheSuccessorTheRandomNumberGives) {
  TPathNode* first = FindPathNode(1);
  TPathNode* other1 = CreatePathNode(100, {10, 0, 10}, {0, 1, 0}, 0, nullptr);
  TPathNode* other2 = CreatePathNode(101, {-10, 0, 10}, {0, 1, 0}, 0, nullptr);
  LinkPathNodes(first, other1);
  LinkPathNodes(first, other2);
  RecordingPod* pod = Pod("Pod1", 0);
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    gfx::RandomSeed(seed);
    const uint32_t pick = (gfx::Random() % 256) % 3;
    gfx::RandomSeed(seed);
    pod->pathList.Clear();
    pod->nearestPathNode = first;
    UpdatePodPlan(pod);
    ASSERT_GE(pod->pathList.count, 2);
    const int32_t chosen = pod->pathList.head->next->value->identifier;
    EXPECT_EQ(chosen, (std::vector<int32_t>{2, 100, 101})[pick]) << seed;
    EXPECT_EQ(pod->pathList.count, chosen == 2 ? 12 : 2) << "the branches lead nowhere";
  }
}

// Round the checkpoints: message 1 with each number, message 2 at the start area after the
// last one, finished with the race's last lap.
TEST_F(PodProgress, APodRacingRoundTheCheckpointsCountsThemAndItsLaps) {
  TwoCheckpoints();
  track.lapCount = 2;
  RecordingPod* pod = Pod("Pod1", kEntityPlayer1);
  pod->StartChronos();
  Drive(pod, 0, 29);  // once round and on past the start node
  const std::vector<Message> lap = {{kMsgCheckpoint, 1}, {kMsgCheckpoint, 2}, {kMsgLap, 0}};
  EXPECT_EQ(pod->messages, lap);
  EXPECT_EQ(pod->laps, 1);
  EXPECT_EQ(pod->finished, 0);
  EXPECT_EQ(pod->nextCheckpoint, 1);
  Drive(pod, 1, 28);
  EXPECT_EQ(pod->messages.size(), 6u);
  EXPECT_EQ(pod->laps, 2);
  EXPECT_EQ(pod->finished, 1);
}

TEST_F(PodProgress, TheStartAreaWithoutEveryCheckpointCountsNoLap) {
  TwoCheckpoints();
  RecordingPod* pod = Pod("Pod1", kEntityPlayer1);
  Drive(pod, 0, 8);  // through checkpoint 1 only
  ASSERT_EQ(pod->nextCheckpoint, 2);
  // Thrown back into the start area, far from where it was.
  Place(pod, {0, 0, 2}, {0, 0, 1});
  pod->pathDistance = 60;
  UpdatePodIa(pod);
  EXPECT_EQ(pod->nextCheckpoint, 1);
  EXPECT_EQ(pod->laps, 0);
  EXPECT_EQ(pod->messages, (std::vector<Message>{{kMsgCheckpoint, 1}}));
}

// A player who drives back into checkpoint 1 after passing checkpoint 2 has to pass every
// checkpoint again; a computer pod keeps its count.
TEST_F(PodProgress, DrivingBackThroughCheckpoint1RestartsAPlayersCount) {
  TwoCheckpoints();
  for (uint16_t flags : {uint16_t{kEntityPlayer1}, uint16_t{kEntityNetwork}, uint16_t{kEntityComputer}}) {
    RecordingPod* pod = Pod("Pod", flags);
    Drive(pod, 0, 20);
    ASSERT_EQ(pod->nextCheckpoint, 3) << flags;
    Place(pod, {0, 0, 45}, {0, 0, -1});
    UpdatePodIa(pod);
    EXPECT_EQ(pod->nextCheckpoint, flags == kEntityComputer ? 3 : 1) << flags;
  }
}

TEST_F(PodProgress, AnEndOfTrackZoneFinishesThePodUnderTheComputer) {
  TwoCheckpoints();
  Trigger("end_track_1", {-40, 0, 30}, {20, 10, 4});
  track.FindZones();
  RecordingPod* pod = Pod("Pod1", kEntityPlayer1);
  pod->StartChronos();
  Drive(pod, 0, 19);
  EXPECT_EQ(pod->finished, 0);
  Drive(pod, 19, 2);
  EXPECT_EQ(pod->finished, 1);
  EXPECT_EQ(pod->flags & kEntityComputer, kEntityComputer);
  EXPECT_EQ(pod->laps, 1) << "a pod without a lap gets one, once";
  EXPECT_EQ(pod->messages.back(), (Message{kMsgLap, 0}));
}

TEST_F(PodProgress, WithoutCheckpointsNoLapIsEverCounted) {
  track.FindCheckpoints();
  RecordingPod* pod = Pod("Pod1", kEntityPlayer1);
  Drive(pod, 0, 60);
  EXPECT_TRUE(pod->messages.empty());
  EXPECT_EQ(pod->laps, 0);
}

}  // namespace
