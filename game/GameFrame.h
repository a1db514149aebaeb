#pragma once
#include <cstdint>

#include "core/GameState.h"

// The intro sequence's step (0 to 6) and whether the second logo was queued in step 1.
extern int8_t gIntroStep;
extern int32_t gIntroLogoQueued;

// One step of the whole game.
void GameFrame();

// Enters a state on the first frame; state 1 also makes the menu interface with the
// "menu_intro" set. 1 for the states 1 to 4, else 0.
int SetGameState(int state);

// Queues the profiling texts (per-phase stopwatches and object counts of this frame) for the
// next render; the race frame calls it while gDisplayInfo is set.
void DisplayProfilingInfo();
