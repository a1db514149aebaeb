/*
 * Applies the messages a pod receives: notify picks a branch by id, which either changes a field
 * or hands over to a helper. Damage runs through notify more than once: Impact and Shot turn a
 * strength into a negative life message, ChangeLife lets an active defence module absorb some or
 * all of it, and SetLife sends the death message once life is used up. Die then settles
 * statistics, network news and ranks, and credits lastAttacker, so the attacker message has to
 * come before the damage. The return value is 0 for a deleted pod or a bad rank.
 */
#include <algorithm>
#include <cstdio>
#include <mutex>

#include "core/DebugLog.h"
#include "core/GameState.h"
#include "core/SaturatedCast.h"
#include "frontend/TInterfaceGame.h"
#include "netgame/NetPlayers.h"
#include "netgame/NetRaceState.h"
#include "netgame/TNetSessionHandler.h"
#include "netgame/TNetworkManager.h"
#include "physics/TPhyPod.h"
#include "physics/TPhyTrack.h"
#include "race/PodScriptCalls.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "race/TTrack.h"
#include "script/ScriptFncChance.h"
#include "script/ScriptFncSound.h"
#include "sound/TSoundManager.h"

namespace {

// Messages 7 and 8: 0 resets the factor, any other value adds thousandths; never below 0.
float ChangedDamageFactor(float factor, int32_t value) {
  if (value == 0) return 0;
  // A factor of 1.0 with value -250 becomes 0.75; with -1500 it stops at 0, since a negative
  // factor would turn damage into healing.
  return std::max(factor + static_cast<float>(value) * 0.001f, 0.0f);
}

float Ratio(int32_t percent) { return static_cast<float>(percent) * 0.01f; }

// The impact sound of a collision of that strength, or null below 1.
const char* ImpactSound(int32_t strength) {
  // The upper bounds are inclusive: 50 still gives "Glisse", 51 gives "ImpLOW" and 101 "ImpHIGH".
  if (strength <= 0) return nullptr;
  if (strength <= 50) return "Glisse";
  if (strength <= 100) return "ImpLOW";
  return "ImpHIGH";
}

}  // namespace

int32_t TEntityPod::notify(int32_t id, int32_t value, int32_t extra) {
  if (deleted) return 0;
  // A pod of another station gets its life and energy from there.
  if ((id == kMsgLife || id == kMsgEnergy) && remote && TNetworkManager::isInitialized()) return 1;
  TRaceCurrentScope scope(this);
  switch (id) {
    case kMsgCheckpoint:
      return 1;
    case kMsgLap:
      CompleteLap();
      return 1;
    case kMsgSetMaxLife:
      // The value is added to the maximum, not put in its place. Life itself stays as it is; a
      // kMsgSetLife of -1 fills it up to the new maximum.
      maxLife += static_cast<float>(value);
      leftDamage = rightDamage = 0;
      return 1;
    case kMsgAddMaxEnergy:
      maxEnergy += static_cast<float>(value);
      return 1;
    case kMsgLife:
      ChangeLife(value, extra);
      return 1;
    case kMsgEnergy:
      SetEnergy(energy + static_cast<float>(value));
      return 1;
    case kMsgCollisionDamage:
      collisionDamageFactor = ChangedDamageFactor(collisionDamageFactor, value);
      return 1;
    case kMsgDamageFactor:
      missileDamageFactor = ChangedDamageFactor(missileDamageFactor, value);
      return 1;
    case kMsgEnergyRegeneration:
      energyRegeneration += static_cast<float>(value);
      return 1;
    case kMsgLifeRegeneration:
      lifeRegeneration += static_cast<float>(value);
      return 1;
    case kMsgDeath:
      Die();
      return 1;
    case kMsgCrash:
      // With no matrix given, the respawn place is later taken from the path instead of a trigger
      // box.
      return NotifyCrash(nullptr);
    case kMsgImpact:
      Impact(value, extra);
      return 1;
    case kMsgShot:
      Shot(value, extra);
      return 1;
    case kMsgModuleChangeTime:
      moduleChangeTime += static_cast<float>(value) * 0.001f;
      return 1;
    case kMsgTiming1:
    case kMsgTiming2:
    case kMsgTiming3:
      // The three timing ids must stay consecutive and in this order, because their distance from
      // the first is the array index.
      timing[id - kMsgTiming1] += static_cast<float>(value) * 0.001f;
      return 1;
    case kMsgModuleStarted:
      // A counter of -1 means that no defence module is running, and Shot counts hits only from 0
      // up. A repeated start message keeps the hits counted so far.
      if (value == kModuleDefence && stats.shieldHitCounter == -1) stats.shieldHitCounter = 0;
      return 1;
    case kMsgModuleStopped:
      if (value == kModuleDefence && stats.shieldHitCounter >= 0) stats.shieldHitCounter = -1;
      return 1;
    case kMsgNegativeBonus:
      ++stats.negativeBonusesUsed;
      return 1;
    case kMsgRank:
      // The value is the rank the pod had before; the rank field must already hold the new one, as
      // ChangeRank compares the two.
      return ChangeRank(static_cast<int8_t>(value));
    case kMsgLifeDamageLimit:
      lifeDamageLimitRatio = Ratio(value);
      return 1;
    case kMsgLifeDamageVibration:
      lifeDamageVibrationRatio = Ratio(value);
      return 1;
    case kMsgScriptNotify:
      ScriptNotify(*this, 3);
      return 1;
    case kMsgLastAttacker:
      // The attacker comes as the other party of the message (the sender sets it): an address
      // does not fit the 32-bit value.
      lastAttacker = lastEntityHit;
      return 1;
    case kMsgKill:
      // The first kill of a series stores the total before it is counted: with 4 kills the mark is
      // 4 and the total becomes 5, so the series stands at 1. Later kills leave mark and clock
      // alone until UpdateKillSeries closes the series.
      if (stats.killMark < 0) {
        stats.killMark = static_cast<int32_t>(stats.kills);
        stats.killWindowClock.Start();
      }
      ++stats.kills;
      return 1;
    case kMsgLifeDamageSmoke:
      lifeDamageSmokeRatio = Ratio(value);
      return 1;
    case kMsgNoMoreLife:
      noMoreLifeRatio = Ratio(value);
      return 1;
    case kMsgNoMoreEnergy:
      noMoreEnergyRatio = Ratio(value);
      return 1;
    case kMsgSetLife:
      SetLife(value == -1 ? maxLife : static_cast<float>(value));
      return 1;
    case kMsgSetEnergy:
      SetEnergy(value == -1 ? maxEnergy : static_cast<float>(value));
      return 1;
    case kMsgMissileDamage:
      // The scaled value is added, so damage arrives negative: -40 with a factor of 0.5 takes 20
      // life. This path goes around ChangeLife, so neither the shield nor the left and right
      // damage is touched.
      if (maxLife > 0 && !dead && !finished)
        SetLife(life + static_cast<float>(SaturatedCast<int32_t>(static_cast<float>(value) * missileDamageFactor)));
      return 1;
    default:
      return TEntity::notify(id, value, 0);
  }
}

