#include "frontend/TInterfaceMenu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ai/AiServices.h"
#include "core/AppState.h"
#include "core/DebugLog.h"
#include "core/DeleteGlobal.h"
#include "core/GameState.h"
#include "core/NameHash.h"
#include "core/TIniFile.h"
#include "frontend/TInterfaceGame.h"
#include "frontend/TText.h"
#include "frontend/video/VideoPlayback.h"
#include "gfx/Camera.h"
#include "gfx/Engine.h"
#include "gfx/Light.h"
#include "gfx/World.h"
#include "gfx/Toolkit2d.h"
#include "input/TInputPC.h"
#include "physics/TPhyWorld.h"
#include "race/TEntity.h"
#include "race/TEntityManager.h"
#include "race/TGameMode.h"
#include "race/TTrack.h"
#include "render/TRenderEngine.h"
#include "script/ScriptFncSFX.h"
#include "script/ScriptFncSound.h"
#include "script/TScriptManager.h"
#include "sfx/TCamera.h"
#include "sfx/TSFXManager.h"
#include "sound/TSoundManager.h"

TInterfaceMenu* gTInterfaceMenu = nullptr;

namespace {

void CopyName(char (&to)[64], const char* from) { std::snprintf(to, sizeof to, "%s", from ? from : ""); }

}  // namespace

TInterfaceMenu::TInterfaceMenu() {
  timer.Start();
  // A faint light, so that the lit models of the menus are never wholly black.
  ambientLight = gfx::Light::Create(gfx::Light::Type::Ambient);
  if (ambientLight) {
    ambientLight->color = {0.05f, 0.05f, 0.05f, 1.0f};
    ambientLight->flags = gfx::kLightLightAtomics;
  }
  AddAmbientLight();
  AddDefaultPlayer(kDefaultPlayerAiDriving);
}

TInterfaceMenu::~TInterfaceMenu() {
  ClosePopup();
  gVideoQueued = 0;
  ChangeInterface();
  StopVideo();
  DestroyDrawingObjects();
  progressBars.Clear();
  raceStatCount[0] = raceStatCount[1] = 0;
  ClearPlayerSetups();
  gfx::Light::Destroy(ambientLight);
}

void TInterfaceMenu::ClearPlayerSetups() {
  for (auto* node = players.head; node; node = node->next) std::free(node->value);
  players.Clear();
}

void TInterfaceMenu::ClearComputerSetups() {
  for (auto* node = players.head; node;) {
    TPlayerSetup* setup = node->value;
    if (setup->flags & (kEntityPlayer1 | kEntityPlayerLocal2)) {
      node = node->next;
      continue;
    }
    node = players.Remove(node->key);
    std::free(setup);
  }
}

// The interface world is made again with the kit after a change of video mode; the light joins
// the world of the moment.
void TInterfaceMenu::AddAmbientLight() {
  if (ambientLight && gTRenderEngine && gTRenderEngine->interfaceWorld)
    gTRenderEngine->interfaceWorld->AddLight(ambientLight);
}

int TInterfaceMenu::InitInterfaceMenu() {
  AddAmbientLight();
  if (!brush) brush = gfx::Brush2dCreate();
  if (!path) path = gfx::Path2dCreate();
  return 1;
}

void TInterfaceMenu::DestroyDrawingObjects() {
  gfx::Brush2dDestroy(brush);
  gfx::Path2dDestroy(path);
  brush = nullptr;
  path = nullptr;
}

void TInterfaceMenu::SetInterface(const char* name) { CopyName(requestedInterface, name); }

// Runs in the first menu frame after the race's end: the race's objects go in this order, the
// physics world after the track and the entities that hold bodies in it.
void TInterfaceMenu::TearDownRace() {
  ClosePopup();
  selectedEntity = nullptr;  // a script may have selected one of the race's entities
  DeleteGlobal(gTInterfaceGame);
  if (gTSoundManager) {
    gTSoundManager->ClearAll();
    gTSoundManager->SetCameraAsListener();
  }
  if (gTSFXManager) gTSFXManager->DeleteAll();
  initSFXScriptFnc();
  DeleteGlobal(gTEntityManager);
  DeleteGlobal(gTrack);
  ReleaseIa();
  DeleteGlobal(gTPhyWorld);
  if (gTScriptManager) {
    gTScriptManager->Close();
    ResetInputControls();
    gTScriptManager->Init();
  }
  if (gTGameMode) gTGameMode->CreateModeScript();
}

