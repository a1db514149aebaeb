#include <algorithm>
#include <cmath>
#include <string>

#include "ai/TPathNode.h"
#include "core/DebugLog.h"
#include "render/FrameHelpers.h"
#include "render/TRenderEngine.h"
#include "gfx/Random.h"
#include "physics/TPhyPod.h"
#include "race/PodScriptCalls.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "script/ScriptFncChance.h"
#include "script/ScriptFncSFX.h"
#include "script/ScriptFncSound.h"
#include "sfx/TCamera.h"
#include "sfx/TSFX.h"
#include "sfx/TSFXManager.h"
#include "sound/TSoundManager.h"

namespace {

constexpr int32_t kCrashDelayMs = 1500;    // a new crash waits this long after the last stage change
constexpr int32_t kRespawnDelayMs = 1000;  // time spent crashed before the respawn
constexpr int32_t kWrongWayDelayMs = 2000;

// The smoke level of a life: the lower the life against the smoke ratio, the thicker; 0 none.
float SmokeLevel(float life, float ratio, float maxLife) {
  if (life < ratio * 0.4545454f * maxLife) return 0.7f * maxLife;
  if (life < ratio * 0.625f * maxLife) return 0.5f * maxLife;
  if (life < ratio * maxLife) return 0.3f * maxLife;
  return 0;
}

}  // namespace

void TEntityPod::Remark(float probability, const char* sample) const {
  if (IsPlayerPod(this) && IsProbable(probability)) PlayVantorComment(sample);
}

void TEntityPod::RandomRemark(float probability, const char* group) const {
  if (IsPlayerPod(this) && IsProbable(probability)) JoueVantorRandomComment(group, 1, 0);
}

TCamera* TEntityPod::FollowingCamera() const {
  TCamera* camera = gTRenderEngine ? gTRenderEngine->raceCamera : nullptr;
  return camera && camera->target == this ? camera : nullptr;
}

void TEntityPod::Update() {
  UpdateCrash();
  UpdateSmokeLevels();
  UpdateWrongWay();
  // A module's or a used bonus's script may delete the pod (making it again, say): it stops there.
  UpdateModules();
  if (deleted) return;
  UpdateUsedBonuses();
  if (deleted) return;
  UpdateDamageEffects();
  if (IsPlayerPod(this)) UpdateCheering();
}

int32_t TEntityPod::NotifyCrash(const gfx::Matrix* respawn) {
  TRaceCurrentScope scope(this);
  if (crashStage == kCrashRacing && crashClock.Elapsed() > kCrashDelayMs) {
    EnterCrash(respawn);
  } else if (crashStage == kCrashRespawning) {
    EnterRespawn(respawn);
  }
  return 1;
}

void TEntityPod::EnterCrash(const gfx::Matrix* respawn) {
  crashStage = kCrashCrashed;
  crashClock.Start();
  if (respawn) respawnMatrixCopy = *respawn;
  respawnMatrix = respawn ? &respawnMatrixCopy : nullptr;
  if (TCamera* camera = FollowingCamera()) camera->frozen = 1;
  savedLeftDamage = leftDamage;
  savedRightDamage = rightDamage;
  leftDamage = rightDamage = 0.8f * maxLife;
  startSFX((name + "spawn").c_str());
  Brake();
  StopModule();
}

void TEntityPod::EnterRespawn(const gfx::Matrix* respawn) {
  stopSFX((name + "spawn").c_str());
  startSFX((name + "spawn2").c_str());
  leftDamage = savedLeftDamage;
  rightDamage = savedRightDamage;
  crashStage = kCrashRespawned;
  crashClock.Start();
  if (TCamera* camera = FollowingCamera()) camera->frozen = 0;
  PlaceAtRespawn(respawn);
  StopModule();
  SyncFrameFromPhysics();
  nearestPathNode = nullptr;
  pathSide = 0;
  pathList.Clear();
  respawned = 1;
  if (TCamera* camera = FollowingCamera()) camera->SetTarget(this);
}

