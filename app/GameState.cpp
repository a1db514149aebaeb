#include "app/GameFrame.h"

// Kept in the core library: the render engine reads them, and links without the frame step.
int8_t gGameState = 0;
int32_t gDisplayInfo = 1;
