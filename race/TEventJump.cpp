#include "race/TEventJump.h"

#include <utility>

#include "core/DebugLog.h"
#include "render/TRenderEngine.h"
#include "gfx/Frame.h"
#include "physics/TPhyPod.h"
#include "race/TEntityPod.h"
#include "race/TTrack.h"
#include "sfx/TCamera.h"

TEventJump::TEventJump(const char* name, TEntity* trigger, int32_t useDefault, int32_t flag, float jumpGravity,
                       const float jumpDirection[3], int32_t camera)
    : TEvent(name, kEventJump, trigger),
      useDefaultJump(useDefault),
      directionFlag(flag),
      gravity(jumpGravity),
      direction{jumpDirection[0], jumpDirection[1], jumpDirection[2]},
      cameraSetting(camera) {}

TEventJump::~TEventJump() { LetGo(); }

// A deleted jump's pods fly on under their own gravity, as when they leave its trigger, but
// without missing the jump: they were not the ones to leave. A pod that another jump lists flies
// that one.
void TEventJump::LetGoOfKind() {
  for (TEntity* pod : std::exchange(pods, {})) LetGoOf(pod, [&] { EndJump(pod); });
}

void TEventJump::Retake(TEntity* pod) {
  pod->inJump = 1;
  if (pod->phyObject && pod->phyObject->IsPod()) {
    auto* phyPod = static_cast<TPhyPod*>(pod->phyObject);
    if (useDefaultJump) phyPod->ResetJumpGravity();
    else GiveGravity(*phyPod);
  }
  TellCamera(pod, cameraSetting);
}

void TEventJump::GiveGravity(TPhyPod& phyPod) const {
  // The flags are bytes that count whenever set, not only at 1.
  if (directionFlag) phyPod.SetJumpGravity(directionFlag, gravity, direction[0], direction[1], direction[2]);
  else phyPod.SetJumpGravity(directionFlag, gravity, 0, 0, 0);
}

void TEventJump::EndJump(TEntity* pod) const {
  pod->inJump = 0;
  if (pod->phyObject && pod->phyObject->IsPod()) {
    auto* phyPod = static_cast<TPhyPod*>(pod->phyObject);
    phyPod->takeOffTime = phyPod->clock;
    phyPod->ResetJumpGravity();
  }
  TellCamera(pod, 0);
}

void TEventJump::TellCamera(TEntity* pod, int32_t setting) const {
  if ((pod->flags & kEntityPlayer1) && gTRenderEngine && gTRenderEngine->raceCamera)
    gTRenderEngine->raceCamera->jumpSetting = setting;
}

int TEventJump::InsertEntity(TEntity* entity) {
  TPhyPod* phyPod = entity && entity->phyObject && entity->phyObject->IsPod() ? static_cast<TPhyPod*>(entity->phyObject)
                                                                               : nullptr;
  if (!phyPod) return 0;
  DebugPrintf("%s enter in trigger jump ", entity->name.c_str());
  entity->inJump = 1;
  if (!useDefaultJump) GiveGravity(*phyPod);
  TellCamera(entity, cameraSetting);
  Hold(entity, Holding::kJump);
  if (IndexOf(pods, entity) < 0) pods.push_back(entity);
  return 0;
}

int TEventJump::RemoveEntity(TEntity* entity) {
  const int32_t index = IndexOf(pods, entity);
  if (index < 0) return 0;
  DebugTrace("%s quit trigger jump ", entity->name.c_str());
  EndJump(entity);
  if (entity->phyObject && entity->phyObject->IsPod()) {
    auto* phyPod = static_cast<TPhyPod*>(entity->phyObject);
    // Leaving the trigger in the air misses the jump.
    if (phyPod->airborne) {
      gfx::Matrix pose;
      phyPod->GetRespawnMatrix(&pose);
      TEntity* restart = (entity->flags & kEntityComputer) && restartTriggerIA ? restartTriggerIA : restartTrigger;
      if (restart && restart->triggerFrame) {
        pose = restart->triggerFrame->GetLTM();
        const float height = gTrack ? gTrack->restartHeight : 0;
        pose.pos = pose.pos + pose.at * height;
      }
      phyPod->SignalCrash(&pose);
    }
  }
  Release(entity);
  pods.erase(pods.begin() + index);
  return 1;
}