void TEntityPod::PlaceAtRespawn(const gfx::Matrix* respawn) {
  gfx::Matrix m;
  TPathNode* node = nullptr;
  // How far the place stands above its node: the pod's up axis aims as far above the node before,
  // so that the pod lies along the path, where aiming at the bare node would rear it up by the
  // slope of that height over the stretch and drop it onto its tail.
  gfx::V3d raise{};
  if (respawn) {
    DebugPrintf("GROS CRASH !, %s redemarre sur la box trigger", name.c_str());
    m = *respawn;
    node = FindNearestPathNode(m.pos);
  } else {
    DebugPrintf("GROS CRASH !, %s redemarre sur la spline", name.c_str());
    if (TPhyPod* pod = GetPhyPod()) pod->GetRespawnMatrix(&m);
    node = respawnNode ? respawnNode : FindNearestPathNode(m.pos);
    if (node) {
      raise = node->Offset();
      m.pos = node->Position() + raise;
      MatrixLookAt(&m, m.pos + raise);
    }
  }
  if (node && node->predecessors.head) MatrixPointUpAt(&m, node->predecessors.head->value->Position() + raise);
  if (!phyObject) return;
  phyObject->SetMatrix(m);
  // The pod starts again from rest. Nothing steers or brakes a wreck: it still slides and spins
  // as the blast, its last thrust or its last bounce sent it, and would carry the new pod off the
  // road, over the wall, before its driver has it back.
  if (TPhyPod* pod = GetPhyPod()) pod->Rest();
}

void TEntityPod::Brake() {
  TPhyPod* pod = GetPhyPod();
  if (!pod) return;
  gfx::V3d v;
  pod->GetVelocity(&v);
  pod->ApplyCommand(kCommandAirBrake, 250, pod->SpeedFactor(v.y));
}

void TEntityPod::UpdateCrash() {
  if (crashStage == kCrashRacing) return;
  Brake();
  if (crashStage == kCrashCrashed && crashClock.Elapsed() > kRespawnDelayMs) {
    crashStage = kCrashRespawning;
    NotifyCrash(respawnMatrix);
  } else if (crashStage == kCrashRespawned) {
    const TSFX* effect = gTSFXManager ? gTSFXManager->FindSFX((name + "spawn2").c_str()) : nullptr;
    if (!effect || !effect->active) crashStage = kCrashRacing;
  }
}

void TEntityPod::UpdateSmokeLevels() {
  const float level = SmokeLevel(life, lifeDamageSmokeRatio, maxLife);
  if (level == 0) return;
  leftDamage = std::max(leftDamage, level);
  rightDamage = std::max(rightDamage, level);
}

void TEntityPod::UpdateWrongWay() {
  if (std::fabs(pathAngle) > 90.0f) {
    // The time against the path counts only on the ground.
    const TPhyPod* pod = GetPhyPod();
    if (pod && pod->airborne) wrongWayClock.Start();
    if (wrongWayClock.Elapsed() > kWrongWayDelayMs) wrongWay = 1;
  } else {
    wrongWayClock.Start();
    wrongWay = 0;
  }
}

void TEntityPod::UpdateDamageEffects() {
  // Without a maximum the pod counts as unhurt.
  const float g = maxLife > 0 ? life / maxLife : 1.0f;
  if (TPhyPod* pod = GetPhyPod()) {
    if (g < lifeDamageLimitRatio) {
      pod->SetLifeDamageTurn(leftDamage >= rightDamage ? 1 : 2, 1.0f - std::exp(10.0f * (g - lifeDamageLimitRatio)));
    } else {
      pod->SetLifeDamageTurn(2, 0);
      pod->SetLifeDamageTurn(1, 0);
    }
    if (!pod->vibration.active && g < lifeDamageVibrationRatio) pod->StartLifeDamageVibration();
  }
  const float smokeThreshold = lifeDamageSmokeRatio * maxLife;
  if (!smoke && life < smokeThreshold) {
    smoke = 1;
    RandomRemark(gCommentatorProbs.smokeStarts, "player_smokes_grp");
    ScriptNotify(*this, 5);
  } else if (smoke && life >= smokeThreshold) {
    smoke = 0;
    ScriptNotify(*this, 6);
  }
  const float noMoreLifeThreshold = noMoreLifeRatio * maxLife;
  if (!noMoreLife && life < noMoreLifeThreshold) {
    noMoreLife = 1;
    Remark(gCommentatorProbs.noMoreLife, "J_Vie");
  } else if (noMoreLife && life >= noMoreLifeThreshold) {
    noMoreLife = 0;
  }
}

void TEntityPod::UpdateCheering() {
  const uint32_t now = static_cast<uint32_t>(raceClock.Elapsed());
  if (nextCheerTime != 0) {
    if (now <= nextCheerTime) return;
    RandomRemark(gCommentatorProbs.vantorCheering, "cheering_shout_grp");
  }
  const uint32_t range = static_cast<uint32_t>(cheerDelayMax - cheerDelayMin + 1);
  nextCheerTime = now + (static_cast<uint32_t>(cheerDelayMin) + gfx::Random() % range) * 1000u;
}
