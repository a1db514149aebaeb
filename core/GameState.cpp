#include "core/AppState.h"
#include "game/GameFrame.h"

// Kept in the core library: the render engine and the in-game display read them, the script
// functions set the quit flag, and all of them link without the frame step.
int8_t gGameState = 0;
int32_t gDisplayInfo = 1;
int32_t gHideInterfaceGame = 0;
int32_t gQuitRequested = 0;
