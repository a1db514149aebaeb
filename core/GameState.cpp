#include "core/GameState.h"

#include "core/AppState.h"

// Kept in the core library: the render engine and the in-game display read them, the script
// functions set the quit flag, and all of them link without the frame step.
int8_t gGameState = 0;
int32_t gDisplayInfo = 1;
int32_t gHideInterfaceGame = 0;
int32_t gQuitRequested = 0;

namespace {

void NoPause(int32_t) {}
int KeepVideoMode(int32_t, int32_t, int32_t, int32_t) { return 1; }
int NoPicture() { return 1; }
int NoConfigWritten() { return 0; }

}  // namespace

TGameTopCalls gGameTop{NoPause, NoPause, KeepVideoMode, NoConfigWritten, NoPicture};
