// Script functions of the menus' popup: open it, read and change its value, end it.
#include "core/GameState.h"
#include "frontend/TInterfaceMenu.h"
#include "race/TEntityManager.h"
#include "script/ScriptBinding.h"
#include "script/ScriptFncPopup.h"

// The opener is the entity whose script runs: the screen's CURRENT in the menus, the race's in a
// race. It is recorded only while the popup is still open: one ended by its own start-up
// scripts has already closed without a callback.
void StartPopup(const char* name, int32_t value) {
  TInterfaceMenu* menu = gTInterfaceMenu;
  if (!menu || menu->HasPopup()) return;
  TEntityManager* opener = gGameState == 1 ? menu->interfaceManager : gTEntityManager;
  menu->StartPopup(name, value);
  if (!menu->HasPopup()) return;
  menu->popupCaller = opener ? opener->current : nullptr;
  menu->popupCallerManager = opener;
}

namespace {

int8_t SetValuePopup(int32_t value) {
  if (!gTInterfaceMenu) return 0;
  gTInterfaceMenu->popupValue = value;
  return 1;
}

int32_t GetValuePopup() { return gTInterfaceMenu ? gTInterfaceMenu->popupValue : 0; }

void ExitPopup(int32_t code) {
  if (!gTInterfaceMenu) return;
  gTInterfaceMenu->popupRunning = 0;
  gTInterfaceMenu->popupCode = code;
}

}  // namespace

void AttachScriptFncPopup() {
  SV_ATTACH_SCRIPT_BODY(StartPopup);
  SV_ATTACH_SCRIPT_BODY(SetValuePopup);
  SV_ATTACH_SCRIPT_BODY(GetValuePopup);
  SV_ATTACH_SCRIPT_BODY(ExitPopup);
}
