/*
 * Lets scripts read and change the numbers that govern a pod's modules: type, charging, costs,
 * times, shot and shield. Two routes lead to a module. The SetModule and GetModule functions work
 * on the shared gCurrentModule through Get, Set and SetChecked, or write its fields directly,
 * while the AddPodModule functions find theirs by pod name and slot and add to what it holds. The
 * remaining functions pass saving and loading on to the named pod. AttachScriptFncModules binds
 * them to the scripts.
 */
#include <cmath>

#include "core/DebugLog.h"
#include "core/SaturatedCast.h"
#include "race/TEntityPod.h"
#include "race/TPodModule.h"
#include "script/ScriptBinding.h"
#include "script/ScriptFncPods.h"

// The module values act on gCurrentModule: without one a setter does nothing and a getter gives 0.
namespace {

// The field comes as a pointer to member, so one body serves fields of different types and returns
// the field's own type. T{} is zero for the numbers read here, so a script cannot tell a missing
// module from a stored 0.
template <class T>
T Get(T TPodModule::*field) {
  return gCurrentModule ? gCurrentModule->*field : T{};
}

// T is deduced from both arguments and has to come out the same, so a caller whose value has
// another type than the field converts it first, as SetModuleMissileDeflection does. The value is
// stored as given, without limits.
template <class T>
void Set(T TPodModule::*field, T value) {
  if (gCurrentModule) gCurrentModule->*field = value;
}

// The same, telling the debug log of a value its setter has to bring within limits.
template <class T>
void SetChecked(const char* function, void (TPodModule::*setter)(T), T value, bool outOfRange) {
  // Tested before the log, so a call without a module stays silent even when its value is out of
  // range.
  if (!gCurrentModule) return;
  // The call goes on after the message with the value unchanged: outOfRange decides only about the
  // log, and limiting is left to the module's setter.
  if (outOfRange) DebugPrintf("%s - Attention la valeur passée est hors limite !", function);
  (gCurrentModule->*setter)(value);
}

void SetModuleType(int32_t type) { SetChecked("SetModuleType", &TPodModule::SetModuleType, type, type >= 3); }
int32_t GetModuleType() { return Get(&TPodModule::moduleType); }

void SetModuleChargingType(int32_t type) {
  SetChecked("SetModuleChargingType", &TPodModule::SetChargingType, type, type >= 3);
}
int32_t GetModuleChargingType() { return Get(&TPodModule::chargingType); }

// Replaces all five values at once, so a script that wants to change one passes the other four
// again. AddPodModuleConso changes the first four by a difference instead.
void SetModuleConso(float energyCost, float lifeCost, float energyPerSecond, float lifePerSecond, int32_t fifth) {
  if (!gCurrentModule) return;
  gCurrentModule->energyCost = energyCost;
  gCurrentModule->lifeCost = lifeCost;
  gCurrentModule->energyPerSecond = energyPerSecond;
  gCurrentModule->lifePerSecond = lifePerSecond;
  gCurrentModule->fifthConsumption = fifth;
}

void SetModuleTime(float reloadTime, float startDelay, float duration) {
  if (!gCurrentModule) return;
  gCurrentModule->reloadTime = reloadTime;
  gCurrentModule->startDelay = startDelay;
  gCurrentModule->duration = duration;
}

void SetModuleChargingTimingDelayed(float seconds) {
  SetChecked("SetModulechargingTimingDelayed", &TPodModule::SetMaxChargeTime, seconds, seconds < 0);
}
float GetModuleChargingTimingDelayed() { return Get(&TPodModule::maxChargeTime); }

void SetModuleActiveConsoNrjDelayedMin(float cost) {
  SetChecked("SetModuleActiveConsoNrjDelayedMin", &TPodModule::SetMinEnergyCost, cost, cost < 0);
}
float GetModuleActiveConsoNrjDelayedMin() { return Get(&TPodModule::minEnergyCost); }

// The minimum is read back as an integer, so the test looks at the whole part: -0.5 truncates to
// zero and is not reported, while -1.2 truncates to -1 and is.
void SetModuleValTirDelayedMin(float value) {
  SetChecked("SetModuleValTirDelayedMin", &TPodModule::SetMinShotValue, value, std::trunc(value) < 0);
}
int32_t GetModuleValTirDelayedMin() { return Get(&TPodModule::minShotValue); }

void SetModuleValTir(int32_t value) { Set(&TPodModule::shotValue, value); }
int32_t GetModuleValTir() { return Get(&TPodModule::shotValue); }
void SetModuleValTirNRJ(int32_t value) { Set(&TPodModule::shotEnergy, value); }
int32_t GetModuleValTirNRJ() { return Get(&TPodModule::shotEnergy); }
void SetModuleSpeedLoss(float value) { Set(&TPodModule::speedLoss, value); }
float GetModuleSpeedLoss() { return Get(&TPodModule::speedLoss); }
void SetModuleFreezeTime(float value) { Set(&TPodModule::freezeTime, value); }
float GetModuleFreezeTime() { return Get(&TPodModule::freezeTime); }
void SetModuleDegaToNrj(int32_t value) { Set(&TPodModule::damageToEnergy, value); }
int32_t GetModuleDegaToNrj() { return Get(&TPodModule::damageToEnergy); }

void SetModuleRatioDegaToNrj(float ratio) {
  SetChecked("SetModuleRatioDegaToNrj", &TPodModule::SetDamageToEnergyRatio, ratio, ratio > 1.0f);
}
float GetModuleRatioDegaToNrj() { return Get(&TPodModule::damageToEnergyRatio); }

// The arguments are worked out before SetChecked tests for a module, so the range test needs
// gCurrentModule checked in front or it would read through null. The limit is the maximum in force
// at the call: with 100, a value of 120 is reported and 100 is not.
void SetModuleCurrentLifePointsShield(int32_t points) {
  SetChecked("SetModuleCurrentLifePointsShield", &TPodModule::SetCurrentShieldPoints, points,
             gCurrentModule && points > gCurrentModule->maxShieldPoints);
}
int32_t GetModuleCurrentLifePointsShield() { return Get(&TPodModule::currentShieldPoints); }

// A current shield below the new maximum is raised to it, and said so.
void SetModuleMaxLifePointsShield(int32_t points) {
  // The comparison uses the current points as they stand before the setter runs: at 50 points a
  // new maximum of 80 is reported, one of 50 or 30 is not.
  SetChecked("SetModuleMaxLifePointsShield", &TPodModule::SetMaxShieldPoints, points,
             gCurrentModule && gCurrentModule->currentShieldPoints < points);
}
int32_t GetModuleMaxLifePointsShield() { return Get(&TPodModule::maxShieldPoints); }

// The field is written as one byte, so the low eight bits of the script's integer are kept: 300 is
// stored as 44.
void SetModuleMissileDeflection(int32_t value) { Set(&TPodModule::missileDeflection, static_cast<uint8_t>(value)); }
uint8_t GetModuleMissileDeflection() { return Get(&TPodModule::missileDeflection); }

// The module in a slot (0 to 2) of the named pod, or null.
TPodModule* PodModule(const char* podName, int32_t slot) {
  TEntityPod* pod = PodNamed(podName);
  // The slot is a script's number, so its bounds are tested before the array is indexed.
  return pod && slot >= 0 && slot < kModuleSlotCount ? pod->modules[slot] : nullptr;
}

// Negative amounts lower the costs and repeated calls add up; the sums are not bounded here.
// fifthConsumption has no part in this.
void AddPodModuleConso(const char* podName, int32_t slot, float energyCost, float lifeCost, float energyPerSecond,
                       float lifePerSecond) {
  if (TPodModule* module = PodModule(podName, slot)) {
    module->energyCost += energyCost;
    module->lifeCost += lifeCost;
    module->energyPerSecond += energyPerSecond;
    module->lifePerSecond += lifePerSecond;
  }
}

void AddPodModuleTime(const char* podName, int32_t slot, float reloadTime, float startDelay, float duration) {
  if (TPodModule* module = PodModule(podName, slot)) {
    module->reloadTime += reloadTime;
    module->startDelay += startDelay;
    module->duration += duration;
  }
}

// The sum is made in double, which holds the sum of two 32-bit integers exactly where int32_t
// could overflow: 2147483000 plus 1000 is stored as 2147483647.
void AddPodModuleValTir(const char* podName, int32_t slot, int32_t value) {
  // A script's sum beyond the integers stops at their ends.
  if (TPodModule* module = PodModule(podName, slot))
    module->shotValue = SaturatedCast<int32_t>(static_cast<double>(module->shotValue) + value);
}

void SavePodProperties(const char* podName) {
  if (TEntityPod* pod = PodNamed(podName)) pod->SavePodProperties();
}
void LoadPodCombo(const char* podName) {
  if (TEntityPod* pod = PodNamed(podName)) pod->LoadPodCombo();
}
void LoadPodConfig(const char* podName) {
  if (TEntityPod* pod = PodNamed(podName)) pod->LoadPodConfig();
}

void LoadPodProperties(const char* name, const char* file) {
  if (TEntityPod* pod = PodNamed(name)) pod->LoadPodProperties(file);
}

}  // namespace

