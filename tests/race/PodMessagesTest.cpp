/*
 * Drives a pod through notify, its single entry for settings, damage, shots, ranks, laps and
 * kills, and checks the fields and statistics each message changes. Pods from the fixture start
 * with 100 life and 100 energy, and the worked numbers below count from there. Damage may pass
 * through a factor, then the running defence module, before it reaches life and the side hit. Time
 * comes from the fake clock, so lap and rank times are exact.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "PodEntityFixture.h"
#include "sound/TSoundManager.h"

namespace {

using race_test::PodEntityTest;
using testsupport::LogCapture;

using PodMessages = PodEntityTest;

// The settings messages: what each adds or sets, with the factors' reset by 0 and floor at 0.
TEST_F(PodMessages, SettingsAddOrSetTheirValues) {
  TEntityPod* pod = Pod("Pod1");
  pod->leftDamage = pod->rightDamage = 7;
  // The message adds to the maximum: the fixture's 100 and 50 more make 150.
  EXPECT_EQ(pod->notify(kMsgSetMaxLife, 50, 0), 1);
  EXPECT_FLOAT_EQ(pod->maxLife, 150);
  EXPECT_FLOAT_EQ(pod->leftDamage + pod->rightDamage, 0) << "a new maximum repairs both sides";
  pod->notify(kMsgAddMaxEnergy, 20, 0);
  EXPECT_FLOAT_EQ(pod->maxEnergy, 120);

  // Factors are sent in thousandths and add up: 500 and 250 give 0.75. Another -1000 would give
  // -0.25, which is held at 0.
  pod->notify(kMsgCollisionDamage, 500, 0);
  pod->notify(kMsgCollisionDamage, 250, 0);
  EXPECT_FLOAT_EQ(pod->collisionDamageFactor, 0.75f);
  pod->notify(kMsgCollisionDamage, -1000, 0);
  EXPECT_FLOAT_EQ(pod->collisionDamageFactor, 0) << "never below 0";
  pod->notify(kMsgDamageFactor, 400, 0);
  // For a factor, 0 is a command and not an amount to add; adding it would have left 0.4.
  pod->notify(kMsgDamageFactor, 0, 0);
  EXPECT_FLOAT_EQ(pod->missileDamageFactor, 0) << "0 resets";

  pod->notify(kMsgEnergyRegeneration, 3, 0);
  pod->notify(kMsgEnergyRegeneration, 2, 0);
  pod->notify(kMsgLifeRegeneration, 4, 0);
  // Times are sent in milliseconds and kept in seconds. The timing messages count from 1 and the
  // array from 0, so kMsgTiming2 fills timing[1].
  pod->notify(kMsgModuleChangeTime, 1500, 0);
  pod->notify(kMsgTiming2, 250, 0);
  EXPECT_FLOAT_EQ(pod->energyRegeneration, 5);
  EXPECT_FLOAT_EQ(pod->lifeRegeneration, 4);
  EXPECT_FLOAT_EQ(pod->moduleChangeTime, 1.5f);
  EXPECT_FLOAT_EQ(pod->timing[1], 0.25f);

  // Pairs each message with the field it must set. The value is a percentage, so 35 is stored as
  // 0.35, and a message wired to the wrong field fails on its own row.
  const std::pair<int32_t, float TEntityPod::*> ratios[] = {
      {kMsgLifeDamageLimit, &TEntityPod::lifeDamageLimitRatio},
      {kMsgLifeDamageVibration, &TEntityPod::lifeDamageVibrationRatio},
      {kMsgLifeDamageSmoke, &TEntityPod::lifeDamageSmokeRatio},
      {kMsgNoMoreLife, &TEntityPod::noMoreLifeRatio},
      {kMsgNoMoreEnergy, &TEntityPod::noMoreEnergyRatio}};
  for (const auto& [id, field] : ratios) {
    EXPECT_EQ(pod->notify(id, 35, 0), 1);
    EXPECT_FLOAT_EQ(pod->*field, 0.35f) << id;
  }
}

TEST_F(PodMessages, LifeAndEnergyStayWithinTheirBounds) {
  TEntityPod* pod = Pod("Pod1");
  pod->notify(kMsgSetEnergy, 250, 0);
  EXPECT_FLOAT_EQ(pod->energy, 100) << "set above the maximum";
  // A change is bounded as well as a set: 100 - 130 stops at 0. In the set messages -1 stands for
  // the maximum and is not an amount.
  pod->notify(kMsgEnergy, -130, 0);
  EXPECT_FLOAT_EQ(pod->energy, 0);
  pod->notify(kMsgSetEnergy, -1, 0);
  EXPECT_FLOAT_EQ(pod->energy, 100);
  pod->notify(kMsgSetLife, 30, 0);
  pod->notify(kMsgSetLife, -1, 0);
  EXPECT_FLOAT_EQ(pod->life, 100) << "-1 fills the life";
  pod->notify(kMsgSetLife, 400, 0);
  EXPECT_FLOAT_EQ(pod->life, 100);
  EXPECT_EQ(pod->dead, 0);
  pod->notify(kMsgSetLife, 0, 0);
  EXPECT_EQ(pod->dead, 1) << "no life left";
}

// Damage takes life and raises the damage of the side hit; a dead or finished pod takes none.
TEST_F(PodMessages, DamageGoesToTheSideHit) {
  TEntityPod* pod = Pod("Pod1");
  // Side 1 is the left and 2 the right, while 0 splits the damage evenly. The 4 points give 2 to
  // each side: left 10 + 2 = 12, right 6 + 2 = 8, and life loses the full 20.
  pod->notify(kMsgLife, -10, 1);
  pod->notify(kMsgLife, -6, 2);
  pod->notify(kMsgLife, -4, 0);
  EXPECT_FLOAT_EQ(pod->life, 80);
  EXPECT_FLOAT_EQ(pod->leftDamage, 12);
  EXPECT_FLOAT_EQ(pod->rightDamage, 8);
  pod->notify(kMsgLife, -5, 3);
  EXPECT_FLOAT_EQ(pod->leftDamage + pod->rightDamage, 20) << "no such side";
  pod->notify(kMsgLife, 50, 0);
  EXPECT_FLOAT_EQ(pod->life, 100) << "repair stops at the maximum";

  pod->finished = 1;
  pod->notify(kMsgLife, -10, 0);
  pod->notify(kMsgMissileDamage, -10, 0);
  EXPECT_FLOAT_EQ(pod->life, 100);
}

// The running defence module turns part of the damage into energy, and its shield takes the
// rest whole while it has points.
TEST_F(PodMessages, TheDefenceModuleTakesTheDamage) {
  TEntityPod* pod = Pod("Pod1");
  TPodModule* defence = Defence(pod);
  pod->notify(kMsgSetEnergy, 10, 0);
  defence->damageToEnergy = 1;
  defence->damageToEnergyRatio = 0.25f;
  // A quarter of 100 goes to energy, 10 + 25 = 35, and the other 75 come off the life, leaving 25.
  pod->notify(kMsgLife, -100, 0);
  EXPECT_FLOAT_EQ(pod->energy, 35);
  EXPECT_FLOAT_EQ(pod->life, 25);

  defence->damageToEnergy = 0;
  defence->currentShieldPoints = 15;
  pod->notify(kMsgDamageFactor, 500, 0);
  pod->notify(kMsgShot, 40, 1);  // 20 points of damage against 15 of shield
  EXPECT_EQ(defence->currentShieldPoints, 0);
  EXPECT_FLOAT_EQ(pod->life, 25) << "the shield took all of it";
  // The shield was used up by the last shot, so the same 20 points now reach the life: 25 - 20 =
  // 5.
  pod->notify(kMsgShot, 40, 1);
  EXPECT_FLOAT_EQ(pod->life, 5) << "an empty shield takes nothing";

  defence->active = 0;
  // The shield gets points again, so that active = 0 is the one thing that can let the damage
  // through: 5 - 2 = 3.
  defence->currentShieldPoints = 50;
  pod->notify(kMsgLife, -2, 0);
  EXPECT_FLOAT_EQ(pod->life, 3) << "a module that does not run protects nothing";
}

// Impact sounds by strength; the damage follows in every case.
TEST_F(PodMessages, ImpactsSoundByStrengthAndDamage) {
  TSoundManager sound;
  gTSoundManager = &sound;
  TEntityPod* pod = Pod("Pod1");
  pod->notify(kMsgCollisionDamage, 100, 0);  // 0.1 life per unit
  // The rows sit on both sides of each limit: 0 is silent, 1 to 50 slides, 51 to 100 is a low
  // impact, and 101 a high one.
  const std::pair<int32_t, const char*> cases[] = {
      {0, nullptr}, {1, "Glisse"}, {50, "Glisse"}, {51, "ImpLOW"}, {100, "ImpLOW"}, {101, "ImpHIGH"}};
  for (const auto& [strength, expected] : cases) {
    LogCapture log;
    const float before = pod->life;
    pod->notify(kMsgImpact, strength, 2);
    for (const char* name : {"Glisse", "ImpLOW", "ImpHIGH"}) {
      // No sound is loaded here, so the log line asking for one tells which sound the impact tried
      // to play.
      const bool played = log.Contains(std::string("The sound '") + name + "' must be loaded");
      EXPECT_EQ(played, expected && std::string(expected) == name) << strength << " " << name;
    }
    // Damage is cut to a whole number before it is taken: strength 51 gives 5.1 and costs 5,
    // strength 1 gives 0.1 and costs nothing. The rows cost 30 in all, so the pod outlives the
    // loop.
    EXPECT_FLOAT_EQ(before - pod->life, static_cast<float>(static_cast<int32_t>(strength * 0.1f))) << strength;
  }
  // The manager is a local of this test, while the fixture destroys the pods after the body ends;
  // the global must not point at it by then.
  gTSoundManager = nullptr;
}

// A shot while the defence module runs counts as a shield hit; the attacker's attack module takes
// energy from the pod it hits.
TEST_F(PodMessages, ShotsCountShieldHitsAndTakeTheAttackersEnergy) {
  TEntityPod* pod = Pod("Pod1");
  TEntityPod* attacker = Pod("Pod2");
  attacker->modules[kModuleAttack] = new TPodModule("attack", attacker);
  attacker->modules[kModuleAttack]->shotEnergy = 30;
  // kMsgLastAttacker takes the attacker from lastEntityHit, so that field must be set before the
  // message is sent.
  pod->lastEntityHit = attacker;
  pod->notify(kMsgLastAttacker, 0, 0);
  EXPECT_EQ(pod->lastAttacker, attacker);

  // This shot comes before the defence starts and so is no shield hit, yet it costs energy: 100 -
  // 30 = 70. The two shots after it bring the energy to 10.
  pod->notify(kMsgShot, 10, 0);
  EXPECT_EQ(pod->stats.shieldHits, 0u);
  EXPECT_FLOAT_EQ(pod->energy, 70);
  pod->notify(kMsgModuleStarted, kModuleDefence, 0);
  pod->notify(kMsgShot, 10, 0);
  pod->notify(kMsgShot, 10, 0);
  EXPECT_EQ(pod->stats.shieldHitCounter, 2);
  EXPECT_EQ(pod->stats.shieldHits, 2u);
  // Stopping and starting again clears the counter of the current action, while the total for the
  // race stays at 2.
  pod->notify(kMsgModuleStopped, kModuleDefence, 0);
  pod->notify(kMsgModuleStarted, kModuleDefence, 0);
  EXPECT_EQ(pod->stats.shieldHitCounter, 0) << "a new action counts from 0";
  EXPECT_EQ(pod->stats.shieldHits, 2u);
  EXPECT_FLOAT_EQ(pod->energy, 10);
}

TEST_F(PodMessages, RanksOutOfRangeAreRefused) {
  TEntityPod* pod = Pod("Pod1");
  // The rank is narrowed to a signed byte before it is checked, so 200 is logged as -56. The upper
  // limit of 8 matches the fixture's podCount.
  for (int32_t rank : {0, 9, 200, -3}) {
    LogCapture log;
    EXPECT_EQ(pod->notify(kMsgRank, rank, 0), 0) << rank;
    EXPECT_TRUE(log.Contains("ERROR in TEntityPod::notify(): The rank '" + std::to_string(int8_t(rank)) +
                             "' is out of range [1, 8] !"));
  }
  EXPECT_EQ(manager_.current, nullptr) << "CURRENT put back on the refused path too";
}

// A rank change adds the time on the old rank; a gain opens an overtaking series, a loss does not.
TEST_F(PodMessages, RankChangesCountTheTimeOnTheOldRank) {
  TEntityPod* pod = Pod("Pod1");
  pod->StartChronos();
  clock_.Advance(3000);
  // The new rank is written to the pod first and the message carries the old one. Here 3 is the
  // old rank, so its 3000 ms go to index 2, and moving from 3 to 4 is a loss.
  pod->rank = 4;
  EXPECT_EQ(pod->notify(kMsgRank, 3, 0), 1);
  EXPECT_EQ(pod->stats.timeOnRank[2], 3000u);
  EXPECT_EQ(pod->stats.overtakingMark, -1) << "places lost";
  clock_.Advance(500);
  pod->rank = 2;
  // The time counts from the last change, so rank 4 gets 500 ms and not 3500. Going from 4 to 2 is
  // a gain, and the mark keeps the rank it began from.
  pod->notify(kMsgRank, 4, 0);
  EXPECT_EQ(pod->stats.timeOnRank[3], 500u);
  EXPECT_EQ(pod->stats.overtakingMark, 4);
  pod->rank = 1;
  pod->notify(kMsgRank, 2, 0);
  EXPECT_EQ(pod->stats.overtakingMark, 4) << "the open series keeps its start";
}

TEST_F(PodMessages, LapsTakeTheirTimeFromTheLapClock) {
  TEntityPod* pod = Pod("Pod1");
  pod->StartChronos();
  clock_.Advance(61500);
  LogCapture log;
  // The lap message carries no time; the pod reads its lap clock and restarts it. The second lap
  // therefore measures 70000 and not 131500, and being slower it leaves the best at 61500.
  pod->notify(kMsgLap, 0, 0);
  clock_.Advance(70000);
  pod->notify(kMsgLap, 0, 0);
  EXPECT_EQ(pod->laps, 2);
  EXPECT_EQ(pod->stats.lastLapTime, 70000u);
  EXPECT_EQ(pod->stats.bestLapTime, 61500u);
  EXPECT_EQ(pod->stats.bestLapSet, 1);
  EXPECT_EQ(pod->stats.lastLapSet, 1);
  EXPECT_EQ(track_.highestLap, 2u);
  EXPECT_TRUE(log.Contains("Pod1 New Lap"));
  EXPECT_EQ(pod->lapClock.Elapsed(), 0);
}

TEST_F(PodMessages, KillsOpenASeriesOnlyWhenNoneIsOpen) {
  TEntityPod* pod = Pod("Pod1");
  pod->notify(kMsgKill, 0, 0);
  // The second kill raises the count but must leave the mark of the open series at 0.
  pod->notify(kMsgKill, 0, 0);
  EXPECT_EQ(pod->stats.kills, 2u);
  EXPECT_EQ(pod->stats.killMark, 0);
}

// Damage whose product with its factor lies beyond the integers takes all the life there is
// instead of converting out of their range; a defence that turns damage into energy (by a ratio
// that scripts may set below 0) fills or empties the energy.
TEST_F(PodMessages, DamageBeyondTheIntegersTakesAllTheLife) {
  const struct {
    const char* what;
    int32_t factorMessage;
    int32_t message;
    int32_t value;
    float toEnergy;  // the defence's ratio, none when 0
    float energy;
  } kRows[] = {{"shot", kMsgDamageFactor, kMsgShot, INT32_MAX, 0, 100},
               {"impact", kMsgCollisionDamage, kMsgImpact, INT32_MAX, 0, 100},
               {"missile damage", kMsgDamageFactor, kMsgMissileDamage, INT32_MIN, 0, 100},
               {"damage half into energy", kMsgDamageFactor, kMsgLife, INT32_MIN, 0.5f, 100},
               {"damage into lost energy", kMsgDamageFactor, kMsgLife, INT32_MIN, -2, 0}};
  for (const auto& row : kRows) {
    // A new pod for each row keeps the damage of one from reaching the next, and its name tells
    // the rows apart.
    TEntityPod* pod = Pod(row.what);
    pod->notify(row.factorMessage, 2000, 0);  // two points of life a unit
    if (row.toEnergy != 0) {
      TPodModule* defence = Defence(pod);
      defence->damageToEnergy = 1;
      defence->SetDamageToEnergyRatio(row.toEnergy);
      // Energy starts halfway, so a rise to 100 and a fall to 0 can both be seen. Rows without a
      // defence keep the fixture's 100.
      pod->notify(kMsgSetEnergy, 50, 0);
    }
    pod->notify(row.message, row.value, 0);
    EXPECT_EQ(pod->dead, 1) << row.what;
    EXPECT_LE(pod->life, 0) << row.what;
    EXPECT_FLOAT_EQ(pod->energy, row.energy) << row.what;
  }

  TEntityPod* shielded = Pod("shielded");
  TPodModule* shield = Defence(shielded);
  shield->currentShieldPoints = 15;
  shielded->notify(kMsgDamageFactor, 2000, 0);
  // The doubled hit is far beyond 15 points, but a shield with points left absorbs the whole of it
  // and drops to 0, with no remainder passed on to the life.
  shielded->notify(kMsgShot, INT32_MAX, 0);
  EXPECT_EQ(shield->currentShieldPoints, 0);
  EXPECT_FLOAT_EQ(shielded->life, 100) << "the shield takes any hit whole";

  // A plain entity has its own hit message with the same kind of factor, so the out-of-range
  // product has to be covered there too.
  TEntity object(kEntityObject, "Crate", nullptr, "", 0);
  object.notify(kMsgSetMaxLife, 100, 0);
  object.notify(kMsgDamageFactor, 2000, 0);
  object.notify(kMsgHit, INT32_MAX, 0);
  EXPECT_LE(object.life, 0) << "a hit on an object";
}

}  // namespace
