#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "PodEntityFixture.h"
#include "ai/TPathNode.h"
#include "core/GameState.h"
#include "netgame/TNetworkManager.h"
#include "phys/Body.h"
#include "phys/Math.h"
#include "support/NetworkOn.h"
#include "sound/TSoundManager.h"

namespace {

using race_test::PodEntityTest;
using testsupport::LogCapture;

using PodCrash = PodEntityTest;
using PodUpdate = PodEntityTest;
using PodDeath = PodEntityTest;

gfx::V3d PodPosition(TPhyPod* pod) {
  gfx::Matrix m;
  pod->GetMatrix(&m);
  return m.pos;
}

// A crash waits 1.5 s on the crash clock, keeps the pod crashed for 1 s with its damage shown at
// 80 % of its life, then respawns it where the crash said, its damage back.
TEST_F(PodCrash, StagesFollowTheCrashClock) {
  TEntityPod* pod = Pod("Pod1");
  TPhyPod* phy = Physics(pod);
  pod->leftDamage = 5;
  pod->rightDamage = 9;
  gfx::Matrix place = gfx::IdentityMatrix();
  place.pos = {40, 0, 3};

  clock_.Advance(1500);
  pod->NotifyCrash(&place);
  EXPECT_EQ(pod->crashStage, kCrashRacing) << "not yet 1.5 s since the pod was made";
  clock_.Advance(1);
  LogCapture log;
  EXPECT_EQ(pod->NotifyCrash(&place), 1);
  EXPECT_EQ(pod->crashStage, kCrashCrashed);
  EXPECT_FLOAT_EQ(pod->leftDamage, 80);
  EXPECT_FLOAT_EQ(pod->rightDamage, 80);
  place.pos = {0, 0, 0};  // the pod kept its own copy
  clock_.Advance(999);
  pod->notify(kMsgCrash, 0, 0);
  pod->Update();
  EXPECT_EQ(pod->crashStage, kCrashCrashed) << "a second crash 1 s later changes nothing";

  clock_.Advance(2);
  pod->Update();
  EXPECT_EQ(pod->crashStage, kCrashRespawned);
  EXPECT_TRUE(log.Contains("GROS CRASH !, Pod1 redemarre sur la box trigger"));
  EXPECT_FLOAT_EQ(pod->leftDamage, 5);
  EXPECT_FLOAT_EQ(pod->rightDamage, 9);
  EXPECT_EQ(pod->respawned, 1);
  EXPECT_FLOAT_EQ(PodPosition(phy).x, 40);
  EXPECT_FLOAT_EQ(PodPosition(phy).z, 3);

  pod->Update();
  EXPECT_EQ(pod->crashStage, kCrashRacing) << "no respawn effect to wait for";
  clock_.Advance(1500);
  pod->notify(kMsgCrash, 0, 0);
  EXPECT_EQ(pod->crashStage, kCrashRacing) << "1.5 s from the respawn";
}

// Without a place the pod respawns on the path: at its node plus the offset, looking along it,
// its up axis turned toward the node before it as high above that node, so that it lies along the
// path; and at rest, however the wreck moved.
TEST_F(PodCrash, WithoutAPlaceThePodRespawnsOnThePath) {
  TEntityPod* pod = Pod("Pod1");
  TPhyPod* phy = Physics(pod);
  TPathNode before, node;
  before.position[0] = 10;
  before.position[2] = 50;
  node.position[0] = 10;
  node.offset[1] = 2;
  node.predecessors.Append(&before);
  pod->respawnNode = &node;
  pod->nearestPathNode = &node;
  pod->pathList.Append(&node);

  clock_.Advance(2000);
  LogCapture log;
  pod->notify(kMsgCrash, 0, 0);
  for (phys::Body* body : phy->parts) {
    body->SetLinearVelocity({30, 5, -20});
    body->SetAngularVelocity({0, 8, 2});
  }
  clock_.Advance(1001);
  pod->Update();
  EXPECT_TRUE(log.Contains("GROS CRASH !, Pod1 redemarre sur la spline"));
  for (phys::Body* body : phy->parts) {
    EXPECT_EQ(phys::Length(body->LinearVelocity()), 0) << "at rest";
    EXPECT_EQ(phys::Length(body->AngularVelocity()), 0) << "not turning";
  }
  gfx::Matrix m;
  phy->GetMatrix(&m);
  EXPECT_NEAR(m.pos.x, 10, 1e-4);
  EXPECT_NEAR(m.pos.y, 2, 1e-4);
  EXPECT_NEAR(m.at.y, 1, 2e-3) << "looking along the offset";
  EXPECT_NEAR(m.up.z, 1, 2e-3) << "up toward the node before";
  EXPECT_NEAR(m.up.y, 0, 1e-4) << "level with the path, not reared up toward the bare node";
  EXPECT_EQ(pod->nearestPathNode, nullptr);
  EXPECT_EQ(pod->pathList.count, 0);
}

TEST_F(PodUpdate, WrongWayCountsOnlyOnTheGround) {
  TEntityPod* pod = Pod("Pod1");
  TPhyPod* phy = Physics(pod);
  pod->pathAngle = -120;
  phy->airborne = 1;
  for (int i = 0; i < 30; ++i) {
    clock_.Advance(100);
    pod->Update();
  }
  EXPECT_EQ(pod->wrongWay, 0) << "3 s backwards in the air";
  phy->airborne = 0;
  clock_.Advance(2000);
  pod->Update();
  EXPECT_EQ(pod->wrongWay, 0);
  clock_.Advance(1);
  pod->Update();
  EXPECT_EQ(pod->wrongWay, 1);
  pod->pathAngle = 80;
  pod->Update();
  EXPECT_EQ(pod->wrongWay, 0);
}

// Low life raises both sides' damage to its smoke level, starts the smoke and the no-more-life
// state, and a repaired pod loses them again.
TEST_F(PodUpdate, LowLifeSmokes) {
  TEntityPod* pod = Pod("Pod1");
  pod->notify(kMsgLifeDamageSmoke, 50, 0);
  pod->notify(kMsgNoMoreLife, 20, 0);
  const std::pair<int32_t, float> levels[] = {{60, 0}, {45, 30}, {30, 50}, {20, 70}};
  for (const auto& [life, level] : levels) {
    pod->notify(kMsgSetLife, life, 0);
    pod->leftDamage = pod->rightDamage = 0;
    pod->Update();
    EXPECT_FLOAT_EQ(pod->leftDamage, level) << life;
    EXPECT_FLOAT_EQ(pod->rightDamage, level) << life;
    EXPECT_EQ(pod->smoke, life < 50 ? 1 : 0) << life;
  }
  EXPECT_EQ(pod->noMoreLife, 0) << "20 is not below 20";
  pod->notify(kMsgSetLife, 19, 0);
  pod->Update();
  EXPECT_EQ(pod->noMoreLife, 1);
  pod->notify(kMsgSetLife, -1, 0);
  pod->Update();
  EXPECT_EQ(pod->smoke, 0);
  EXPECT_EQ(pod->noMoreLife, 0);
}

// Below the limit ratio the pod pulls toward the side that took more damage, harder the lower its
// life; it starts vibrating below the vibration ratio.
TEST_F(PodUpdate, DamagePullsAndShakes) {
  TEntityPod* pod = Pod("Pod1");
  TPhyPod* phy = Physics(pod);
  pod->notify(kMsgLifeDamageLimit, 50, 0);
  pod->notify(kMsgLifeDamageVibration, 30, 0);
  pod->notify(kMsgSetLife, 40, 0);
  pod->leftDamage = 5;
  pod->rightDamage = 2;
  pod->Update();
  EXPECT_NEAR(phy->pullRight, 1 - std::exp(-1.0f), 1e-5) << "side 1, the more damaged";
  EXPECT_EQ(phy->pullLeft, 0);
  EXPECT_EQ(phy->vibration.active, 0);
  pod->rightDamage = 9;
  pod->notify(kMsgSetLife, 25, 0);
  pod->Update();
  EXPECT_NEAR(phy->pullLeft, 1 - std::exp(-2.5f), 1e-5);
  EXPECT_EQ(phy->vibration.active, 1);
  pod->notify(kMsgSetLife, -1, 0);
  pod->Update();
  EXPECT_EQ(phy->pullLeft, 0);
  EXPECT_EQ(phy->pullRight, 0);
}

// The commentator cheers a local player every 20 to 30 s of race.
TEST_F(PodUpdate, TheCommentatorCheersPlayers) {
  TSoundManager sound;
  gTSoundManager = &sound;
  TEntityPod* player = Pod("Player1", kEntityPlayer1);
  TEntityPod* other = Pod("Pod2");
  player->StartChronos();
  other->StartChronos();
  LogCapture log;
  int cheers = 0;
  for (int second = 0; second <= 60; ++second) {
    player->Update();
    other->Update();
    const auto lines = log.Lines();
    const int now = static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
      return l.find("'cheering_shout_grp'") != std::string::npos;
    }));
    if (now > cheers) {
      EXPECT_GE(second, 20) << "not before 20 s";
      cheers = now;
    }
    clock_.Advance(1000);
  }
  EXPECT_GE(cheers, 2);
  EXPECT_LE(cheers, 3);
  EXPECT_EQ(other->nextCheerTime, 0u) << "only players are cheered";
  gTSoundManager = nullptr;
}

