// The handling modifiers of pods: each finds the pod by name and acts on its physical pod; a name
// that gives no pod, or a pod without physics, does nothing (the counters then report 0).
#include "physics/TPhyPod.h"
#include "race/TEntityPod.h"
#include "script/ScriptBinding.h"
#include "script/ScriptFncPods.h"

namespace {

// The pointer to member picks which counter of TPhyPod to raise, so one body serves both
// noTurnCount and topSpeedCount. Each call adds one rather than setting a flag: two calls on a
// fresh count of 0 leave 2. The 1 returned says only that a physical pod was found, not what the
// count now is.
int8_t RaiseCount(const char* name, int32_t TPhyPod::*count) {
  TPhyPod* phy = PhyPodNamed(name);
  if (!phy) return 0;
  ++(phy->*count);
  return 1;
}

// Reads the counter that RaiseCount raises. Only its low byte goes back, as a signed byte: 3 gives
// 3, while 200 gives -56, so a script should test the result against 0 rather than for being
// positive.
int8_t CountOf(const char* name, int32_t TPhyPod::*count) {
  TPhyPod* phy = PhyPodNamed(name);
  return phy ? static_cast<int8_t>(phy->*count & 0xFF) : 0;
}

int8_t SetBonusNoTurn(const char* pod) { return RaiseCount(pod, &TPhyPod::noTurnCount); }
int8_t IsBonusNoTurnActivated(const char* pod) { return CountOf(pod, &TPhyPod::noTurnCount); }
int8_t SetBonusTopSpeed(const char* pod) { return RaiseCount(pod, &TPhyPod::topSpeedCount); }
int8_t IsBonusTopSpeedActivated(const char* pod) { return CountOf(pod, &TPhyPod::topSpeedCount); }
// Raises the same counter as SetBonusTopSpeed, so IsBonusTopSpeedActivated cannot tell the two
// apart: one call of each on a count of 0 makes it report 2.
int8_t SetModuleTopSpeed(const char* pod) { return RaiseCount(pod, &TPhyPod::topSpeedCount); }

// Name(pod, value, relative) and Name(pod) call the physical pod's operation of the same name;
// the relative flag is a byte.
#define SV_POD_ADD(Name)                                                   \
  void Name(const char* pod, float value, int32_t relative) {              \
    if (TPhyPod* phy = PhyPodNamed(pod)) phy->Name(value, relative & 0xFF); \
  }
// The one name serves as both the script function and the TPhyPod method, so a method renamed
// there must be renamed in the list below and in the attach function too.
#define SV_POD_RESTORE(Name) \
  void Name(const char* pod) {                  \
    if (TPhyPod* phy = PhyPodNamed(pod)) phy->Name(); \
  }

// Each line defines a whole function. Only the low byte of the relative flag goes on: 1 stays 1,
// but 256 arrives as 0. The Definitive amounts have no Restore function in this list, unlike the
// Temporary, Bonus and Module ones.
SV_POD_ADD(AddDefinitiveSpeed)
SV_POD_ADD(AddDefinitiveAcceleration)
SV_POD_ADD(AddDefinitiveGrip)
SV_POD_ADD(AddDefinitiveBrake)
SV_POD_ADD(AddDefinitiveSideBrake)
SV_POD_ADD(AddTemporarySpeed)
SV_POD_ADD(AddTemporaryAcceleration)
SV_POD_ADD(AddTemporaryGrip)
SV_POD_ADD(AddBonusSpeed)
SV_POD_ADD(AddBonusAcceleration)
SV_POD_ADD(AddBonusGrip)
SV_POD_ADD(AddBonusBrake)
SV_POD_ADD(AddBonusSideBrake)
SV_POD_ADD(AddModuleSpeed)
SV_POD_ADD(AddModuleAcceleration)
SV_POD_ADD(AddModuleGrip)
SV_POD_ADD(AddModuleBrake)
SV_POD_ADD(AddModuleSideBrake)
SV_POD_RESTORE(RestoreTemporarySpeed)
SV_POD_RESTORE(RestoreTemporaryAcceleration)
SV_POD_RESTORE(RestoreTemporaryGrip)
SV_POD_RESTORE(RestoreBonusSpeed)
SV_POD_RESTORE(RestoreBonusAcceleration)
SV_POD_RESTORE(RestoreBonusGrip)
SV_POD_RESTORE(RestoreModuleSpeed)
SV_POD_RESTORE(RestoreModuleAcceleration)
SV_POD_RESTORE(RestoreModuleGrip)
SV_POD_RESTORE(RestoreBonusDynamic)
SV_POD_RESTORE(RestoreModuleDynamic)

#undef SV_POD_ADD
#undef SV_POD_RESTORE

}  // namespace

