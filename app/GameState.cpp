#include "app/GameFrame.h"

// Kept in the core library: the render engine and the in-game display read them, and link
// without the frame step.
int8_t gGameState = 0;
int32_t gDisplayInfo = 1;
int32_t gHideInterfaceGame = 0;
