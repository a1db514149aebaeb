#include "game/GameMain.h"
#include "core/Timer.h"
#include "frontend/TInterfaceMenu.h"
#include "input/TInputPC.h"
#include "netgame/TNetworkManager.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "race/TGameMode.h"

int32_t gPaused = 0;

namespace {

// A pod that died keeps its chronos as they stood when it died.
template <typename Step>
void ForEachLivingPod(Step step) {
  if (!gTEntityManager) return;
  for (auto* n = gTEntityManager->entities.head; n; n = n->next)
    if (n->value->kind == kEntityPod && !n->value->dead) step(*static_cast<TEntityPod*>(n->value));
}

}  // namespace

void PauseGame() {
  // The other stations of a network game never wait for this one: its race runs on whatever its
  // window or its menus do.
  if (gPaused || TNetworkManager::isInitialized()) return;
  gPaused = 1;
  gFrameStopwatch.Stop();
  gFpsStopwatch.Stop();
  if (gTInput) gTInput->updateClock.Stop();
  ForEachLivingPod([](TEntityPod& pod) {
    pod.chronosHeldByPause = !pod.raceClock.stopped;
    pod.PauseChronos();
  });
  // The countdown waits too: a "go" inside the pause would start the race chronos.
  if (gTGameMode) gTGameMode->countdownClock.Stop();
  if (gTInterfaceMenu) gTInterfaceMenu->timer.Stop();
}

void ResumeGame() {
  if (!gPaused) return;
  gPaused = 0;
  gFrameStopwatch.Resume();
  gFpsStopwatch.Resume();
  if (gTInput) gTInput->updateClock.Resume();
  ForEachLivingPod([](TEntityPod& pod) {
    if (pod.chronosHeldByPause) pod.ResumeChronos();
    pod.chronosHeldByPause = false;
  });
  if (gTGameMode) gTGameMode->countdownClock.Resume();
  if (gTInterfaceMenu) gTInterfaceMenu->timer.Resume();
}
