/*
 * Flies rockets in the race fixture and checks their launch, hit and choice of target, then the
 * missile pools a track makes. The flight tests place pods, launch a rocket from one and step
 * Frames, reading the outcome from both the entity and its physical body. A target is chosen in
 * the updates after the launch, not by Launch itself, so the aiming tests run two frames before
 * they look. Cases of one test share a manager, so each loop takes its pods out of play before the
 * next.
 */
#include <gtest/gtest.h>

#include "MissileFixture.h"
#include "core/GameState.h"
#include "core/NameHash.h"
#include "netgame/TNetworkManager.h"
#include "support/NetworkOn.h"
#include "race/TEntityBonus.h"
#include "race/TTrack.h"

namespace {

using Missiles = race_test::MissileRaceTest;

TEST_F(Missiles, ARocketFromAPodFliesIntoThePodAheadAndEnds) {
  testsupport::NetworkOn network;
  TEntityPod* shooter = PodAt("Player1", {0, 0, 0});
  TEntityPod* target = PodAt("Player2", {0.5f, -20, 0});
  // With a factor of 1 the rocket's 15 points come off whole: 100 - 15 = 85.
  target->missileDamageFactor = 1;
  TEntityMissile* rocket = Rocket("MISSILE9_0");
  TPhyMissile* body = rocket->GetPhyMissile();
  rocket->damage = 15;
  ASSERT_EQ(rocket->Launch(shooter, nullptr), 1);
  EXPECT_EQ(body->owner, shooter);
  EXPECT_NE(gLaunchedMissiles.Find(NameHash64("MISSILE9_0")), nullptr);
  EXPECT_FLOAT_EQ(body->missileParams.TempsDeVieMaximum, 4000) << "the pool's record keeps its own values";

  // Taken after the launch, so that the first event written from here on is the end of the flight.
  const uint8_t events = TNetworkManager::outgoingNext;
  Frames(20, 0.01f);
  gfx::V3d flown;
  body->GetPosition(&flown);
  EXPECT_LT(flown.y, -3) << "it flies along the pod's nose";
  Frames(80, 0.01f);
  EXPECT_EQ(body->state, kMissileIdle) << "the hit ends the flight";
  EXPECT_FLOAT_EQ(target->life, 85) << "the shot's damage";
  EXPECT_EQ(target->lastHitSide, kSideRight) << "it passed on the target's right";
  EXPECT_EQ(target->lastAttacker, nullptr) << "the shooter is set for the shot, then cleared";
  EXPECT_EQ(rocket->lastEntityHit, target);
  EXPECT_FLOAT_EQ(shooter->life, 100);
  EXPECT_EQ(gLaunchedMissiles.Find(NameHash64("MISSILE9_0")), nullptr);
  const TGameEvent& ended = TNetworkManager::outgoing[events];
  EXPECT_EQ(ended.kind, kGameEventMissileEnded);
  // The pod's number sits in the low four bits and the damage above them: 2 + 240 = 242.
  EXPECT_EQ(ended.values[2], 2 + 15 * 16) << "Player2's number and the damage";
}

TEST_F(Missiles, ALockingRocketAimsAtThePodNearestAheadAlongThePath) {
  struct Case {
    const char* what;
    int firstNode, secondNode;  // index into the path, -1 behind the start
    const char* expected;
  };
  const Case cases[] = {
      {"the nearer of two pods ahead", 3, 2, "B"},
      {"two pods on one node: the first listed", 2, 2, "A"},
      {"a pod behind is not seen going forward", -1, -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The path runs along -y: behind at 10, then 0, -10, -20 and -30, each node linked to the one
    // before.
    TPathNode* behind = Node({0, 10, 0});
    TPathNode* path[4];
    path[0] = Node({0, 0, 0}, behind);
    for (int i = 1; i < 4; ++i) path[i] = Node({0, -10.0f * i, 0}, path[i - 1]);
    auto nodeAt = [&](int i) { return i < 0 ? behind : path[i]; };

    const std::string suffix = std::to_string(manager_.missiles.count);
    TEntityPod* shooter = PodAt(("S" + suffix).c_str(), {0, 0, 0});
    TEntityPod* a = PodAt("A", {0, -50, 0});
    TEntityPod* b = PodAt("B", {0, -60, 0});
    // The nodes decide, not the positions. In the first case A stands nearer, at 50 units against
    // 60, yet B is chosen because its node 2 comes before A's node 3.
    a->nearestPathNode = nodeAt(c.firstNode);
    b->nearestPathNode = nodeAt(c.secondNode);
    TEntityMissile* rocket = Rocket(("MISSILE9_" + suffix).c_str());
    TPhyMissile* body = rocket->GetPhyMissile();
    rocket->Launch(shooter, nullptr);
    // The direction takes two updates: the first only moves the state on and leaves the target
    // null, the second picks both the direction and the target.
    EXPECT_EQ(rocket->directionState, kMissileJustLaunched);
    Frames(1, 0.01f);
    EXPECT_EQ(rocket->directionState, kMissileDirectionToDecide);
    EXPECT_EQ(body->target, nullptr);
    Frames(1, 0.01f);
    EXPECT_EQ(rocket->directionState, kMissileForward);
    EXPECT_EQ(body->target, c.expected ? manager_.GetPod(c.expected) : nullptr);

    // Out of the next case: this rocket, the path and the two pods.
    manager_.DeleteEntity(rocket->name.c_str());
    // The list holds bare pointers, so the nodes are deleted before it is cleared. A and B leave
    // the pod map so that the next case's pair can take the same names.
    for (auto* n = gPathNodes.head; n; n = n->next) delete n->value;
    gPathNodes.Clear();
    for (const char* name : {"A", "B"}) manager_.pods.Remove(NameHash64(name));
  }
}

TEST_F(Missiles, OffThePathARocketAimsAtAPodWithinAHundredUnits) {
  struct Case {
    float distance;
    bool aimed;
  };
  TEntityPod* shooter = PodAt("Player1", {0, 0, 0});
  // The limit itself is out of range: 99 is aimed at, 100 is not. The nearer pod comes first and
  // must be marked dead, or it would still be a target in the second case.
  for (const Case c : {Case{99, true}, Case{100, false}}) {
    SCOPED_TRACE(c.distance);
    const std::string suffix = std::to_string(manager_.missiles.count);
    TEntityPod* far = PodAt(("F" + suffix).c_str(), {c.distance, 0, 0});
    TEntityMissile* rocket = Rocket(("MISSILE9_" + suffix).c_str());
    rocket->Launch(shooter, nullptr);
    // Two frames for the two steps of the direction, each a millisecond long so that the rocket
    // hardly leaves its start.
    Frames(2, 0.001f);
    EXPECT_EQ(rocket->GetPhyMissile()->target, c.aimed ? far : nullptr);
    far->dead = 1;  // out of the next case
  }
}

TEST_F(Missiles, TheTrackPoolsTheMissilesOfItsBonusesItsModeAndTheScriptsRequests) {
  auto* mines = static_cast<TEntityBonus*>(manager_.CreateEntity(kEntityBonus, "mines", nullptr, nullptr, 4));
  mines->type = 7;
  auto* noTurn = static_cast<TEntityBonus*>(manager_.CreateEntity(kEntityBonus, "noturn", nullptr, nullptr, 4));
  noTurn->type = 4;
  TRequestedMissileType rocket{"Rocket", 10};
  gRequestedMissileTypes.Append(rocket);
  const int8_t savedState = gGameState;
  // The state is a global that the pools depend on, so it is changed just for this call and put
  // back.
  gGameState = 3;
  track_.CreateMissilePools();
  gGameState = savedState;

  struct Pool {
    const char* missileClass;
    int32_t count;
    const char* first;
  };
  // A missile's name is its pool's number and its index in the pool, so the ten requested rockets
  // run from MISSILE9_0 to MISSILE9_9.
  for (const Pool& p : {Pool{"MineMissile", 20, "MISSILE0_0"}, Pool{"NoTurnMissile", 4, "MISSILE2_0"},
                        Pool{"MissileCata", 10, "MISSILE8_0"}, Pool{"Rocket", 10, "MISSILE9_0"}}) {
    SCOPED_TRACE(p.missileClass);
    auto* pool = track_.missilePools.Find(NameHash64(p.missileClass));
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->value->count, p.count);
    ASSERT_NE(pool->value->head->value, nullptr);
    EXPECT_EQ(pool->value->head->value->name, p.first);
    EXPECT_EQ(pool->value->head->value->kind, kEntityMissile);
  }
  EXPECT_EQ(track_.missilePools.count, 4);
  EXPECT_EQ(track_.missilePools.Find(NameHash64("StealMissile")), nullptr) << "no steal bonus on the track";
  EXPECT_NE(manager_.GetBonus("noturn_Effect"), nullptr) << "the malus carrier of the no-turn bonus";
  // Making the pools uses up the requests.
  EXPECT_EQ(gRequestedMissileTypes.count, 0);
  EXPECT_NE(manager_.GetMissile("MISSILE9_9")->phyObject, nullptr) << "the requested class has its files";
  EXPECT_EQ(manager_.GetMissile("MISSILE2_0")->phyObject, nullptr) << "a class without files has no body";
}

}  // namespace
