// The seven effects seen on the race camera's lens.
#include "core/DebugLog.h"
#include "core/GameState.h"
#include "script/TScriptManager.h"
#include "sfx/TCamera.h"
#include "sfx/TSFXManager.h"
#include "sfx/TSFX_Script.h"

namespace {

struct LensEffect {
  const char* name;
  const char* script;
  const char* registered;
};

// In the order they are created (the camera's effect table).
constexpr LensEffect kLensEffects[kCamFxCount] = {
    {"Bonus_On_Camera", "sfx_cambonus", "camfx_bonus"}, {"Flash_On_Camera", "sfx_camflash", "camfx_flash"},
    {"Blind_On_Camera", "sfx_camblind", "camfx_blind"}, {"Acid_On_Camera", "sfx_camacid", "camfx_acid"},
    {"Rain_On_Camera", "sfx_camrain", "camfx_rain"},    {"Water_On_Camera", "sfx_camwater", "camfx_water"},
    {"Hyper_On_Camera", "sfx_camhyper", "camfx_hyper"},
};

// The order they are registered in.
constexpr TCameraEffect kRegistration[kCamFxCount] = {kCamFxFlash, kCamFxBlind, kCamFxAcid, kCamFxRain,
                                                       kCamFxWater, kCamFxHyper, kCamFxBonus};

}  // namespace

void TCamera::CreateCameraEffects() {
  if (gGameState == 0 || gGameState == 1 || !gTSFXManager) return;
  for (int i = 0; i < kCamFxCount; ++i) {
    auto* effect = new TSFX_Script(kLensEffects[i].name, gTScriptManager, kLensEffects[i].script);
    effects[i] = effect;
  }
  // A refused effect goes at once: the camera never selects what the manager does not own.
  for (TCameraEffect which : kRegistration) {
    if (gTSFXManager->AddSFX(kLensEffects[which].registered, effects[which])) continue;
    DebugPrintf("TCamera::CreateCameraEffects(): %s not loaded", kLensEffects[which].script);
    delete effects[which];
    effects[which] = nullptr;
  }
}