TEST_F(PodUpdate, ChronometersSkipAPause) {
  TEntityPod* pod = Pod("Pod1");
  clock_.Advance(5000);
  EXPECT_EQ(pod->raceClock.Elapsed(), 0) << "waiting for the race start";
  pod->StartChronos();
  clock_.Advance(1000);
  pod->PauseChronos();
  clock_.Advance(60000);
  pod->ResumeChronos();
  clock_.Advance(500);
  for (const TGameStopwatch* c : {&pod->lapClock, &pod->raceClock, &pod->stats.rankClock, &pod->stats.lifeClock,
                              &pod->stats.moduleTimeClock})
    EXPECT_EQ(c->Elapsed(), 1500);
  EXPECT_EQ(pod->crashClock.Elapsed(), 66500) << "not a race chronometer";
}

TEST_F(PodUpdate, PropertiesFileSendsEachKey) {
  TEntityPod* pod = Pod("Pod1");
  pod->notify(kMsgCollisionDamage, 300, 0);
  pod->notify(kMsgDamageFactor, 300, 0);
  dir_.Write("props.ini",
             "MaxLife 50\nMaxEnergie 25\nTimeChgtModule 1500\nRegenerationNrj 3\nRegenerationVie 2\nCollDamage 0\n"
             "LifeDamageLimitRatio 30\nLifeDamageVibrationRatio 20\nLifeDamageSmokeRatio 40\nNoMoreLifeRatio 10\n"
             "NoMoreEnergieRatio 5\n");
  EXPECT_EQ(pod->LoadPodProperties("props.ini"), 1);
  EXPECT_FLOAT_EQ(pod->maxLife, 150);
  EXPECT_FLOAT_EQ(pod->maxEnergy, 125);
  EXPECT_FLOAT_EQ(pod->moduleChangeTime, 1.5f);
  EXPECT_FLOAT_EQ(pod->energyRegeneration, 3);
  EXPECT_FLOAT_EQ(pod->lifeRegeneration, 2);
  EXPECT_FLOAT_EQ(pod->collisionDamageFactor, 0) << "CollDamage 0 resets";
  EXPECT_FLOAT_EQ(pod->missileDamageFactor, 0) << "a missing key sends 0";
  EXPECT_FLOAT_EQ(pod->lifeDamageLimitRatio, 0.3f);
  EXPECT_FLOAT_EQ(pod->lifeDamageVibrationRatio, 0.2f);
  EXPECT_FLOAT_EQ(pod->lifeDamageSmokeRatio, 0.4f);
  EXPECT_FLOAT_EQ(pod->noMoreLifeRatio, 0.1f);
  EXPECT_FLOAT_EQ(pod->noMoreEnergyRatio, 0.05f);

  // Numbers that no integer holds are sent as 0 (not a number) or held at the end of the range.
  dir_.Write("odd.ini", "MaxLife nan\nMaxEnergie -1e30\n");
  EXPECT_EQ(pod->LoadPodProperties("odd.ini"), 1);
  EXPECT_FLOAT_EQ(pod->maxLife, 150);
  EXPECT_FLOAT_EQ(pod->maxEnergy, 125.0f - 2147483648.0f);

  LogCapture log;
  pod->notify(kMsgCollisionDamage, 300, 0);
  EXPECT_EQ(pod->LoadPodProperties("missing.ini"), 0);
  EXPECT_TRUE(log.Contains("ERROR in TEntityPod::LoadPodProperties(missing.ini): Cannot read the file !"));
  EXPECT_FLOAT_EQ(pod->collisionDamageFactor, 0.3f) << "nothing changed";
}

