#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <array>
#include <memory>
#include <vector>

#include "ai/AiDriving.h"
#include "ai/AiRoute.h"
#include "ai/TPathNode.h"
#include "render/CosTable.h"
#include "render/FrameHelpers.h"
#include "core/FrameTime.h"
#include "phys/Math.h"
#include "physics/TPhyTrack.h"
#include "race/PodEntityFixture.h"
#include "race/TRaceLink.h"

namespace {

// A computer pod hovering over a flat road (z up) beside a straight path network that runs
// along -y, the way the pod's nose points.
class PodDriving : public race_test::PodEntityTest {
 protected:
  PodDriving() {
    InstallRaceLink();
    InitCosTable();
    gTPhyWorld->SetGravity(0, 0, -10);
    gFrameTime = kDt;
    phyfixtures::ColPart road;
    road.name = "road";
    road.hoverFlag = 1;
    road.kind = -1;
    road.surface = phys::SerializeCompactSurface(phyfixtures::FloorSurface(800, 0));
    dir_.Write("road.COL", phyfixtures::ColFile({road}));
    TPhyTrackParams p;
    p.Masse = 1;
    p.FlagDImmobilite = 1;
    std::strncpy(p.name, "road", sizeof p.name - 1);
    track = std::make_unique<TPhyTrack>(p, "road.COL", gTPhyWorld, nullptr);
    for (size_t i = 0; i < nodes.size(); ++i) {
      TPathNode& n = nodes[i];
      n.identifier = static_cast<int32_t>(i);
      n.position[0] = kPathX;
      n.position[1] = -10.0f * static_cast<float>(i);
      n.offset[2] = 1;
      n.value = 100;
      if (i > 0) {
        n.predecessors.Append(&nodes[i - 1]);
        nodes[i - 1].successors.Append(&n);
      }
    }
  }
  ~PodDriving() override {
    // The pods and their bodies go before the road.
    for (auto* n = manager_.pods.head; n; n = n->next) n->value = nullptr;
    manager_.pods.Clear();
    pods_.clear();
    track.reset();
  }

  // A computer pod whose body floats on four rays, placed at x, y, 2.5.
  TEntityPod* ComputerPod(float x, float y) {
    TEntityPod* pod = Pod("Ia1", kEntityComputer);
    dir_.Write("Ia1.COL", phyfixtures::ColFile({phyfixtures::ColPart::Box("Ia1", {-2, -3, -1}, {2, 3, 1}, 0,
                                                                          kPodPartKind)}));
    TPhyPodParams records[kPodShapeRecords];
    for (TPhyPodParams& r : records) r = Record();
    gfx::Matrix at = gfx::IdentityMatrix();
    at.pos = {x, y, 2.5f};
    auto* body = new TPhyPod("Ia1.COL", records, at, gTPhyWorld, pod);
    body->EnableCollisions(1);
    body->EnableSimulation(1);
    pod->phyObject = body;
    return pod;
  }

  // Four stiff rays 4 long under the pod, a top speed of 100 km/h and some grip.
  static TPhyPodParams Record() {
    TPhyPodParams r;
    std::strncpy(r.object.name, "Ia1", sizeof r.object.name - 1);
    r.ray.LongueurRayons = 4;
    r.ray.EcartementRayons = 1;
    r.ray.RayDirectionZ = -1;
    r.ray.FlagDirOS = 1;
    r.ray.FlagPosOS = 1;
    r.ray.FacteurAmortissement = 0.1f;
    r.ray.FacteurRaideur = 0.05f;
    r.ray.MaxForceAdhesive = 1e6f;
    r.ray.MaxForceRepulsive = 1e6f;
    r.object.Masse = 1;
    r.JumpMasse = 1;
    r.RessortRaideur = 50;
    r.RessortAmmortissement = 5;
    r.CoeffDeGrip = 0.5f;
    r.CoeffDeDerapage = 0.5f;
    r.VitesseDeDerapage = 1000;
    r.coefAccel = 0.002f;
    r.coefDecel = 0.004f;
    r.working.VitesseMax = 100;
    r.working.AerofreinCoef = 20;
    return r;
  }

