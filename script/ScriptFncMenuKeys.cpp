// Script functions of the menu screens: the navigation keys and the selected entity of the
// screen or of the open popup. While a popup is open only its own scripts see the keys, and the
// selection is the popup's while its scripts run.
#include "core/DebugLog.h"
#include "frontend/MenuPointer.h"
#include "frontend/TInterfaceMenu.h"
#include "input/InputEvents.h"
#include "input/TInputPC.h"
#include "race/TEntity.h"
#include "race/TEntityManager.h"
#include "script/EntityNames.h"
#include "script/ScriptBinding.h"

namespace {

enum : int32_t { kUp = 20, kDown, kLeft, kRight, kEsc, kEnter, kTab, kC };

int8_t Pushed(int32_t control) {
  if (!gTInput || gTInput->GetControl(control) == 0) return 0;
  const TInterfaceMenu* menu = gTInterfaceMenu;
  return menu && menu->HasPopup() && menu->mainInterfaceBlocked ? 0 : 1;
}

void Release(int32_t control) {
  if (gTInput) gTInput->ReleaseControl(control);
}

// The selected entity of the context whose script runs: the popup's or the screen's.
TEntity** ContextSelection() {
  if (!gTInterfaceMenu) return nullptr;
  return gTInterfaceMenu->PopupScriptsRunning() ? &gTInterfaceMenu->popupSelectedEntity
                                                : &gTInterfaceMenu->selectedEntity;
}

int8_t IsSelected() {
  TEntity** selection = ContextSelection();
  if (!selection || !*selection) return 0;
  const TEntityManager* manager =
      gTInterfaceMenu->PopupScriptsRunning() ? gTInterfaceMenu->popupManager : gTInterfaceMenu->interfaceManager;
  return manager && manager->current == *selection ? 1 : 0;
}

int8_t IsEntitySelected(const char* name) {
  if (!name) {
    DebugPrintf("SCRIPT ERROR in IsEntitySelected(): 'entityName' is NULL !");
    return 0;
  }
  TEntity* entity = GetEntityByName(name);
  if (!entity) {
    DebugPrintf("SCRIPT ERROR in IsEntitySelected(): Can't find the entity '%s' !", name);
    return 0;
  }
  TEntity** selection = ContextSelection();
  return selection && *selection == entity ? 1 : 0;
}

int8_t Selected(const char* name) {
  TEntity* entity = GetEntityByName(name);
  TEntity** selection = ContextSelection();
  if (!entity || !selection) return 0;
  *selection = entity;
  return 1;
}

const char* GetSelectedEntity() {
  TEntity** selection = ContextSelection();
  return selection && *selection ? (*selection)->name.c_str() : nullptr;
}

int8_t SetInterfaceEntityShown(const char* name, int32_t visible) {
  TEntity* entity = GetEntityByName(name);
  if (!entity) return 0;
  entity->SetVisible(visible);
  return 1;
}

int8_t HideInterfaceEntity(const char* name) { return SetInterfaceEntityShown(name, 0); }
int8_t ShowInterfaceEntity(const char* name) { return SetInterfaceEntityShown(name, 1); }

int8_t PushUp() { return Pushed(kUp); }
int8_t PushDown() { return Pushed(kDown); }
int8_t PushLeft() { return Pushed(kLeft); }
int8_t PushRight() { return Pushed(kRight); }
int8_t PushEsc() { return Pushed(kEsc); }
int8_t PushEnter() { return Pushed(kEnter); }
int8_t PushTab() { return Pushed(kTab); }
int8_t PushC() { return Pushed(kC); }
void StopUp() { Release(kUp); }
void StopDown() { Release(kDown); }
void StopLeft() { Release(kLeft); }
void StopRight() { Release(kRight); }
void StopEsc() { Release(kEsc); }
void StopEnter() { Release(kEnter); }
void StopTab() { Release(kTab); }
void StopC() { Release(kC); }
int8_t PushUpSelected() { return IsSelected() && PushUp(); }
int8_t PushDownSelected() { return IsSelected() && PushDown(); }
int8_t PushLeftSelected() { return IsSelected() && PushLeft(); }
int8_t PushRightSelected() { return IsSelected() && PushRight(); }
int8_t PushEscSelected() { return IsSelected() && PushEsc(); }
int8_t PushEnterSelected() { return IsSelected() && PushEnter(); }

// 1 while the player works the menus with a joystick (the last key, button or stick that held a
// control was its), so that the menus name its buttons.
int8_t IsPadInUse() { return gTInput && gTInput->JoystickInUse() ? 1 : 0; }

// The mouse on the menus' layout, -1 without a window to point in.
float GetMenuPointerX() {
  TMenuPoint point;
  return MenuPointer(&point) ? point.x : -1;
}
float GetMenuPointerY() {
  TMenuPoint point;
  return MenuPointer(&point) ? point.y : -1;
}
// The left button, which a popup keeps from the screen under it as it keeps the keys.
int8_t PushMouseLeft() {
  const TInterfaceMenu* menu = gTInterfaceMenu;
  if (!input::CurrentMouse().frameButtons[0]) return 0;
  return menu && menu->HasPopup() && menu->mainInterfaceBlocked ? 0 : 1;
}

}  // namespace

void AttachScriptFncMenuKeys() {
  SV_ATTACH_SCRIPT_BODY(IsSelected);
  SV_ATTACH_SCRIPT_BODY(IsEntitySelected);
  SV_ATTACH_SCRIPT_BODY(Selected);
  SV_ATTACH_SCRIPT_BODY(GetSelectedEntity);
  SV_ATTACH_SCRIPT_BODY(HideInterfaceEntity);
  SV_ATTACH_SCRIPT_BODY(ShowInterfaceEntity);
  SV_ATTACH_SCRIPT_BODY(PushUp);
  SV_ATTACH_SCRIPT_BODY(PushDown);
  SV_ATTACH_SCRIPT_BODY(PushLeft);
  SV_ATTACH_SCRIPT_BODY(PushRight);
  SV_ATTACH_SCRIPT_BODY(PushEsc);
  SV_ATTACH_SCRIPT_BODY(PushEnter);
  SV_ATTACH_SCRIPT_BODY(PushTab);
  SV_ATTACH_SCRIPT_BODY(PushC);
  SV_ATTACH_SCRIPT_BODY(StopUp);
  SV_ATTACH_SCRIPT_BODY(StopDown);
  SV_ATTACH_SCRIPT_BODY(StopLeft);
  SV_ATTACH_SCRIPT_BODY(StopRight);
  SV_ATTACH_SCRIPT_BODY(StopEsc);
  SV_ATTACH_SCRIPT_BODY(StopEnter);
  SV_ATTACH_SCRIPT_BODY(StopTab);
  SV_ATTACH_SCRIPT_BODY(StopC);
  SV_ATTACH_SCRIPT_BODY(PushUpSelected);
  SV_ATTACH_SCRIPT_BODY(PushDownSelected);
  SV_ATTACH_SCRIPT_BODY(PushLeftSelected);
  SV_ATTACH_SCRIPT_BODY(PushRightSelected);
  SV_ATTACH_SCRIPT_BODY(PushEscSelected);
  SV_ATTACH_SCRIPT_BODY(PushEnterSelected);
  SV_ATTACH_SCRIPT_BODY(GetMenuPointerX);
  SV_ATTACH_SCRIPT_BODY(GetMenuPointerY);
  SV_ATTACH_SCRIPT_BODY(PushMouseLeft);
  SV_ATTACH_SCRIPT_BODY(IsPadInUse);
}