// The first player's death gives the living pods the first ranks in their order and the dead
// the rest; the killer counts the kill.
TEST_F(PodDeath, DeathRanksTheLivingFirst) {
  TEntityPod* player = Pod("Player1", kEntityPlayer1);
  TEntityPod* second = Pod("Pod2");
  TEntityPod* third = Pod("Pod3");
  TEntityPod* fourth = Pod("Pod4");
  player->rank = 1, second->rank = 2, third->rank = 3, fourth->rank = 4;
  second->dead = 1;
  player->StartChronos();
  player->nearestPathNode = reinterpret_cast<TPathNode*>(player);
  player->lastEntityHit = fourth;
  player->notify(kMsgLastAttacker, 0, 0);

  LogCapture log;
  const uint8_t slot = TNetworkManager::outgoingNext;
  player->notify(kMsgDeath, 0, 0);
  EXPECT_EQ(player->dead, 1);
  EXPECT_EQ(TNetworkManager::outgoingNext, slot) << "off the network nobody is told";
  EXPECT_EQ(third->rank, 1);
  EXPECT_EQ(fourth->rank, 2);
  EXPECT_EQ(player->rank, 3);
  EXPECT_EQ(second->rank, 4);
  EXPECT_EQ(fourth->stats.kills, 1u);
  EXPECT_EQ(player->nearestPathNode, nullptr);
  // The wreck is part of the race: its race and lap clocks run on; its statistics wait.
  EXPECT_EQ(player->raceClock.stopped, 0);
  EXPECT_EQ(player->lapClock.stopped, 0);
  EXPECT_EQ(player->stats.lifeClock.stopped, 1);
  EXPECT_EQ(player->stats.rankClock.stopped, 1);
  EXPECT_TRUE(log.Contains("GROSSE MORT !, Player1 "));
  EXPECT_TRUE(log.Contains("ERROR in TEntityPod::notify(): Cannot stop the engine sound of the entity 'Player1' !"));

  player->notify(kMsgDeath, 0, 0);
  EXPECT_EQ(fourth->stats.kills, 1u) << "a dead pod dies once";
  EXPECT_EQ(player->notify(kMsgMissileDamage, 100, 0), 1);
}

TEST_F(PodDeath, InANetworkGameTheOtherStationsHearOfItOnce) {
  testsupport::NetworkOn network;
  gNetLocalPlayer = 3;
  TEntityPod* player = Pod("Player1", kEntityPlayer1);
  player->notify(kMsgDeath, 0, 0);
  player->notify(kMsgDeath, 0, 0);
  ASSERT_EQ(TNetworkManager::outgoingNext, 1);
  EXPECT_EQ(TNetworkManager::outgoing[0].kind, kGameEventDead);
  EXPECT_EQ(TNetworkManager::outgoing[0].values[0], 3);
  gGameState = 1;
}

TEST_F(PodDeath, MissileDamageKills) {
  TEntityPod* pod = Pod("Pod1");
  pod->notify(kMsgDamageFactor, 500, 0);
  pod->notify(kMsgMissileDamage, -150, 0);
  EXPECT_FLOAT_EQ(pod->life, 25);
  pod->notify(kMsgMissileDamage, -51, 0);
  EXPECT_EQ(pod->dead, 1);
}

}  // namespace
