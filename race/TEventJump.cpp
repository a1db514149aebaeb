#include "race/TEventJump.h"

#include <algorithm>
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

void TEventJump::GiveGravity(TEntity* pod) {
  // The flags are bytes that count whenever set, not only at 1.
  HeldSetting setting{.flag = directionFlag, .magnitude = gravity};
  if (directionFlag) std::copy(direction, direction + 3, setting.direction);
  Write(pod, HeldValue::kJumpGravity, setting);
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
  if (!entity || !entity->phyObject || !entity->phyObject->IsPod()) return 0;
  DebugPrintf("%s enter in trigger jump ", entity->name.c_str());
  entity->inJump = 1;
  Hold(entity, Holding::kJump);
  // A default jump leaves the pod's gravity to the other jumps that hold it, whatever their order.
  if (!useDefaultJump) GiveGravity(entity);
  if (entity->flags & kEntityPlayer1) Write(entity, HeldValue::kCameraSetting, {.flag = cameraSetting});
  if (IndexOf(pods, entity) < 0) pods.push_back(entity);
  return 0;
}

void TEventJump::Crash(TEntity* pod) const {
  if (!pod->phyObject || !pod->phyObject->IsPod()) return;
  auto* phyPod = static_cast<TPhyPod*>(pod->phyObject);
  if (!phyPod->airborne) return;
  gfx::Matrix pose;
  phyPod->GetRespawnMatrix(&pose);
  TEntity* restart = (pod->flags & kEntityComputer) && restartTriggerIA ? restartTriggerIA : restartTrigger;
  if (restart && restart->triggerFrame) {
    pose = restart->triggerFrame->GetLTM();
    const float height = gTrack ? gTrack->restartHeight : 0;
    pose.pos = pose.pos + pose.at * height;
  }
  phyPod->SignalCrash(&pose);
}

int TEventJump::RemoveEntity(TEntity* entity) {
  const int32_t index = IndexOf(pods, entity);
  if (index < 0) return 0;
  DebugTrace("%s quit trigger jump ", entity->name.c_str());
  pods.erase(pods.begin() + index);
  // A pod that another jump holds flies that one on: it has not missed the jump.
  Release(entity, [&] {
    EndJump(entity);
    Crash(entity);
  });
  return 1;
}
