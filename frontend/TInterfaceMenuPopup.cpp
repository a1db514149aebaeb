// The modal popup over the current screen: opened by a script, run once per frame, ended by a
// script and closed at the next frame, when the opener's script hears of the result.
#include <cstdio>

#include "core/DebugLog.h"
#include "core/GameState.h"
#include "frontend/Camera2d.h"
#include "frontend/TInterfaceMenu.h"
#include "frontend/TText.h"
#include "input/TInputPC.h"
#include "race/TEntity.h"
#include "race/TEntityManager.h"
#include "render/AtomicRenderModes.h"
#include "script/TScriptManager.h"
#include "script/TScriptObject.h"

namespace {

// The opener may have been deleted while the popup was open, alone or with its whole manager:
// only the race's and the screen's managers are still there.
bool StillHeld(const TEntityManager* manager, const TEntity* entity, const TEntityManager* screen) {
  if (!manager || !entity || (manager != gTEntityManager && manager != screen)) return false;
  for (auto* node = manager->entities.head; node; node = node->next)
    if (node->value == entity) return true;
  return false;
}

}  // namespace

int TInterfaceMenu::DimBehindPopup(TCamera* camera) {
  // Half of the picture's light goes: the race stays readable behind the popup's white texts.
  static constexpr gfx::Rgba kDim{0, 0, 0, 128};
  float width = 0, height = 0;
  if (!brush || !path || !Bind2dToCamera(camera, &width, &height)) return 0;
  SetAlphaBlending();
  return FillRect2d(path, brush, 0, 0, width, height, kDim, kDim) ? 1 : 0;
}

void TInterfaceMenu::StartPopup(const char* name, int32_t value) {
  if (popupManager) return;
  ResetInputControls();
  std::snprintf(popupName, sizeof popupName, "%s", name ? name : "");
  popupManager = new TEntityManager;
  popupRunning = 1;
  if (!popupManager->LoadObj(popupName)) DebugPrintf("Pb dans StartPopup LoadObj(%s)", popupName);
  // A popup during a race freezes the race until it closes (a network race runs on: PauseGame).
  if (gGameState != 1) {
    gGameTop.PauseGame(kPausePopup);
    popupPausedGame = 1;
  }
  popupStopwatch.Start();
  popupValue = value;
  // Texts that the popup's scripts print while they start go to the popup's own queue.
  mainInterfaceBlocked = 0;
  popupManager->InitScripts();
  mainInterfaceBlocked = 1;
  UpdatePopup();
}

void TInterfaceMenu::UpdatePopup() {
  if (!popupManager) return;
  if (!popupRunning) {
    ClosePopup();
    return;
  }
  mainInterfaceBlocked = 0;
  popupManager->Update(static_cast<float>(popupStopwatch.Elapsed()));
  mainInterfaceBlocked = 1;
}

// A popup opened in a race is resumed by whatever closes it, also when the race has ended and
// the game is back in the menus by then.
void TInterfaceMenu::ClosePopup() {
  if (!popupManager) return;
  ResetInputControls();
  delete popupManager;
  popupManager = nullptr;
  progressBars.Clear();  // a bar may stand over an entity of the popup
  popupRunning = 0;
  popupSelectedEntity = nullptr;
  if (popupPausedGame) {
    popupPausedGame = 0;
    gGameTop.ResumeGame(kPausePopup);
  }
  mainInterfaceBlocked = 0;
  if (gTText) gTText->ClearPopupTexts();
  TEntity* caller = popupCaller;
  TEntityManager* callerManager = popupCallerManager;
  popupCaller = nullptr;
  popupCallerManager = nullptr;
  if (!StillHeld(callerManager, caller, interfaceManager) || !caller->scriptObject || !gTScriptManager ||
      !gTScriptManager->Owns(caller->scriptObject))
    return;
  TEntity* saved = callerManager->current;
  callerManager->current = caller;
  caller->scriptObject->Popup(popupValue, popupCode, popupName);
  callerManager->current = saved;
}
