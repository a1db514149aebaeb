#pragma once
// What a test or a benchmark resets so that each run of the program starts as a fresh process.
#include "ai/AiDriving.h"
#include "core/AppState.h"
#include "core/FrameTime.h"
#include "core/GameState.h"
#include "core/Timer.h"
#include "game/GameMain.h"
#include "frontend/video/VideoPlayback.h"
#include "game/GameFrame.h"
#include "input/InputEvents.h"
#include "script/ScriptGlobalVariables.h"
#include "sfx/TCamera.h"

namespace gametest {

// The game's state flags as at program start, so that each test starts a fresh run.
inline void ResetProgramStart() {
  gGameState = 0;
  gIntroStep = 0;
  gIntroLogoQueued = 0;
  gFrameTimeSampleCount = 0;
  gVideoDisabled = 0;
  gVideoTextDisabled = 0;
  gVideoQueued = 0;
  gQueuedVideoName[0] = gQueuedSoundName[0] = 0;
  gDisplayInfo = 1;
  gAppActive = 1;
  gQuitRequested = 0;
  gPaused = 0;
  gPauseCauses = 0;
  // A run that ended inside a pause left the game's clock held.
  ReleaseGameTime();
  gWindowWidth = 640;
  gWindowHeight = 480;
  gRenderScale = 100;
  // A key an earlier run's injected events left down would drive this run's pod.
  input::ReleaseAllKeys();
  // The scripts' variables live as long as the program: a new run starts without them.
  gScriptGlobalVariables.clear();
  // So does the brain turn, which carries over from one race to the next: which pod thinks in a
  // race's first frame depends on the races run before it.
  gBrainTurn = {};
  // The view the player chose lasts as long as the program.
  gPlayerCameraView = 1;
}

}  // namespace gametest