// Life is capped above but may end below 0. Death goes out as a message, and Die ignores a repeat.
// With a maxLife of 0 any call is fatal, which the kMsgMissileDamage branch avoids by testing
// maxLife first.
void TEntityPod::SetLife(float value) {
  life = std::min(value, maxLife);
  if (life <= 0) notify(kMsgDeath, 0, 0);
}

// The inner max keeps the upper bound from falling below the lower one, for which std::clamp is
// undefined; a negative maximum gives energy 0.
void TEntityPod::SetEnergy(float value) { energy = std::clamp(value, 0.0f, std::max(maxEnergy, 0.0f)); }

void TEntityPod::CompleteLap() {
  // The time has to be read before the clock restarts below, or the lap would count as almost
  // nothing.
  const uint32_t t = static_cast<uint32_t>(lapClock.Elapsed());
  stats.lastLapTime = t;
  if (t < stats.bestLapTime) stats.bestLapTime = t;
  stats.bestLapSet = stats.lastLapSet = 1;
  lapClock.Start();
  ++laps;
  // The test for a positive count comes before the cast, as a negative one would turn into a huge
  // unsigned number and become the highest lap.
  if (gTrack && laps > 0 && static_cast<uint32_t>(laps) > gTrack->highestLap) gTrack->highestLap = laps;
  if (gTrack) {
    gTrack->NotifyRaceEvent(0, {name.c_str(), static_cast<int32_t>(t / 1000)});
    if (gTrack->body) gTrack->body->SelectPartSet(laps);
  }
  DebugPrintf("%s New Lap", name.c_str());
}

