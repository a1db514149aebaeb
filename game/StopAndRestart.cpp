/*
 * Changes the full-screen resolution by stopping the graphics kit and building it again around the
 * new mode. StopAndRestart leaves at once when windowed, without an engine or when the mode is
 * already current. Otherwise it notes the device and mode, tears down, resets the view settings,
 * selects the mode, starts the engine, fits the window and rebuilds. The steps share the engine
 * and the global text, effects and menu objects, which do not all exist between TearDown and
 * Rebuild.
 */
#include "game/StopAndRestart.h"

#include "core/AppState.h"
#include "core/BfzFileFunctions.h"
#include "core/DebugLog.h"
#include "render/GraphicsValues.h"
#include "render/TRenderEngine.h"
#include "render/TSortedAtomics.h"
#include "frontend/TBackup.h"
#include "frontend/TInterfaceMenu.h"
#include "frontend/TText.h"
#include "gfx/Engine.h"
#include "gfx/TexDictionary.h"
#include "os/Window.h"
#include "script/EntityNames.h"
#include "sfx/TSFXManager.h"
#include "sound/TSoundManager.h"

namespace {

constexpr float kRestartClipDistance = 500;

gfx::VideoMode CurrentVideoMode() {
  gfx::VideoMode mode;
  gfx::EngineGetVideoModeInfo(&mode, gfx::EngineGetCurrentVideoMode());
  return mode;
}

// The first exclusive mode of the current device with exactly that size and depth, or -1.
int FindExclusiveMode(int32_t width, int32_t height, int32_t depth) {
  // Size and depth must all match: a mode of the right size at another depth is passed over, and
  // no nearest mode is tried.
  for (int index = 0; index < gfx::EngineGetNumVideoModes(); ++index) {
    gfx::VideoMode mode;
    if (gfx::EngineGetVideoModeInfo(&mode, index) && (mode.flags & gfx::kVideoModeExclusive) &&
        mode.width == width && mode.height == height && mode.depth == depth)
      return index;
  }
  return -1;
}

// Everything made with the running kit goes before it stops.
void TearDown(TRenderEngine& engine) {
  if (gTInterfaceMenu) gTInterfaceMenu->DestroyDrawingObjects();
  engine.ReleaseTexDictionary();
  engine.DestroyWorlds();
  // Deleted and set to null together, so that code testing gTText during the restart finds no text
  // object rather than a dangling pointer.
  delete gTText;
  gTText = nullptr;
  engine.ClearTexts();
  engine.modelCache.Clear();  // the models stay with the entities that use them
  delete gTSFXManager;
  gTSFXManager = nullptr;
  gSelectedEntities.Clear();
  gfx::TexDictionary::ForAllDictionaries([](gfx::TexDictionary* dictionary) {
    TRenderEngine::ReleaseTexDictionary(dictionary);
    return true;
  });
  engine.StopKit();
}

// Puts the view back to fixed starting values, whatever the last race had set. The backup's
// clipping ratio then adjusts the clip distance, while baseClipDistance keeps the unadjusted 500.
void ResetSettings(TRenderEngine& engine) {
  engine.baseClipDistance = engine.clipDistance = kRestartClipDistance;
  if (gTBackup) engine.clipDistance = ComputeClipDistance(kRestartClipDistance, gTBackup->clippingRatio);
  // Fog starts at two thirds of the adjusted clip distance: 500 gives about 333.
  engine.fogDistance = engine.clipDistance * 2 / 3;
  engine.fogColour[0] = engine.fogColour[1] = engine.fogColour[2] = 0;
  engine.fogColour[3] = 1;
  gSortBias = 0;
  gTSFX_PodLightCount = 1;
}

// Runs between StopKit and Start, so the engine starts in the mode chosen here. The device is
// selected first because the search goes through that device's modes.
void SelectVideoMode(int device, int previousMode, int32_t width, int32_t height, int32_t depth) {
  gfx::EngineSetSubSystem(device);
  const int mode = FindExclusiveMode(width, height, depth);
  if (mode < 0) {
    DebugPrintf("StopAndRestart: impossible de changer la res en %d * %d * %d", width, height, depth);
    // Without a match the earlier mode is set again, and gWindowWidth and gWindowHeight keep their
    // values, so FitWindow then uses the old size.
    gfx::EngineSetVideoMode(previousMode);
    return;
  }
  gfx::EngineSetVideoMode(mode);
  gWindowWidth = width;
  gWindowHeight = height;
  DebugPrintf("StopAndRestart: res changé en %d * %d * %d", width, height, depth);
  const gfx::VideoMode now = CurrentVideoMode();
  DebugPrintf("StopAndRestart relle mode: %d %d %d", now.width, now.height, now.depth);
}

void FitWindow() {
  DebugPrintf("rect adjust: %d %d %d %d ", 0, 0, gWindowWidth, gWindowHeight);
  if (!gHWnd) return;
  gHWnd->MoveAndResize(0, 0, gWindowWidth, gWindowHeight);
  // The client size is read back for the log only; the globals keep the size asked for.
  int width = 0, height = 0;
  gHWnd->GetClientSize(&width, &height);
  DebugPrintf("StopAndRestart nouvelle taille windows: %d %d %d %d ", 0, 0, width, height);
}

// What the running kit needs again: effects, texts, the interface world and the menus' drawing
// objects and default player. The engine's dictionary is Start's.
void Rebuild(TRenderEngine& engine) {
  // Both objects were deleted by TearDown. The text object has to exist before Init and LoadTexts
  // below, and the menu comes last, after the interface world and the texts.
  gTSFXManager = new TSFXManager;
  gTText = new TText;
  engine.CreateInterfaceWorld();
  if (gTSoundManager) gTSoundManager->SetCameraAsListener();
  gTText->Init();
  gTText->LoadTexts();
  if (gTInterfaceMenu) {
    gTInterfaceMenu->AddDefaultPlayer(kRestoredPlayerAiDriving);
    gTInterfaceMenu->InitInterfaceMenu();
  }
}

}  // namespace

// Returns 1 on every path, so the result does not tell a caller whether the resolution changed.
int StopAndRestart(int32_t width, int32_t height, int32_t depth, int32_t fullRestart) {
  if (!gFullScreen || !gTRenderEngine) return 1;
  TRenderEngine& engine = *gTRenderEngine;
  const gfx::VideoMode old = CurrentVideoMode();
  DebugPrintf("StopAndRestart oldmode: %d %d %d", old.width, old.height, old.depth);
  DebugPrintf("StopAndRestart newmode: %d %d %d", width, height, depth);
  if (old.width == width && old.height == height && old.depth == depth) {
    DebugPrintf("StopAndRestart pas de changement de res car oldmode et newmode sont identique");
    return 1;
  }
  // Noted before the teardown: SelectVideoMode selects this same device again and falls back to
  // this mode.
  const int device = gfx::EngineGetCurrentSubSystem();
  const int previousMode = gfx::EngineGetCurrentVideoMode();

  TearDown(engine);
  // The list is read again from the save folder when the menus next ask for it.
  if (fullRestart && gTBackup) gTBackup->ClearPlayerSaveList();
  ResetSettings(engine);
  SelectVideoMode(device, previousMode, width, height, depth);
  engine.Start();
  FitWindow();
  // The restarted kit put its own file functions back.
  InstallArchiveFileFunctions();
  Rebuild(engine);
  return 1;
}
