// Script functions of the bonuses on the track.
#include "core/DebugLog.h"
#include "race/TEntityBonus.h"
#include "script/EntityNames.h"
#include "script/ScriptBinding.h"
#include "script/ScriptFncBonus.h"

// dynamic_cast turns both a null entity and an entity of another kind into null, so callers need
// only one test.
TEntityBonus* BonusNamed(const char* name) { return dynamic_cast<TEntityBonus*>(GetBonusByName(name)); }

namespace {

void OffTheBonus(const char* name) {
  TEntityBonus* bonus = BonusNamed(name);
  // A wrong name is logged and the call ends without effect.
  if (!bonus) {
    DebugPrintf("Error in IsEntityEnterInBonus: the_bonus is NULL !\n");
    return;
  }
  bonus->OffTheBonus();
}

}  // namespace

void AttachScriptFncBonus() { SV_ATTACH_SCRIPT_BODY(OffTheBonus); }