void TEntityPod::ChangeLife(int32_t value, int32_t side) {
  if (dead || finished) return;
  TPodModule* defence = modules[kModuleDefence];
  if (value < 0 && defence && defence->active) {
    if (defence->damageToEnergy) {
      // A hit of -40 with a ratio of 0.25 gives 10 energy and leaves -30. This comes before the
      // shield, so the energy is gained even when the shield then takes the rest.
      const float ratio = defence->damageToEnergyRatio;
      notify(kMsgEnergy, SaturatedCast<int32_t>(-static_cast<float>(value) * ratio), side);
      value = SaturatedCast<int32_t>((1 - ratio) * static_cast<float>(value));
    }
    // After a hit of -30, a shield of 50 keeps 20 and a shield of 20 drops to 0; in both cases no
    // life is lost.
    if (defence->currentShieldPoints > 0) {
      // The shield takes the whole hit, even one larger than what is left of it.
      defence->currentShieldPoints = value < -defence->currentShieldPoints ? 0 : defence->currentShieldPoints + value;
      value = 0;
    }
  }
  SetLife(life + static_cast<float>(value));
  const float damage = static_cast<float>(value);
  // Damage is negative here, so subtracting it raises the side's figure, and healing lowers it.
  // Side 1 is left, 2 is right and 0 splits evenly: -30 adds 15 to each. Other sides change life
  // alone.
  if (side == 1) {
    leftDamage -= damage;
  } else if (side == 2) {
    rightDamage -= damage;
  } else if (side == 0) {
    leftDamage -= damage * 0.5f;
    rightDamage -= damage * 0.5f;
  }
}

void TEntityPod::Impact(int32_t strength, int32_t side) {
  // A harder contact within an impact is charged only what it adds, but it sounds as hard as it hit.
  const int32_t blow = GetPhyPod() ? GetPhyPod()->impacts.TakeBlow() : 0;
  // With a strength of 20 and a blow of 120 the sound is "ImpHIGH", while the life message below
  // charges only the 20. A strength of 0 or less stays silent whatever the blow was.
  const char* sound = ImpactSound(strength > 0 ? std::max(strength, blow) : strength);
  if (sound && gTSoundManager) gTSoundManager->Play3DSound(sound, nullptr, this, nullptr, 0, -1);
  notify(kMsgLife, SaturatedCast<int32_t>(-static_cast<float>(strength) * collisionDamageFactor), side);
  ScriptNotify(*this, 2);
}

void TEntityPod::Shot(int32_t strength, int32_t side) {
  if (stats.shieldHitCounter >= 0) {
    ++stats.shieldHitCounter;
    ++stats.shieldHits;
    if (gTInterfaceGame && gTInterfaceGame->pod == this)
      gTInterfaceGame->AddBonusNegIcon(gTInterfaceGame->bonusPointIcons[kBonusPointShieldHit],
                                       static_cast<uint8_t>(stats.shieldHits));
  }
  // The strength is positive and life messages take a signed change, hence the minus. This call
  // can run all of Die before it returns, so dead is tested only afterwards.
  notify(kMsgLife, SaturatedCast<int32_t>(-static_cast<float>(strength) * missileDamageFactor), side);
  TEntityPod* attacker = AsPod(lastAttacker);
  if (!dead && attacker) {
    // What the attacker's attack module does to the pods it hits.
    if (const TPodModule* attack = attacker->modules[kModuleAttack]) {
      // A positive shotEnergy drains the victim's energy, and SetEnergy stops the loss at 0.
      notify(kMsgEnergy, -attack->shotEnergy, 0);
      if (attack->speedLoss != 0 && phyObject) phyObject->Slow(attack->speedLoss);
      if (attack->freezeTime != 0 && GetPhyPod()) GetPhyPod()->StartFreezing(attack->freezeTime);
    }
    TRaceCurrentScope attackerScope(attacker);
    attacker->RandomRemark(gCommentatorProbs.goodShoot, "player_good_shoot_grp");
  }
  RandomRemark(gCommentatorProbs.shooted, "player_is_shooted_grp");
  ScriptNotify(*this, 0);
}

int32_t TEntityPod::ChangeRank(int8_t oldRank) {
  if (oldRank < 1 || oldRank > 8) {
    DebugPrintf("ERROR in TEntityPod::notify(): The rank '%d' is out of range [1, %d] !", oldRank,
                gTrack ? gTrack->podCount : 0);
    return 0;
  }
  // The time since the last change belongs to the rank just left: leaving rank 3 adds it to index
  // 2. The clock then restarts for the new rank.
  stats.timeOnRank[oldRank - 1] += static_cast<uint32_t>(stats.rankClock.Elapsed());
  stats.rankClock.Start();
  if (oldRank < rank) Remark(gCommentatorProbs.playerLosesPosition, "J_Depas");
  if (oldRank > rank) {
    Remark(gCommentatorProbs.playerWinsPosition, "J_Doubl");
    // Only the first overtaking sets the mark, so a climb from 5 to 4 to 3 keeps 5 and
    // UpdateOvertakingSeries sees a gain of 2. Rank 1 is the best, so a smaller number is a gain.
    if (stats.overtakingMark <= 0) {
      stats.overtakingMark = oldRank;
      stats.overtakingWindowClock.Start();
    }
  }
  return 1;
}