  // The pod's placement on the straight path: the node it last passed and the twelve from there.
  void Place(TEntityPod* pod) {
    const gfx::V3d p = PodPosition(pod);
    const int last = static_cast<int>(nodes.size()) - 12;
    const int i = std::clamp(static_cast<int>(-p.y / 10), 0, last);
    pod->nearestPathNode = &nodes[i];
    pod->pathList.Clear();
    for (int k = i; k < i + 12; ++k) pod->pathList.Append(&nodes[k]);
  }

  void Frames(TEntityPod* pod, int count) {
    for (int i = 0; i < count; ++i) {
      Place(pod);
      UpdatePodDriving(pod);
      gTPhyWorld->AdvanceTime(kDt);
      gTPhyWorld->Simulate();
      clock_.Advance(static_cast<int32_t>(kDt * 1000));
    }
  }

  static constexpr float kDt = 1.0f / 50;
  static constexpr float kPathX = 4;
  std::unique_ptr<TPhyTrack> track;
  std::array<TPathNode, 40> nodes;
};

TEST_F(PodDriving, AComputerPodSteersTowardItsPathAndRacesAlongIt) {
  TEntityPod* pod = ComputerPod(0, 0);
  Frames(pod, 10);
  EXPECT_GT(pod->pathDistance, kPathX) << "it starts beside the line, above the road";
  EXPECT_EQ(pod->pathSide, 1) << "on the right of the path, seen along it";
  EXPECT_EQ(pod->driving.groundNode, &nodes[0]);
  // Its pose followers turn the nose (-y) toward the line at +x, a few degrees per frame.
  TPhyPod* body = pod->GetPhyPod();
  ASSERT_NE(body->motionHull, nullptr);
  EXPECT_EQ(body->motionHull->active, 1);
  const phys::Vec3 nose = phys::Rotate(body->motionHull->targetOrientation, {0, -1, 0});
  EXPECT_GT(nose.x, 0.05f);
  EXPECT_LT(nose.y, -0.9f);
  // Full thrust for the first seconds of the race: it races down the path.
  Frames(pod, 190);
  const gfx::V3d p = PodPosition(pod);
  EXPECT_LT(p.y, -40);
  EXPECT_GT(p.x, kPathX - 1) << "it went over to its line";
  EXPECT_LT(p.x, kPathX + 4) << "and keeps to it";
  EXPECT_LT(std::fabs(pod->pathAngle), 20) << "heading along it";
  EXPECT_GT(body->speed, 50);
  EXPECT_EQ(pod->nearestPathNode, &nodes[static_cast<int>(-p.y / 10)]);
}

TEST_F(PodDriving, WithoutAPlanThePodIsNotSteeredAndSaysWhy) {
  TEntityPod* pod = ComputerPod(0, 0);
  testsupport::LogCapture log;
  UpdatePodDriving(pod);
  EXPECT_TRUE(log.Contains("Pas de nextchemin pour Ia1"));
  pod->nearestPathNode = &nodes[0];
  pod->pathList.Append(&nodes[0]);
  pod->pathList.Append(&nodes[1]);
  UpdatePodDriving(pod);
  EXPECT_TRUE(log.Contains("Pas de nextchemin GetNext() GetNext() pour Ia1")) << "two entries measure, not steer";
  EXPECT_GT(pod->pathDistance, kPathX);
}

// The throttle against the wanted speed: the path node's speed, 500 in the first six seconds of
// the race chronometer, scaled by the catch-up percentages. The brake command shows in the brake
// inputs (its coefficient is 255 here: input = command value).
TEST_F(PodDriving, TheThrottleFollowsTheWantedSpeed) {
  TEntityPod* pod = ComputerPod(0, 0);
  TPhyPod* body = pod->GetPhyPod();
  body->working.AerofreinCoef = 255;
  Place(pod);
  struct Case {
    const char* what;
    int32_t raceMs;
    float speed;
    int8_t catchUp;
    int32_t airborne;
    bool thrust;
    float brake;
  } cases[] = {
      {"slower than the node's 100", 7000, 50, 0, 0, true, 0},
      {"20 over only lets go", 7000, 120, 0, 0, false, 0},
      {"exactly 30 over only lets go", 7000, 130, 0, 0, false, 0},
      {"31 over brakes by 31", 7000, 131, 0, 0, false, 31},
      {"the brake stops at 60", 7000, 200, 0, 0, false, 60},
      {"the first 6 s aim at 500", 5000, 200, 0, 0, true, 0},
      {"ahead of Player1 it waits: 100 x (1 - 50 %)", 7000, 100, 1, 0, false, 50},
      {"behind Player1 it hurries: 100 x (1 + 20 %)", 7000, 115, -1, 0, true, 0},
      {"in the air always full thrust", 7000, 200, 0, 1, true, 0},
  };
  pod->driving.catchUpAhead = 50;
  pod->driving.catchUpBehind = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pod->raceClock.Start();
    clock_.Advance(c.raceMs);
    body->speed = c.speed;
    body->airborne = c.airborne;
    pod->driving.catchUpMode = c.catchUp;
    IaDrive(pod);
    EXPECT_EQ(body->GetValue(kPodAccelerate) > 0, c.thrust);
    EXPECT_NEAR(body->GetValue(kPodBrakeLeft), c.brake, 0.01f);
  }
  // Through or crashed, it only brakes.
  pod->finished = 1;
  body->speed = 50;
  IaDrive(pod);
  EXPECT_EQ(body->GetValue(kPodAccelerate), 0);
  EXPECT_NEAR(body->GetValue(kPodBrakeLeft), 150, 0.01f);
}

