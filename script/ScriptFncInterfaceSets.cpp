// Script functions of the menu screens' interface sets: ask for the next one, and name the
// current and the previous.
#include "core/DebugLog.h"
#include "frontend/TInterfaceMenu.h"
#include "script/ScriptBinding.h"

namespace {

int8_t LoadInterface(const char* name) {
  if (!name || !*name) {
    DebugPrintf("SCRIPT ERROR in LoadInterface: nameInterface is NULL or empty !");
    return 0;
  }
  if (!gTInterfaceMenu) return 0;
  gTInterfaceMenu->SetInterface(name);
  return 1;
}

const char* GetCurrInterfName() { return gTInterfaceMenu ? gTInterfaceMenu->currentInterface : ""; }
const char* GetPrevInterfName() { return gTInterfaceMenu ? gTInterfaceMenu->previousInterface : ""; }

}  // namespace

void AttachScriptFncInterfaceSets() {
  SV_ATTACH_SCRIPT_BODY(LoadInterface);
  SV_ATTACH_SCRIPT_BODY(GetCurrInterfName);
  SV_ATTACH_SCRIPT_BODY(GetPrevInterfName);
}
