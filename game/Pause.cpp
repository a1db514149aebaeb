#include "game/GameMain.h"
#include "core/GameState.h"
#include "core/Timer.h"
#include "frontend/TInterfaceMenu.h"
#include "input/TInputPC.h"
#include "netgame/TNetworkManager.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "race/TGameMode.h"
#include "script/TScriptManager.h"

int32_t gPaused = 0;
int32_t gPauseCauses = 0;

namespace {

// Every pod, a wrecked one too: its race runs on through the wreck, never through a pause.
template <typename Step>
void ForEachPod(Step step) {
  if (!gTEntityManager) return;
  for (auto* n = gTEntityManager->entities.head; n; n = n->next)
    if (n->value->kind == kEntityPod) step(*static_cast<TEntityPod*>(n->value));
}

void HoldClocks() {
  gFrameStopwatch.Stop();
  gFpsStopwatch.Stop();
  if (gTInput) gTInput->updateClock.Stop();
  ForEachPod([](TEntityPod& pod) { pod.HoldClocks(); });
  // The scripts' clocks wait too: a destroyed pod comes back after its wait raced, not paused.
  if (gTScriptManager) gTScriptManager->HoldClocks();
  // The countdown waits too: a "go" inside the pause would start the race chronos.
  if (gTGameMode) gTGameMode->countdownClock.Stop();
  if (gTInterfaceMenu) gTInterfaceMenu->timer.Stop();
}

void ReleaseClocks() {
  gFrameStopwatch.Resume();
  gFpsStopwatch.Resume();
  if (gTInput) gTInput->updateClock.Resume();
  ForEachPod([](TEntityPod& pod) { pod.ReleaseClocks(); });
  if (gTScriptManager) gTScriptManager->ReleaseClocks();
  if (gTGameMode) gTGameMode->countdownClock.Resume();
  if (gTInterfaceMenu) gTInterfaceMenu->timer.Resume();
}

}  // namespace

void PauseGame(int32_t cause) {
  // The other stations of a network game never wait for this one: its race runs on whatever its
  // window or its menus do.
  if (TNetworkManager::isInitialized()) return;
  gPauseCauses |= cause;
  if (gPaused) return;
  gPaused = 1;
  HoldClocks();
}

void ResumeGame(int32_t cause) {
  gPauseCauses &= ~cause;
  if (!gPaused || gPauseCauses) return;
  gPaused = 0;
  ReleaseClocks();
}
