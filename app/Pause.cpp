/*
 * Stops and resumes the game's clocks as a group. gPaused makes repeated calls no-ops, so pauses
 * do not nest: one resume undoes two pauses.
 */
#include "app/GameMain.h"
#include "app/Timer.h"
#include "frontend/TInterfaceMenu.h"
#include "input/TInputPC.h"

int32_t gPaused = 0;

void PauseGame() {
  if (gPaused) return;
  gPaused = 1;
  gFrameStopwatch.Stop();
  gFpsStopwatch.Stop();
  if (gTInput) gTInput->updateClock.Stop();
  if (gTInterfaceMenu) gTInterfaceMenu->timer.Stop();
}

void ResumeGame() {
  if (!gPaused) return;
  gPaused = 0;
  gFrameStopwatch.Resume();
  gFpsStopwatch.Resume();
  if (gTInput) gTInput->updateClock.Resume();
  if (gTInterfaceMenu) gTInterfaceMenu->timer.Resume();
}
