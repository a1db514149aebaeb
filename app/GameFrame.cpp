#include "app/GameFrame.h"

#include <cstdio>

#include "ai/AiServices.h"
#include "app/AppState.h"
#include "app/FrameTime.h"
#include "app/TIniFile.h"
#include "app/TRenderEngine.h"
#include "app/Timer.h"
#include "frontend/TInterfaceMenu.h"
#include "frontend/video/VideoPlayback.h"
#include "input/TInputPC.h"
#include "os/Window.h"
#include "netgame/TNetworkManager.h"
#include "script/TScriptManager.h"

int8_t gIntroStep = 0;
int32_t gIntroLogoQueued = 0;

namespace {

bool PopupOpen() { return gTInterfaceMenu && gTInterfaceMenu->HasPopup(); }

// Prologue of every frame: the frame's interval becomes a sample of the frame time. While a
// popup is open in a race the sample is 0 and the interval goes on counting.
void MeasureFrameTime() {
  gSoundStopwatch.Start();
  gSoundStopwatch.Stop();
  gTotalStopwatch.Start();
  gFrameTime = 0;
  const int32_t window = TNetworkManager::isInitialized() && gGameState != 1 ? 16 : 2;
  const auto ms = static_cast<uint32_t>(gFrameStopwatch.Elapsed());
  uint32_t value = ms;
  if (PopupOpen() && gGameState != 1) {
    value = 0;
  } else {
    gFrameStopwatch.Start();
  }
  AddFrameTimeSample(static_cast<float>(value) * 0.001f, window);
}

float IniValue(const TIniFile& ini, const char* key) {
  float value = 0;
  ini.Get(key, &value, nullptr);
  return value;
}

void FirstFrame() {
  TIniFile ini;
  ini.Load("Game.ini");
  if (IniValue(ini, "NoVideo") != 0) gVideoDisabled = 1;
  gCheckPPInSegments = IniValue(ini, "Check_PP_In_Segments") != 0;
  if (IniValue(ini, "StartInterface") != 0) {
    SetGameState(1);
  } else if (!gTInterfaceMenu) {
    // The state stays 0 until the Arcade script starts its race, so this frame may come again:
    // the menu interface is made once.
    gTInterfaceMenu = new TInterfaceMenu;
    gTInterfaceMenu->InitInterfaceMenu();
  }
  gDisplayInfo = IniValue(ini, "DisplayInfo") != 0;
  gHideInterfaceGame = IniValue(ini, "DrawInterfaceGame") == 0;
  // Nothing held during start-up acts on the next frame.
  if (gTInput) gTInput->Update();
  if (gFullScreen) os::ShowCursor(false);
  if (gTInput) gTInput->ResetControls();
}

// Frames per second of the last frame; 0 while a popup is open.
int32_t MeasureFps() {
  const auto ms = static_cast<uint32_t>(gFpsStopwatch.Elapsed());
  const int32_t value = ms == 0 ? 0 : static_cast<int32_t>(1000 / ms);
  if (PopupOpen()) return 0;
  gFpsStopwatch.Start();
  return value;
}

// Advances the intro sequence by one video; a video that cannot be queued is skipped at once.
void StepIntro() {
  while (gIntroStep < 6) {
    ++gIntroStep;
    switch (gIntroStep) {
      case 1:
        if (setVideo("logo0", nullptr)) return;
        if (setVideo("logoorvo", nullptr)) {
          gIntroLogoQueued = 1;
          return;
        }
        break;
      case 2:
        if (!gIntroLogoQueued && setVideo("logoorvo", nullptr)) return;
        break;
      case 3:
        if (setVideo("renderwarecinematic640", nullptr)) return;
        break;
      case 4:
        if (setVideo("havokcinematic640", nullptr)) return;
        break;
      case 5:
        if (setVideo("logo1", nullptr)) return;
        break;
      default:
        break;
    }
  }
}

void MenuFrame() {
  StepIntro();
  gTInterfaceMenu->Update();
  if (gVideoPlaying) return;
  gTInterfaceMenu->UpdatePopup();
}

}  // namespace

int SetGameState(int state) {
  gGameState = static_cast<int8_t>(state);
  if (state == 1) {
    if (!gTInterfaceMenu) gTInterfaceMenu = new TInterfaceMenu;
    gTInterfaceMenu->InitInterfaceMenu();
    gTInterfaceMenu->SetInterface("menu_intro");
  }
  return state >= 1 && state <= 4 ? 1 : 0;
}

void GameFrame() {
  MeasureFrameTime();
  if (gGameState == 0) {
    FirstFrame();
    return;
  }
  if (gTInput) gTInput->Update();
  TNetworkManager::update();
  if (gTScriptManager) gTScriptManager->UpdateClocks();
  const int32_t fps = MeasureFps();
  if (gTRenderEngine && gDisplayInfo) {
    char text[32];
    std::snprintf(text, sizeof text, "%d Fps", static_cast<int>(fps));
    gTRenderEngine->PrintText(text, 40, 20, 0);
  }
  if (gGameState == 1 && gTInterfaceMenu) MenuFrame();
}
