#include "game/GameFrame.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "ai/AiServices.h"
#include "core/AppState.h"
#include "core/FrameTime.h"
#include "game/RaceFramePods.h"
#include "game/LaunchOptions.h"
#include "core/TIniFile.h"
#include "render/TRenderEngine.h"
#include "core/Timer.h"
#include "frontend/TInterfaceMenu.h"
#include "frontend/TText.h"
#include "frontend/video/VideoPlayback.h"
#include "gfx/Random.h"
#include "input/InputEvents.h"
#include "input/TInputPC.h"
#include "os/Window.h"
#include "netgame/TNetworkManager.h"
#include "physics/TPhyWorld.h"
#include "race/TEntityManager.h"
#include "race/TGameMode.h"
#include "race/TTrack.h"
#include "script/ScriptFncGameFlow.h"
#include "script/ScriptFncPopup.h"
#include "script/ScriptFncVideo.h"
#include "script/TScriptManager.h"
#include "sfx/TCamera.h"
#include "sound/TSoundManager.h"

int32_t gIntroLogoQueued = 0;

namespace {

bool PopupOpen() { return gTInterfaceMenu && gTInterfaceMenu->HasPopup(); }

}  // namespace

// In a network race the popup only takes the keys.
bool RaceHeldByPopup() { return PopupOpen() && !TNetworkManager::isInitialized(); }

