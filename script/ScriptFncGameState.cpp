// Script functions that read the game's state, set the menu camera's projection, and give the
// indexed texts and the text-entry alphabet.
#include <string_view>

#include "core/DebugLog.h"
#include "core/GameState.h"
#include "frontend/TInterfaceMenu.h"
#include "frontend/TText.h"
#include "gfx/Camera.h"
#include "race/TGameMode.h"
#include "render/TRenderEngine.h"
#include "script/ScriptBinding.h"
#include "sfx/TCamera.h"

namespace {

// Only the low byte of gGameState reaches the script.
uint8_t GetPartGame() { return static_cast<uint8_t>(gGameState); }

// 0 stands for no game mode at all.
int32_t GetGameMode() { return gTGameMode ? gTGameMode->modeCode : 0; }

int8_t PlayerWin() { return gTInterfaceMenu && gTInterfaceMenu->lastRaceWon ? 1 : 0; }

uint8_t GetGameState() { return gTInterfaceMenu ? gTInterfaceMenu->interfaceState : 0; }

// The menus draw through the interface camera; a race through the race camera.
int8_t SetInterfCameraProj(const char* kind) {
  TCamera* camera = nullptr;
  if (gTRenderEngine) camera = gTRenderEngine->interfaceCamera ? gTRenderEngine->interfaceCamera : gTRenderEngine->raceCamera;
  // Both the TCamera and the gfx camera inside it must exist, since the projection is set on the
  // inner one.
  if (!camera || !camera->camera) {
    DebugPrintf("SCRIPT ERROR in SetInterfCameraProj(): Can't set the camera projection type !");
    return 0;
  }
  // Only the exact capitals "ORTHO" give the parallel projection; any other text, or null, gives
  // perspective.
  const bool ortho = kind && std::string_view(kind) == "ORTHO";
  camera->camera->projection = ortho ? gfx::Projection::Parallel : gfx::Projection::Perspective;
  return 1;
}

const char* GetText(int32_t index) { return gTText ? gTText->GetTextAtIndex(index) : nullptr; }

// The metric is only tested for null; its text has no effect on which alphabet is loaded.
int8_t BuildAlphabet(const char* metric) {
  if (!metric) {
    DebugPrintf("SCRIPT ERROR in BuildAlphabet: metric is NULL !");
    return 0;
  }
  return gTText && gTText->LoadAlphabet(0) ? 1 : 0;
}

// Gives 0 until an alphabet is loaded, so a script that counts from 0 up to this size asks for no
// character too early.
int32_t GetAlphaSize() { return gTText && gTText->alphabet ? gTText->alphabetSize : 0; }

int32_t GetAlphaChar(int32_t position) {
  if (!gTText || !gTText->alphabet || position < 0 || position >= gTText->alphabetSize) {
    DebugPrintf("SCRIPT ERROR in GetAlphaChar: character index not valid !");
    // A bad position yields a space, so the script still gets a printable character.
    return ' ';
  }
  // Read as unsigned so that characters above 127 stay positive: the byte 0xE9 gives 233, not -23.
  return static_cast<uint8_t>(gTText->alphabet[position]);
}

}  // namespace

void AttachScriptFncGameState() {
  SV_ATTACH_SCRIPT_BODY(GetPartGame);
  SV_ATTACH_SCRIPT_BODY(GetGameMode);
  SV_ATTACH_SCRIPT_BODY(PlayerWin);
  SV_ATTACH_SCRIPT_BODY(GetGameState);
  SV_ATTACH_SCRIPT_BODY(SetInterfCameraProj);
  SV_ATTACH_SCRIPT_BODY(GetText);
  SV_ATTACH_SCRIPT_BODY(BuildAlphabet);
  SV_ATTACH_SCRIPT_BODY(GetAlphaSize);
  SV_ATTACH_SCRIPT_BODY(GetAlphaChar);
}
