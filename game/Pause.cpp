#include "game/GameMain.h"
#include "core/GameState.h"
#include "core/Timer.h"
#include "frontend/TInterfaceMenu.h"
#include "input/TInputPC.h"
#include "netgame/TNetworkManager.h"
#include "script/TScriptManager.h"

int32_t gPaused = 0;
int32_t gPauseCauses = 0;

namespace {

void HoldClocks() {
  gFrameStopwatch.Stop();
  gFpsStopwatch.Stop();
  if (gTInput) gTInput->updateClock.Stop();
  // Every clock the race's rules read runs on the game's clock: the pods' (a wreck's too), the
  // countdown, the bonuses' respawns, the track events' and the particles'.
  HoldGameTime();
  // The scripts' clocks made before the pause wait too: a destroyed pod comes back after its wait
  // raced, not paused. Those the popup's own scripts make run.
  if (gTScriptManager) gTScriptManager->HoldClocks();
  if (gTInterfaceMenu) gTInterfaceMenu->timer.Stop();
}

void ReleaseClocks() {
  gFrameStopwatch.Resume();
  gFpsStopwatch.Resume();
  if (gTInput) gTInput->updateClock.Resume();
  ReleaseGameTime();
  if (gTScriptManager) gTScriptManager->ReleaseClocks();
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