// A pod crawling while it wants speed is held by what it pushes against: held up for less than
// three seconds (a gate shut in its way) it keeps pushing; held longer it lets go of the thrust
// for a second, so that its steering can turn it away, then pushes again. Sliding along a wall
// that it faces, at some 15 km/h, it is held as much as standing.
TEST_F(PodDriving, APodHeldUpForSecondsLetsGoOfTheThrustForASecond) {
  TEntityPod* pod = ComputerPod(0, 0);
  TPhyPod* body = pod->GetPhyPod();
  Place(pod);
  pod->raceClock.Start();
  clock_.Advance(7000);  // past the start's boost: the node's 100 is wanted
  gFrameTime = 0.25f;  // quarters add up exactly
  const auto thrustFor = [&](float speed, int frames, int32_t airborne = 0) {
    int pushing = 0;
    for (int i = 0; i < frames; ++i) {
      body->speed = speed;
      body->airborne = airborne;
      IaDrive(pod);
      pushing += body->GetValue(kPodAccelerate) > 0;
    }
    return pushing;
  };
  EXPECT_EQ(thrustFor(2, 11), 11) << "2.75 s held up";
  EXPECT_EQ(thrustFor(25, 1), 1) << "moving again";
  EXPECT_EQ(thrustFor(2, 11), 11) << "the count starts again";
  EXPECT_EQ(thrustFor(2, 1), 0) << "3 s: it lets go";
  EXPECT_EQ(thrustFor(60, 3), 0) << "for a second, whatever its speed";
  EXPECT_EQ(thrustFor(2, 1), 1);
  EXPECT_EQ(thrustFor(25, 1), 1);
  // Sliding along a wall it moves on, so that its next let-go comes away from the first: a second
  // let-go where the first came is a pod held for good, which crashes.
  gfx::Matrix along;
  body->GetMatrix(&along);
  along.pos.y -= 20;
  body->SetMatrix(along);
  EXPECT_EQ(thrustFor(15, 11), 11) << "sliding along a wall";
  EXPECT_EQ(thrustFor(15, 1), 0) << "3 s: it lets go";
  EXPECT_EQ(thrustFor(60, 3), 0);
  EXPECT_EQ(thrustFor(2, 20, 1), 20) << "in the air it is not held";
  EXPECT_EQ(thrustFor(2, 11), 11);
  pod->crashStage = kCrashRespawned;
  thrustFor(0, 1);
  pod->crashStage = kCrashRacing;
  EXPECT_EQ(thrustFor(2, 11), 11) << "a crash starts the count again";
}