// A change of set plays the queued video first; the set is loaded in the first menu frame after it.
void TInterfaceMenu::Update() {
  if (gTrack) TearDownRace();
  if (!requestedInterface[0]) return;
  gGameTop.PauseGame(kPauseInterfaceChange);
  if (!gVideoPlaying) ChangeInterface();
  if (gVideoPlaying) return;
  if (restorePending) {
    restorePending = 0;
    gGameTop.StopAndRestart(restoreWidth, restoreHeight, restoreDepth, 0);
  }
  gGameTop.ResumeGame(kPauseInterfaceChange);
  if (soundsPausedForVideo) {
    Continue();
    soundsPausedForVideo = 0;
  }
  LoadObj(requestedInterface);
  CopyName(previousInterface, currentInterface);
  CopyName(currentInterface, requestedInterface);
  requestedInterface[0] = '\0';
  interfaceManager->InitScripts();
}

void TInterfaceMenu::DropInterfaceSet() {
  if (gTSFXManager) gTSFXManager->DeleteAll();
  initSFXScriptFnc();
  if (popupCallerManager && popupCallerManager == interfaceManager) {
    popupCaller = nullptr;
    popupCallerManager = nullptr;
  }
  DeleteGlobal(interfaceManager);
  progressBars.Clear();  // a bar may stand over an entity of the set
  selectedEntity = nullptr;
  popupSelectedEntity = nullptr;
}

void TInterfaceMenu::ChangeInterface() {
  DropInterfaceSet();
  ResetInputControls();
  if (gVideoQueued) PlayQueuedVideo();
}

// The game's sounds wait while the video plays. The first intro video and every later one play in
// the 640 x 480 mode, the mode of the moment coming back after them; only a mode that was left is
// restored.
void TInterfaceMenu::PlayQueuedVideo() {
  if (Pause()) soundsPausedForVideo = 1;
  gVideoQueued = 0;
  if (gIntroStep == 1 || gIntroStep > 5) {
    restorePending = 1;
    gfx::VideoMode mode;
    gfx::EngineGetVideoModeInfo(&mode, gfx::EngineGetCurrentVideoMode());
    restoreWidth = mode.width;
    restoreHeight = mode.height;
    restoreDepth = mode.depth;
    gGameTop.StopAndRestart(640, 480, 16, 0);
  }
  gVideoTargetCamera = gTRenderEngine && gTRenderEngine->interfaceCamera ? gTRenderEngine->interfaceCamera->camera : nullptr;
  gVideoTargetRaster = gVideoTargetCamera ? gVideoTargetCamera->raster : nullptr;
  PlayVideo(gQueuedVideoName, gQueuedSoundName[0] ? gQueuedSoundName : nullptr);
  gQueuedVideoName[0] = gQueuedSoundName[0] = '\0';
}

void TInterfaceMenu::ClearInterface() {
  DropInterfaceSet();
  popupCaller = nullptr;
  popupCallerManager = nullptr;
  if (gTText) gTText->ClearTexts();
}

void TInterfaceMenu::LoadObj(const char* name) {
  if (!interfaceManager) interfaceManager = new TEntityManager;
  if (!interfaceManager->LoadObj(name)) DebugPrintf("Pb dans LoadObj(%s)", name ? name : "(null)");
}

void TInterfaceMenu::AddDefaultPlayer(int16_t aiDriving) {
  if (players.Find(NameHash64("Player1"))) return;
  auto* setup = static_cast<TPlayerSetup*>(std::calloc(1, sizeof(TPlayerSetup)));
  if (!setup) return;
  std::strcpy(setup->name, "Player1");
  std::strcpy(setup->model, "vul.dff");
  std::strcpy(setup->script, "vul");
  std::strcpy(setup->module1, "Module01");
  std::strcpy(setup->module2, "Module02");
  std::strcpy(setup->module3, "Module03");
  setup->gridPosition = 8;
  setup->aiDriving = aiDriving;
  setup->flags = 1;
  TIniFile ini;
  if (ini.Load("Game.ini") && ini.GetNumber("PlayerIA") != 0) {
    setup->flags = 3;
    std::strcpy(setup->behaviour1, "IA_Neutre");
    std::strcpy(setup->behaviour2, "Moden");
  }
  if (!players.InsertUnique(NameHash64("Player1"), setup)) std::free(setup);
}
