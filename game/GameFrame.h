#pragma once
#include <cstdint>

#include "core/GameState.h"

// Whether the second logo was queued in the intro sequence's step 1 (its step, gIntroStep, is
// the video side's).
extern int32_t gIntroLogoQueued;

// One step of the whole game; the entities deleted during it are destroyed at its end.
void GameFrame();

// Whether a popup holds the race still: it does but for a network race, which the other stations
// race on.
bool RaceHeldByPopup();

// Enters a state on the first frame; state 1 also makes the menu interface with the
// "menu_intro" set. 1 for the states 1 to 4, else 0.
int SetGameState(int state);

// Queues the profiling texts (per-phase stopwatches and object counts of this frame) for the
// next render; the race frame calls it while gDisplayInfo is set.
void DisplayProfilingInfo();
