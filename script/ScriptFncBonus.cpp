// Script functions of the bonuses on the track.
#include "core/DebugLog.h"
#include "race/TEntityBonus.h"
#include "script/EntityNames.h"
#include "script/ScriptBinding.h"

namespace {

// "CURRENT" and "SELECTED" resolve whatever their kind: only a bonus is taken off.
void OffTheBonus(const char* name) {
  auto* bonus = dynamic_cast<TEntityBonus*>(GetBonusByName(name));
  if (!bonus) {
    DebugPrintf("Error in IsEntityEnterInBonus: the_bonus is NULL !\n");
    return;
  }
  bonus->OffTheBonus();
}

}  // namespace

void AttachScriptFncBonus() { SV_ATTACH_SCRIPT_BODY(OffTheBonus); }