// A route to a target: refused close ahead and without ground under the way; followed past its
// waypoints until the target entity is gone, then back to the path on the side it left.
TEST_F(PodDriving, ARouteIsRefusedCloseAheadAndEndsWhenItsTargetIsGone) {
  TEntityPod* pod = ComputerPod(0, 0);
  Place(pod);
  gfx::Frame* target = gfx::Frame::Create();
  FrameSetPosition(target, {kPathX, -35, 0});  // nearest to plan entry 3
  EXPECT_EQ(IaPlanRoute(pod, target), 0);
  EXPECT_EQ(pod->driving.target, nullptr);
  testsupport::LogCapture log;
  FrameSetPosition(target, {kPathX + 40, -90, 0});  // entry 9, off the path, and no ground to cross
  EXPECT_EQ(IaPlanRoute(pod, target), 0);
  EXPECT_TRUE(log.Contains("Ia1: pas de chemin possible pour aller à la destination"));
  EXPECT_TRUE(pod->driving.waypoints.empty());

  // A route as planned: along the path, then to the target and beyond.
  TEntity* bonus = Pod("Bonus", 0);
  pod->driving.target = target;
  pod->driving.targetEntity = bonus;
  pod->driving.savedPathSide = 2;
  pod->driving.waypoints = {{{0, 0, 0}, {0, 0, 1}}, {{0, -10, 0}, {0, 0, 1}}, {{0, -20, 0}, {0, 0, 1}},
                            {{0, -30, 0}, {0, 0, 1}}};
  pod->driving.currentWaypoint = 0;
  IaUpdateRoute(pod);
  EXPECT_EQ(pod->driving.currentWaypoint, 0) << "not yet level with the next waypoint";
  pod->pathSide = 1;
  pod->pathDistance = 14;
  bonus->visible = 0;  // picked up
  IaUpdateRoute(pod);
  EXPECT_EQ(pod->driving.target, nullptr);
  EXPECT_EQ(pod->driving.targetEntity, nullptr);
  EXPECT_TRUE(pod->driving.waypoints.empty());
  EXPECT_EQ(pod->pathSide, 2);
  EXPECT_FLOAT_EQ(pod->pathOffset, 10) << "the distance from the path, at most 10, on side 2";
  EXPECT_FLOAT_EQ(pod->driving.randomOffset, 10);
  EXPECT_FLOAT_EQ(pod->pathSecond, 10);
  gfx::Frame::Destroy(target);
}

TEST(Waypoints, APointLevelWithOrBeyondTheFirstIsPast) {
  EXPECT_TRUE(IsPastWaypoint({0, 0, 0}, {0, 0, 0}, {0, 10, 0}));
  EXPECT_TRUE(IsPastWaypoint({5, 2, 0}, {0, 0, 0}, {0, 10, 0}));
  EXPECT_FALSE(IsPastWaypoint({5, -0.1f, 0}, {0, 0, 0}, {0, 10, 0}));
}

TEST(BrainTurn, OnePodThinksPerFrameAndTheTurnMovesOn) {
  gBrainTurn = {};
  std::vector<int> thinking;
  for (int frame = 0; frame < 5; ++frame) {
    for (int call = 1; call <= 4; ++call)
      if (NextBrainTurn(4)) thinking.push_back(call);
  }
  EXPECT_EQ(thinking, (std::vector<int>{1, 2, 3, 4, 1}));
}

}  // namespace