// The functions above sit in an unnamed namespace, so no other source file can name them and they
// have to be attached here. A new modifier needs both its macro line above and its line in this
// list.
void AttachScriptFncPodDynamics() {
  SV_ATTACH_SCRIPT_BODY(SetBonusNoTurn);
  SV_ATTACH_SCRIPT_BODY(IsBonusNoTurnActivated);
  SV_ATTACH_SCRIPT_BODY(SetBonusTopSpeed);
  SV_ATTACH_SCRIPT_BODY(IsBonusTopSpeedActivated);
  SV_ATTACH_SCRIPT_BODY(SetModuleTopSpeed);
  SV_ATTACH_SCRIPT_BODY(AddDefinitiveSpeed);
  SV_ATTACH_SCRIPT_BODY(AddDefinitiveAcceleration);
  SV_ATTACH_SCRIPT_BODY(AddDefinitiveGrip);
  SV_ATTACH_SCRIPT_BODY(AddDefinitiveBrake);
  SV_ATTACH_SCRIPT_BODY(AddDefinitiveSideBrake);
  SV_ATTACH_SCRIPT_BODY(AddTemporarySpeed);
  SV_ATTACH_SCRIPT_BODY(AddTemporaryAcceleration);
  SV_ATTACH_SCRIPT_BODY(AddTemporaryGrip);
  SV_ATTACH_SCRIPT_BODY(AddBonusSpeed);
  SV_ATTACH_SCRIPT_BODY(AddBonusAcceleration);
  SV_ATTACH_SCRIPT_BODY(AddBonusGrip);
  SV_ATTACH_SCRIPT_BODY(AddBonusBrake);
  SV_ATTACH_SCRIPT_BODY(AddBonusSideBrake);
  SV_ATTACH_SCRIPT_BODY(AddModuleSpeed);
  SV_ATTACH_SCRIPT_BODY(AddModuleAcceleration);
  SV_ATTACH_SCRIPT_BODY(AddModuleGrip);
  SV_ATTACH_SCRIPT_BODY(AddModuleBrake);
  SV_ATTACH_SCRIPT_BODY(AddModuleSideBrake);
  SV_ATTACH_SCRIPT_BODY(RestoreTemporarySpeed);
  SV_ATTACH_SCRIPT_BODY(RestoreTemporaryAcceleration);
  SV_ATTACH_SCRIPT_BODY(RestoreTemporaryGrip);
  SV_ATTACH_SCRIPT_BODY(RestoreBonusSpeed);
  SV_ATTACH_SCRIPT_BODY(RestoreBonusAcceleration);
  SV_ATTACH_SCRIPT_BODY(RestoreBonusGrip);
  SV_ATTACH_SCRIPT_BODY(RestoreModuleSpeed);
  SV_ATTACH_SCRIPT_BODY(RestoreModuleAcceleration);
  SV_ATTACH_SCRIPT_BODY(RestoreModuleGrip);
  SV_ATTACH_SCRIPT_BODY(RestoreBonusDynamic);
  SV_ATTACH_SCRIPT_BODY(RestoreModuleDynamic);
}