namespace {

// The others see the local player out of the race, unless it has finished it; a flag it held
// falls to the ground.
void NetDeath() {
  if (!gNetRaceCompleted) {
    if (gNetLocalPlayer >= 1 && gNetLocalPlayer <= kNetMaxPlayers) {
      // The lock covers just the table write and is released before the event is queued. Player
      // numbers start at 1, table entries at 0.
      std::lock_guard lock(gNetTablesLock);
      gNetPlayers[gNetLocalPlayer - 1].out = 1;
    }
    TGameEvent event;
    event.kind = kGameEventDead;
    event.values[0] = gNetLocalPlayer;
    TNetworkManager::addEvent(event);
  }
  if (gNetHasFlag && gNetSessionHandler) {
    // The flag is given up even if the race was already completed. Clearing it here keeps a later
    // call from announcing the drop again.
    gNetHasFlag = 0;
    gNetFlagHolder = 0;
    if (!gNetFlagStopwatch.stopped) gNetFlagStopwatch.Stop();
    gNetSessionHandler->link->BroadcastUserMessage("]", 2);
  }
}

// The station of the player whose pod's name says it counts one more frag.
void SendFrag(const char* attacker) {
  int player = 0;
  // A name such as "POD_NET3" yields player 3; sscanf returns 1 only when a number follows the
  // prefix, so pods with other names send nothing.
  if (!gNetSessionHandler || std::sscanf(attacker, "POD_NET%d", &player) != 1) return;
  if (player < 1 || player > kNetMaxPlayers) return;
  const uint32_t station = gNetSessionHandler->getPlayerStation(player);
  // The message is one byte and its terminator, which the length of 2 includes. The cast is needed
  // because braces reject a constant that does not fit a signed char.
  const char frag[2] = {static_cast<char>(0xB2), 0};
  gNetSessionHandler->link->SendUserMessage(station, frag, 2);
}

}  // namespace

void TEntityPod::Die() {
  if (dead) return;
  DebugPrintf("GROSSE MORT !, %s ", name.c_str());
  if (TNetworkManager::isInitialized() && (flags & kEntityPlayer1)) NetDeath();
  // Set before the ranks, the attacker and the scripts are dealt with: RedistributeRanks must find
  // this pod among the dead, and a death message sent meanwhile must end at the test above.
  dead = 1;
  if (TNetworkManager::isInitialized()) {
    gGameState = 15;
  } else if (flags & kEntityPlayer1) {
    RedistributeRanks();
  }
  if (!StoppeSon("PodEngine", name.c_str()))
    DebugPrintf("ERROR in TEntityPod::notify(): Cannot stop the engine sound of the entity '%s' !", name.c_str());
  if (TEntityPod* attacker = AsPod(lastAttacker)) {
    attacker->notify(kMsgKill, 0, 0);
    if (TNetworkManager::isInitialized()) SendFrag(attacker->name.c_str());
    attacker->Remark(gCommentatorProbs.podEnemyKilled, "E_Explo");
  }
  nearestPathNode = nullptr;
  pathSide = 0;
  pathList.Clear();
  // In flag and fox games the race goes on for the dead, their statistics too.
  if (!TNetworkManager::isInitialized() || (gNetGameType != 3 && gNetGameType != 4)) PauseStatChronos();
  StopModule();
  // UpdateStatAtEnd returns before this step for a dead pod, so its last stretch of life has to be
  // recorded here.
  UpdateMaxChrono();
  ResetStatMarks();
  RandomRemark(gCommentatorProbs.playerExplosed, "player_explodes_grp");
  if (gTrack) gTrack->NotifyRaceEvent(1, {name.c_str(), 0});
  ScriptNotify(*this, 4);
}

void TEntityPod::RedistributeRanks() {
  if (!gTEntityManager) return;
  // Placed by their rank, the living first, then the dead.
  TEntityPod* living[10] = {};
  TEntityPod* deadPods[10] = {};
  for (auto* node = gTEntityManager->pods.head; node; node = node->next) {
    TEntityPod* pod = AsPod(node->value);
    // The rank is the table index, so ranks of 10 and above are left out. Ranks must be distinct,
    // as a second pod with the same rank and state would replace the first in its slot.
    if (pod && pod->rank < 10) (pod->dead ? deadPods : living)[pod->rank] = pod;
  }
  // Numbering runs on from the living to the dead and closes gaps: if the second of three dies,
  // the third becomes 2 and the dead pod 3.
  uint8_t next = 1;
  for (TEntityPod** table : {living, deadPods})
    for (int r = 0; r < 10; ++r)
      if (table[r]) table[r]->rank = next++;
}
