/*
 * Runs a pod's module through two script objects and keeps the values they set within limits. A
 * new module becomes the current one at once; its scripts run later, through CallScripts, for
 * Init, Update and both ends of an action. Activate and Deactivate bracket that action, and both
 * change the module's own state first, so the scripts already see the new state.
 */
#include "race/TPodModule.h"

#include <algorithm>
#include <cstdio>

#include "core/DebugLog.h"
#include "core/SaturatedCast.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "race/PodScriptCalls.h"
#include "script/TScriptManager.h"
#include "script/TScriptObject.h"

TPodModule* gCurrentModule = nullptr;
uint64_t gLastMissileKey = 0;
int32_t gModuleChargeStart = 1;

namespace {

TScriptObject* CreateModuleScript(const char* className) {
  return gTScriptManager ? gTScriptManager->CreateScriptObject(className, kModuleFolder) : nullptr;
}
}  // namespace

TPodModule::TPodModule(const char* moduleName, TEntityPod* owner) : pod(owner) {
  std::snprintf(name, sizeof name, "%s", moduleName ? moduleName : "");
  moduleScript = CreateModuleScript(name);
  if (!moduleScript) DebugPrintf("Impossible d'ouvrir le fichier module %s", name);
  // The four extra bytes hold "_sfx": the longest name kept is 63 characters, and 63 + 4 + the
  // ending zero is 68, the buffer's size.
  char effectName[sizeof name + 4];
  std::snprintf(effectName, sizeof effectName, "%s_sfx", name);
  effectScript = CreateModuleScript(effectName);
  // The scripts that attach a module go on setting its values through these two.
  gCurrentModule = this;
  if (gTEntityManager) gTEntityManager->current = pod;
}

TPodModule::~TPodModule() {
  // A module made later has already taken the pointer, and destroying an older one must not clear
  // it.
  if (gCurrentModule == this) gCurrentModule = nullptr;
}

bool TPodModule::RunsScripts() const { return !retired && !(pod && pod->deleted); }

void TPodModule::CallScripts(void (TScriptObject::*method)()) {
  TRaceCurrentScope scope(pod);
  // The module script may replace the module, or delete its pod (making it again, say).
  for (TScriptObject* script : {moduleScript, effectScript})
    if (RunsScripts() && IsLiveScript(script)) (script->*method)();
}

void TPodModule::CallScriptInit() { CallScripts(&TScriptObject::Init); }

void TPodModule::CallScriptUpdate() { CallScripts(&TScriptObject::Update); }

void TPodModule::Activate() {
  active = 1;
  CallScripts(&TScriptObject::Fnc1);
}

void TPodModule::Deactivate() {
  // The saved values start at 0, so only a charged module, whose charge scales the live ones, gets
  // them back.
  if (chargingType == kChargingCharged) {
    energyCost = savedEnergyCost;
    lifeCost = savedLifeCost;
    duration = savedDuration;
    shotValue = savedShotValue;
  }
  currentShieldPoints = maxShieldPoints;
  active = 0;
  charge = 0;
  CallScripts(&TScriptObject::Fnc2);
}

void TPodModule::SetModuleType(int32_t type) { moduleType = std::min(type, 3); }

void TPodModule::SetChargingType(int32_t type) { chargingType = std::min(type, static_cast<int32_t>(kChargingUnset)); }

void TPodModule::SetMaxChargeTime(float seconds) { maxChargeTime = std::max(seconds, 0.0f); }

void TPodModule::SetMinEnergyCost(float cost) { minEnergyCost = std::max(cost, 0.0f); }

// The cast comes before the limit: 12.9 becomes 12, and -3.5 becomes -3, then 0.
void TPodModule::SetMinShotValue(float value) { minShotValue = std::max(SaturatedCast<int32_t>(value), 0); }

void TPodModule::SetDamageToEnergyRatio(float ratio) { damageToEnergyRatio = std::min(ratio, 1.0f); }

// Limited by the maximum of the moment, so the maximum has to be set first: while it is still 0,
// 50 is stored as 0.
void TPodModule::SetCurrentShieldPoints(int32_t points) { currentShieldPoints = std::min(points, maxShieldPoints); }

void TPodModule::SetMaxShieldPoints(int32_t points) {
  maxShieldPoints = points;
  currentShieldPoints = std::max(currentShieldPoints, points);
}
