#include "game/VideoModeSelect.h"

#include <algorithm>
#include <string>

#include "core/AppState.h"
#include "core/DebugLog.h"
#include "core/PlayerNotices.h"
#include "core/VideoSettings.h"
#include "game/ConfigIni.h"
#include "gfx/Engine.h"

namespace {
bool Exclusive(int index, gfx::VideoMode* mode) {
  return gfx::EngineGetVideoModeInfo(mode, index) && (mode->flags & gfx::kVideoModeExclusive);
}

// An exclusive mode makes the window a full screen of that size.
void TakeModeSize(int index) {
  gfx::VideoMode mode;
  if (!Exclusive(index, &mode)) return;
  gFullScreen = 1;
  gWindowWidth = mode.width;
  gWindowHeight = mode.height;
}

// The exclusive mode of that size with the most colours (the first of equal depths), or -1.
int FindExclusiveMode(int width, int height) {
  int found = -1, bestDepth = 0;
  for (int i = 0; i < gfx::EngineGetNumVideoModes(); ++i) {
    gfx::VideoMode mode;
    if (Exclusive(i, &mode) && mode.width == width && mode.height == height && mode.depth > bestDepth) {
      found = i;
      bestDepth = mode.depth;
    }
  }
  return found;
}

// The exclusive mode the player chose: by its size from the VIDEO screen, else by the index an
// older config.ini names. -1 when he chose none or the display no longer has it.
int ChosenExclusiveMode() {
  const TVideoSettings& v = gVideoSettings;
  if (v.display == TVideoSettings::kExclusiveFullScreen) return FindExclusiveMode(v.modeWidth, v.modeHeight);
  gfx::VideoMode mode;
  return v.display == TVideoSettings::kWindow && Exclusive(gVideoModeSelected, &mode) ? gVideoModeSelected : -1;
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
  gVideoModeSelected = gfx::EngineGetCurrentVideoMode();
  gfx::VideoMode mode;
  // The display's mode is left alone: full screen is the window over the whole desktop.
  if (Exclusive(gVideoModeSelected, &mode)) {
    gVideoModeSelected = 0;
    if (!gfx::EngineSetVideoMode(0)) return 0;
  }
  return 1;
}

int ChooseVideoMode() {
  const bool read = ReadConfigIni();
  if (read && gDeviceSelected != gfx::EngineGetCurrentSubSystem() && !gfx::EngineSetSubSystem(gDeviceSelected))
    DebugPrintf("ChooseVideoMode(): device %d of config.ini is gone, the current one is used", gDeviceSelected);
  const bool wantsExclusive = read && (gVideoSettings.display == TVideoSettings::kExclusiveFullScreen ||
                                       gVideoModeSelected != 0);
  const int exclusive = read ? ChosenExclusiveMode() : -1;
  if (exclusive >= 0 && gfx::EngineSetVideoMode(exclusive)) {
    gDeviceSelected = gfx::EngineGetCurrentSubSystem();
    // The mode is kept by its size, as the VIDEO screen chooses it, and the index an older
    // config.ini named is dropped: left there, it would bring the full screen back at the next start
    // after the player had chosen a window.
    gfx::VideoMode mode;
    gfx::EngineGetVideoModeInfo(&mode, exclusive);
    gVideoSettings.display = TVideoSettings::kExclusiveFullScreen;
    gVideoSettings.modeWidth = mode.width;
    gVideoSettings.modeHeight = mode.height;
    gVideoModeSelected = 0;
    TakeModeSize(exclusive);
    return 1;
  }
  // A mode saved with another monitor or driver may be gone: the player asked for a full screen and
  // gets the desktop's, is told so, and the choice is kept so, not asked for again at every start.
  if (wantsExclusive) {
    DebugPrintf("ChooseVideoMode(): device %d, mode %d of config.ini cannot be set, the game starts full screen on the "
                "desktop",
                gDeviceSelected, gVideoModeSelected);
    const TVideoSettings& v = gVideoSettings;
    const std::string mode = v.display == TVideoSettings::kExclusiveFullScreen
                                 ? std::to_string(v.modeWidth) + "x" + std::to_string(v.modeHeight)
                                 : "number " + std::to_string(gVideoModeSelected);
    TellPlayer("the full-screen mode " + mode +
               " is not one this display offers: the game runs full screen over the desktop instead");
    gVideoSettings.display = TVideoSettings::kDesktopFullScreen;
    gVideoModeSelected = 0;
    WriteConfigIni();
  }
  return SelectDefaultVideoMode() ? 1 : CloseKit();
}
