#include "game/RaceFramePods.h"

#include "ai/PathRecording.h"
#include "ai/PodProgress.h"
#include "render/TRenderEngine.h"
#include "frontend/TInterfaceGame.h"
#include "gfx/Random.h"
#include "input/TInputPC.h"
#include "netgame/TNetworkManager.h"
#include "physics/TPhyPod.h"
#include "race/EntitySnapshot.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "race/TTrack.h"
#include "sfx/TCamera.h"

namespace {

// The controls of one local player: use a bonus, choose a module (a random one while the
// modules are blocked), trigger the ready module.
struct PlayerControls {
  int32_t useBonus;
  int32_t modules[3];
  int32_t nextModule;  // -1: this player has no such control
  int32_t trigger;
};
constexpr PlayerControls kPlayer1Controls{33, {29, 30, 31}, 32, 9};
constexpr PlayerControls kPlayer2Controls{53, {50, 51, 52}, -1, 48};

void ReadControls(TEntityPod& pod, const PlayerControls& controls) {
  if (ControlActive(controls.useBonus)) pod.UseBonus();
  // The bonus's script may have deleted the pod.
  if (pod.deleted) return;
  if (pod.modulesBlocked) {
    pod.ChangeModule(static_cast<int32_t>(gfx::Random() % 3));
  } else if (ControlActive(controls.modules[0])) {
    pod.ChangeModule(0);
  } else if (ControlActive(controls.modules[1])) {
    pod.ChangeModule(1);
  } else if (ControlActive(controls.modules[2])) {
    pod.ChangeModule(2);
  } else if (controls.nextModule >= 0 && ControlActive(controls.nextModule)) {
    pod.ChangeModule((pod.activeModule + 1) % 3);
  }
  if (ControlActive(controls.trigger) && pod.moduleState == kModuleReady) pod.TriggerModule();
}

}  // namespace

void UpdateRacePods(bool countdownOver) {
  if (!gTEntityManager) return;
  // While the path is recorded the player's driving makes it, and nothing follows it.
  if (countdownOver && gPathRecording) RecordPathNetwork();
  const bool tracking = countdownOver && !gPathRecording && gTrack && gTrack->HasPathNetwork();
  // A bonus's or a lap's script may delete pods on the way (making one again, say): the walk
  // goes over the pods as they stand, and leaves the deleted ones be.
  ForEachLive(gTEntityManager->pods, [tracking, countdownOver](TEntity& entity) {
    auto* pod = static_cast<TEntityPod*>(&entity);
    if (pod->dead) return;
    TPhyPod* body = pod->GetPhyPod();
    if (pod->flags & (kEntityPlayer1 | kEntityPlayerLocal2)) {
      if (countdownOver && !pod->finished && pod->crashStage == kCrashRacing && body) {
        body->UpdateDynamics();
        ReadControls(*pod, pod->flags & kEntityPlayer1 ? kPlayer1Controls : kPlayer2Controls);
      }
    } else if ((pod->flags & kEntityNetwork) && body) {
      body->UpdateDynamics();
    }
    if (tracking && !pod->deleted) UpdatePodIa(pod);
  });
}

void FollowNextPod() {
  if (!TNetworkManager::isInitialized() || !gTEntityManager || !gTRenderEngine) return;
  TEntity* player = gTEntityManager->player1;
  TCamera* camera = gTRenderEngine->raceCamera;
  if (!player || !player->dead || !camera) return;
  auto& pods = gTEntityManager->pods;
  for (auto* n = pods.head; n; n = n->next) {
    if (n->value != camera->target) continue;
    TEntity* next = n->next ? n->next->value : pods.head->value;
    camera->SetTarget(next);
    if (gTInterfaceGame) {
      gTInterfaceGame->pod = next;
      gTInterfaceGame->podChanged = 1;
    }
    return;
  }
}