namespace {

// Prologue of every frame: the frame's interval becomes a sample of the frame time. While a
// popup holds a race still the sample is 0 and the interval goes on counting.
void MeasureFrameTime() {
  gSoundStopwatch.Start();
  if (gTSoundManager) gTSoundManager->BeginFrame();
  gSoundStopwatch.Stop();
  gTotalStopwatch.Start();
  gFrameTime = 0;
  const int32_t window = TNetworkManager::isInitialized() && gGameState != 1 ? 16 : 2;
  const auto ms = static_cast<uint32_t>(gFrameStopwatch.Elapsed());
  uint32_t value = ms;
  if (RaceHeldByPopup() && gGameState != 1) {
    value = 0;
  } else {
    gFrameStopwatch.Start();
  }
  AddFrameTimeSample(static_cast<float>(value) * 0.001f, window);
}

void FirstFrame() {
  if (gTRenderEngine) gTRenderEngine->CreateInterfaceWorld();
  gfx::RandomSeed(static_cast<uint32_t>(GetTimeMs()));
  if (gTText) {
    gTText->LoadTexts();
    gTText->Init();
  }
  TIniFile ini;
  ini.Load("Game.ini");
  if (ini.GetNumber("NoVideo") != 0) gVideoDisabled = 1;
  gCheckPPInSegments = ini.GetNumber("Check_PP_In_Segments") != 0;
  gCreatPathIA = ini.GetNumber("CreatPathIA") != 0;
  // A check of the installation runs the race without the menus, as StartInterface 0 does.
  if (ini.GetNumber("StartInterface") != 0 && gDemoRaceFrames == 0) {
    SetGameState(1);
  } else {
    // The state stays 0 until the Arcade script starts its race, so this frame may come again:
    // the menu interface is made once.
    if (!gTInterfaceMenu) {
      gTInterfaceMenu = new TInterfaceMenu;
      gTInterfaceMenu->InitInterfaceMenu();
    }
    StartModeArcade();
  }
  gDisplayInfo = ini.GetNumber("DisplayInfo") != 0;
  gHideInterfaceGame = ini.GetNumber("DrawInterfaceGame") == 0;
  // Nothing held during start-up acts on the next frame.
  if (gTInput) gTInput->Update();
  if (gFullScreen) os::ShowCursor(false);
  ResetInputControls();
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
  if (gTInterfaceMenu->interfaceManager) gTInterfaceMenu->interfaceManager->Update(gFrameTime);
  if (gTRenderEngine) gTRenderEngine->RenderMenu();
  if (gTSoundManager) gTSoundManager->UpdateFrame();
}

// The first frame of a race state: a fresh interpreter, the mode script again, and the race.
void RaceStart() {
  if (gVideoPlaying) return;
  // The menu set goes first. StartRace may have come from one of its entities' scripts, so it is
  // cleared here, where none of them runs. A queued video plays before the race.
  if (gTInterfaceMenu) gTInterfaceMenu->ChangeInterface();
  if (gVideoPlaying) return;
  TNetworkManager::gameInit();
  if (gTScriptManager) {
    gTScriptManager->Close();
    gTScriptManager->Init();
  }
  if (gTGameMode) {
    gTGameMode->CreateModeScript();
    gTGameMode->StartTrack();
  }
}

// The pods wait on the grid while the countdown runs.
bool CountdownOver() { return !gTGameMode || !gTGameMode->countdownActive; }

constexpr int32_t kPauseKey = 37, kMenuEsc = 24;
constexpr char kPausePopup[] = "PopupInGame";

// The pause key (Escape, a pad's Start) acts once each time it goes down: it opens the race's pause
// menu, which freezes the race while it is open (but for a network race), and closes it again.
// Held on across either, it waits to be let go, and Escape's repeats do not reach the menu, so
// that the pause neither closes nor opens again by itself.
bool gPauseKeyArmed = true;

void PauseKey() {
  if (!ControlActive(kPauseKey)) {
    gPauseKeyArmed = true;
    return;
  }
  const bool pauseOpen = PopupOpen() && std::strcmp(gTInterfaceMenu->popupName, kPausePopup) == 0;
  if (!gPauseKeyArmed) {
    if (pauseOpen) gTInput->ReleaseControl(kMenuEsc);
    return;
  }
  gPauseKeyArmed = false;
  if (!pauseOpen) {
    StartPopup(kPausePopup, 1);
  } else {
    gTInterfaceMenu->popupRunning = 0;
    gTInterfaceMenu->popupCode = 0;
  }
}

void RaceFrame() {
  PauseKey();
  if (gTInterfaceMenu) gTInterfaceMenu->UpdatePopup();
  // In a race that runs on under the open popup, the keys the popup read drive nothing: the local
  // pods coast on without controls.
  if (PopupOpen() && !RaceHeldByPopup()) ResetInputControls();
  gTrack->CallScriptUpdate();
  gAiStopwatch.Start();
  if (gTInterfaceMenu && !RaceHeldByPopup()) UpdateRacePods(CountdownOver());
  gAiStopwatch.Stop();
  TCamera* camera = gTRenderEngine ? gTRenderEngine->raceCamera : nullptr;
  if (ControlActive(11) && camera) camera->SwitchView();
  if (ControlActive(12)) FollowNextPod();
  gPhysicsControlsStopwatch.Start();
  gPhysicsControlsStopwatch.Stop();
  gPhysicsStopwatch.Start();
  if (CountdownOver() && gTPhyWorld) {
    gTPhyWorld->AdvanceTime(gFrameTime);
    gTPhyWorld->Simulate();
  }
  gPhysicsStopwatch.Stop();
  gManagerStopwatch.Start();
  if (gTInterfaceMenu && !RaceHeldByPopup()) {
    if (gTEntityManager) gTEntityManager->Update(gFrameTime);
    if (camera) camera->Update();
  }
  gManagerStopwatch.Stop();
  if (TNetworkManager::isInitialized()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  gRenderStopwatch.Start();
  if (gTRenderEngine) gTRenderEngine->RenderRace();
  gRenderStopwatch.Stop();
  gSoundStopwatch.Resume();
  if (gTSoundManager) gTSoundManager->UpdateFrame();
  gSoundStopwatch.Stop();
  if (gDisplayInfo) DisplayProfilingInfo();
}

}  // namespace

void DisplayProfilingInfo() {
  if (!gTRenderEngine) return;
  const struct {
    int32_t y;
    const char* format;
    int32_t value;
    int32_t second;
  } rows[] = {
      {130, "total    %d", gTotalStopwatch.Elapsed(), 0},
      {145, "render   %d", gRenderStopwatch.Elapsed(), 0},
      {160, "physique %d  %d", gPhysicsStopwatch.Elapsed(), gPhysicsControlsStopwatch.Elapsed()},
      {175, "ia       %d", gAiStopwatch.Elapsed(), 0},
      {190, "manager  %d", gManagerStopwatch.Elapsed(), 0},
      {205, "sound    %d", gSoundStopwatch.Elapsed(), 0},
      {220, "Nb obj ss PVS : %d", static_cast<int32_t>(gObjectCountBeforePvs), 0},
      {235, "Nb obj av PVS : %d", static_cast<int32_t>(gObjectCountAfterPvs), 0},
      {265, "render showraster    %d", gRenderShowRasterStopwatch.Elapsed(), 0},
      {280, "render text          %d", gRenderTextStopwatch.Elapsed(), 0},
      {295, "render interfacegame %d", gRenderInterfaceGameStopwatch.Elapsed(), 0},
      {310, "render worldobjet    %d", gRenderWorldObjetStopwatch.Elapsed(), 0},
      {325, "render worldrender   %d", gRenderWorldRenderStopwatch.Elapsed(), 0},
      {340, "render info          %d", gRenderInfoStopwatch.Elapsed(), 0},
      {355, "render warp          %d", gRenderWarpStopwatch.Elapsed(), 0},
      {370, "render SFXupdate     %d", gRenderSfxUpdateStopwatch.Elapsed(), 0},
      {385, "render Sfxdisplay    %d", gRenderSfxDisplayStopwatch.Elapsed(), 0},
      {400, "render beginupdate   %d", gRenderBeginUpdateStopwatch.Elapsed(), 0},
  };
  for (const auto& row : rows) {
    char text[64];
    std::snprintf(text, sizeof text, row.format, static_cast<int>(row.value), static_cast<int>(row.second));
    gTRenderEngine->PrintText(text, 30, row.y, 1);
  }
}

int SetGameState(int state) {
  gGameState = static_cast<int8_t>(state);
  if (state == 1) {
    if (!gTInterfaceMenu) gTInterfaceMenu = new TInterfaceMenu;
    gTInterfaceMenu->InitInterfaceMenu();
    gTInterfaceMenu->SetInterface("menu_intro");
  }
  return state >= 1 && state <= 4 ? 1 : 0;
}

namespace {

void StepFrame() {
  MeasureFrameTime();
  if (gGameState == 0) {
    FirstFrame();
    return;
  }
  if (gTInput) gTInput->Update();
  // The menus see a click quicker than a frame.
  input::LatchMouseButtons();
  TNetworkManager::update();
  if (gTScriptManager) gTScriptManager->UpdateClocks();
  const int32_t fps = MeasureFps();
  if (gTRenderEngine && gDisplayInfo) {
    char text[32];
    std::snprintf(text, sizeof text, "%d Fps", static_cast<int>(fps));
    gTRenderEngine->PrintText(text, 40, 20, 0);
  }
  if (gTGameMode) gTGameMode->Update();
  if (gGameState == 1) {
    if (gTInterfaceMenu) MenuFrame();
  } else if (gGameState >= 2) {
    if (gTrack) {
      RaceFrame();
    } else {
      RaceStart();
    }
  }
}

}  // namespace

void GameFrame() {
  StepFrame();
  // The frame's passes are over: nothing of it holds the entities deleted meanwhile any more.
  if (gTEntityManager) gTEntityManager->DestroyDeleted();
}
