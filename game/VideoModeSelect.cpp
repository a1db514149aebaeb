#include "game/VideoModeSelect.h"

#include "core/AppState.h"
#include "core/DebugLog.h"
#include "game/ConfigIni.h"
#include "gfx/Engine.h"

namespace {
// An exclusive mode makes the window a full screen of that size.
void TakeModeSize(int index) {
  gfx::VideoMode mode;
  if (!gfx::EngineGetVideoModeInfo(&mode, index) || !(mode.flags & gfx::kVideoModeExclusive)) return;
  gFullScreen = 1;
  gWindowWidth = mode.width;
  gWindowHeight = mode.height;
}

int CloseKit() {
  gfx::EngineClose();
  gfx::EngineTerm();
  return 0;
}
}  // namespace

int SelectDefaultVideoMode() {
  if (gfx::EngineGetNumSubSystems() <= 0) return 0;
  gDeviceSelected = gfx::EngineGetCurrentSubSystem();
  gVideoModeSelected = -1;
  int bestDepth = 0;
  for (int i = 0; i < gfx::EngineGetNumVideoModes(); ++i) {
    gfx::VideoMode mode;
    if (!gfx::EngineGetVideoModeInfo(&mode, i)) continue;
    if ((mode.flags & gfx::kVideoModeExclusive) && mode.width == 640 && mode.height == 480 && mode.depth > bestDepth) {
      gVideoModeSelected = i;
      bestDepth = mode.depth;
    }
  }
  if (gVideoModeSelected < 0) {
    gVideoModeSelected = gfx::EngineGetCurrentVideoMode();
  } else if (!gfx::EngineSetVideoMode(gVideoModeSelected)) {
    return 0;
  }
  TakeModeSize(gVideoModeSelected);
  return 1;
}

int ChooseVideoMode() {
  if (ReadConfigIni()) {
    if (gfx::EngineSetSubSystem(gDeviceSelected) && gfx::EngineSetVideoMode(gVideoModeSelected)) {
      TakeModeSize(gVideoModeSelected);
      return 1;
    }
    // A mode saved with another monitor or driver may be gone: the game starts in the default one.
    DebugPrintf("ChooseVideoMode(): device %d, mode %d of config.ini cannot be set, the default mode is taken",
                gDeviceSelected, gVideoModeSelected);
  }
  return SelectDefaultVideoMode() ? 1 : CloseKit();
}