// The functions above have internal linkage, so they are reached from outside through this
// binding, and a new script function needs its line here. Get, Set, SetChecked and PodModule are
// helpers and stay unbound.
void AttachScriptFncModules() {
  SV_ATTACH_SCRIPT_BODY(LoadPodProperties);
  SV_ATTACH_SCRIPT_BODY(SetModuleType);
  SV_ATTACH_SCRIPT_BODY(GetModuleType);
  SV_ATTACH_SCRIPT_BODY(SetModuleChargingType);
  SV_ATTACH_SCRIPT_BODY(GetModuleChargingType);
  SV_ATTACH_SCRIPT_BODY(SetModuleConso);
  SV_ATTACH_SCRIPT_BODY(SetModuleTime);
  SV_ATTACH_SCRIPT_BODY(SetModuleChargingTimingDelayed);
  SV_ATTACH_SCRIPT_BODY(GetModuleChargingTimingDelayed);
  SV_ATTACH_SCRIPT_BODY(SetModuleActiveConsoNrjDelayedMin);
  SV_ATTACH_SCRIPT_BODY(GetModuleActiveConsoNrjDelayedMin);
  SV_ATTACH_SCRIPT_BODY(SetModuleValTirDelayedMin);
  SV_ATTACH_SCRIPT_BODY(GetModuleValTirDelayedMin);
  SV_ATTACH_SCRIPT_BODY(SetModuleValTir);
  SV_ATTACH_SCRIPT_BODY(GetModuleValTir);
  SV_ATTACH_SCRIPT_BODY(SetModuleValTirNRJ);
  SV_ATTACH_SCRIPT_BODY(GetModuleValTirNRJ);
  SV_ATTACH_SCRIPT_BODY(SetModuleSpeedLoss);
  SV_ATTACH_SCRIPT_BODY(GetModuleSpeedLoss);
  SV_ATTACH_SCRIPT_BODY(SetModuleFreezeTime);
  SV_ATTACH_SCRIPT_BODY(GetModuleFreezeTime);
  SV_ATTACH_SCRIPT_BODY(SetModuleDegaToNrj);
  SV_ATTACH_SCRIPT_BODY(GetModuleDegaToNrj);
  SV_ATTACH_SCRIPT_BODY(SetModuleRatioDegaToNrj);
  SV_ATTACH_SCRIPT_BODY(GetModuleRatioDegaToNrj);
  SV_ATTACH_SCRIPT_BODY(SetModuleCurrentLifePointsShield);
  SV_ATTACH_SCRIPT_BODY(GetModuleCurrentLifePointsShield);
  SV_ATTACH_SCRIPT_BODY(SetModuleMaxLifePointsShield);
  SV_ATTACH_SCRIPT_BODY(GetModuleMaxLifePointsShield);
  SV_ATTACH_SCRIPT_BODY(SetModuleMissileDeflection);
  SV_ATTACH_SCRIPT_BODY(GetModuleMissileDeflection);
  SV_ATTACH_SCRIPT_BODY(AddPodModuleConso);
  SV_ATTACH_SCRIPT_BODY(AddPodModuleTime);
  SV_ATTACH_SCRIPT_BODY(AddPodModuleValTir);
  SV_ATTACH_SCRIPT_BODY(SavePodProperties);
  SV_ATTACH_SCRIPT_BODY(LoadPodCombo);
  SV_ATTACH_SCRIPT_BODY(LoadPodConfig);
}
