// Script functions of the info files: the settings of tracks, pods and modules read into the
// menus' slots, single values as text and the values of a pod fitted with three modules.
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "core/DebugLog.h"
#include "core/PlainName.h"
#include "frontend/TInterfaceMenu.h"
#include "script/ScriptBinding.h"

namespace {

// The slots live inside the menu, so they are null without one, and each caller must test for that
// before using them.
TInfoSlots* Slots() { return gTInterfaceMenu ? &gTInterfaceMenu->info : nullptr; }

// Loads the file named after a plain name; a name that would reach another folder loads nothing.
int8_t LoadSlot(TInfoSlot& slot, const std::string& path, const char* name) {
  if (!IsPlainName(name)) {
    // Emptying the name makes SlotText refuse the file that was loaded before, so old values are
    // not taken for the new ones.
    slot.name[0] = '\0';
    return 0;
  }
  return static_cast<int8_t>(slot.Load(path.c_str(), name));
}

int8_t LoadTrackInfo(const char* track) {
  if (!track) {
    DebugPrintf("SCRIPT ERROR in LoadTrackInfo(): 'trackName' is NULL !");
    return 0;
  }
  if (!Slots()) return 0;
  // A track named "X" is read from CIRCUITS\X\X.inf. The path is put together before the name is
  // checked, but LoadSlot opens nothing unless the name is plain.
  return LoadSlot(Slots()->track, std::string("CIRCUITS\\") + track + "\\" + track + ".inf", track);
}

// A pod has two files, the .ini and the _Properties.ini, and counts as loaded only when both are.
int8_t LoadPodInfo(const char* pod) {
  if (!pod) {
    DebugPrintf("SCRIPT ERROR in LoadPodInfo(): 'podName' is NULL !");
    return 0;
  }
  if (!Slots()) return 0;
  const std::string base = std::string("PODS\\") + pod + "\\" + pod;
  // The second file is not tried when the first one fails.
  if (LoadSlot(Slots()->pod, base + ".ini", pod) && LoadSlot(Slots()->podProperties, base + "_Properties.ini", pod))
    return 1;
  // Both names are emptied, even if one file was read, so that SlotText cannot serve half a pod or
  // the properties of an earlier one.
  Slots()->pod.name[0] = Slots()->podProperties.name[0] = '\0';
  DebugPrintf("SCRIPT ERROR in LoadPodInfo(): can't load pod info file '%s' !", pod);
  return 0;
}

// The pointer to member picks the slot to fill; fn and kind serve only the error messages.
int8_t LoadModuleSlot(TInfoSlot TInfoSlots::*slot, const char* module, const char* fn, const char* kind) {
  if (!module) {
    DebugPrintf("SCRIPT ERROR in %s(): 'podName' is NULL !", fn);
    return 0;
  }
  if (!Slots()) return 0;
  if (LoadSlot(Slots()->*slot, std::string("PODS\\MODULES\\") + module + ".inf", module)) return 1;
  DebugPrintf("SCRIPT ERROR in %s(): can't load %s info file '%s' !", fn, kind, module);
  return 0;
}
int8_t LoadAttModInfo(const char* m) { return LoadModuleSlot(&TInfoSlots::attack, m, "LoadAttModInfo", "att-module"); }
int8_t LoadDefModInfo(const char* m) { return LoadModuleSlot(&TInfoSlots::defence, m, "LoadDefModInfo", "def-module"); }
int8_t LoadVitModInfo(const char* m) { return LoadModuleSlot(&TInfoSlots::speed, m, "LoadVitModInfo", "vit-module"); }

// Looks for the most specific file that fits the chosen modules and stops at the first that loads.
// The pod's own configuration comes first, then a combination of all three modules, then the
// pairs. An empty text means no module in that place; null is an error.
int8_t UpdateConfAndCombo(const char* pod, const char* attack, const char* defence, const char* speed) {
  if (!pod || !attack || !defence || !speed) {
    DebugPrintf("SCRIPT ERROR in UpdateConfAndCombo(): 'modAttName' or 'modDefName' or 'modVitName' is NULL !");
    return 0;
  }
  if (!Slots()) return 0;
  const bool a = *attack, d = *defence, s = *speed;
  // Each failed try prints an error, so a call that ends with 1 may still have logged some on the
  // way.
  const auto load = [](TInfoSlot& slot, const std::string& name, const char* fn, const char* kind) {
    if (LoadSlot(slot, "PODS\\MODULES\\" + name + ".inf", name.c_str())) return true;
    DebugPrintf("SCRIPT ERROR in %s(): can't load %s info file '%s' !", fn, kind, name.c_str());
    return false;
  };
  const auto combo = [&load](const std::string& name) {
    return load(Slots()->combination, name, "LoadComboInfo", "combo");
  };
  const std::string A = attack, D = defence, S = speed;
  // For pod P with modules A, D and S this is the file P_A_D_S.inf; it needs a pod name and all
  // three modules.
  if (*pod && a && d && s && load(Slots()->configuration, std::string(pod) + "_" + A + "_" + D + "_" + S,
                                   "LoadConfigInfo", "config"))
    return 1;
  if (a && d && s && combo(A + "_" + D + "_" + S)) return 1;
  // The underscores keep each module's place when one is absent: attack and defence give A_D_,
  // attack and speed A__S, defence and speed _D_S. With all three modules fitted but no file for
  // the three, the pairs are still tried in this order.
  if (a && d && combo(A + "_" + D + "_")) return 1;
  if (a && s && combo(A + "__" + S)) return 1;
  if (d && s && combo("_" + D + "_" + S)) return 1;
  // Also reached with fewer than two modules, where nothing was tried.
  return 0;
}

// A key's text from a slot that must hold the named file.
const char* SlotText(const TInfoSlot* slot, const char* name, const char* key, const char* fn, const char* nameArg,
                     const char* what) {
  if (!name) {
    DebugPrintf("SCRIPT ERROR in %s(): '%s' is NULL !", fn, nameArg);
    return nullptr;
  }
  if (!key) {
    DebugPrintf("SCRIPT ERROR in %s(): 'key' is NULL !", fn);
    return nullptr;
  }
  if (!slot) return nullptr;
  // The comparison is case-sensitive: the script must ask with the same spelling the slot holds.
  // This stops it from reading the values of another track, pod or module.
  if (std::strcmp(slot->name, name) != 0) {
    DebugPrintf("SCRIPT ERROR in %s(): '%s' info file must be loaded !", fn, name);
    return nullptr;
  }
  // The text comes from the slot, so a script should not count on it after that slot is loaded
  // again.
  const char* text = slot->Text(key);
  if (!text) DebugPrintf("SCRIPT ERROR in %s(): Can't get '%s' value for %s '%s' !", fn, key, what, name);
  return text;
}

const char* GetTrackInfo(const char* track, const char* key) {
  return SlotText(Slots() ? &Slots()->track : nullptr, track, key, "GetTrackInfo", "trackName", "track");
}
// Reads only the _Properties.ini of the pod; keys of its main .ini are not found through this
// function.
const char* GetPodInfoProp(const char* pod, const char* key) {
  return SlotText(Slots() ? &Slots()->podProperties : nullptr, pod, key, "GetPodInfoProp", "podName", "pod");
}
const char* GetModInfo(int32_t type, const char* module, const char* key) {
  if (type < 0 || type > 2) {
    DebugPrintf("SCRIPT ERROR in GetModInfo(): The type '%d' is out of range !", type);
    return nullptr;
  }
  const TInfoSlot* slot = nullptr;
  // Type 0 is the attack module, 1 the defence module and 2 the speed module.
  if (Slots()) slot = type == 0 ? &Slots()->attack : type == 1 ? &Slots()->defence : &Slots()->speed;
  return SlotText(slot, module, key, "GetModInfo", "modName", "module");
}

// The sum of a key over the modules' slots (and the configuration and combination), plus a
// base key of one slot.
float Sum(const TInfoSlot TInfoSlots::*base, const char* baseKey, std::initializer_list<TInfoSlot TInfoSlots::*> slots,
          const char* key, const char* comboKey) {
  // With a base of 100, modules giving 5, 0 and 10, a combination of 3 and a configuration of 2,
  // the result is 120. Without a menu it is 0.
  const TInfoSlots* s = Slots();
  if (!s) return 0;
  // ModuleSum passes a null base, and then baseKey is not read.
  float sum = base ? (s->*base).Number(baseKey) : 0.0f;
  for (auto slot : slots) sum += (s->*slot).Number(key);
  // The combination and configuration slots are both added in, whichever of them
  // UpdateConfAndCombo filled last.
  sum += s->combination.Number(comboKey) + s->configuration.Number(comboKey);
  return sum;
}
// One module's value plus its bonus. The two keys may differ because a module's file speaks only
// of itself, while a combination covers several modules.
float ModuleSum(TInfoSlot TInfoSlots::*module, const char* key, const char* comboKey) {
  return Sum(nullptr, nullptr, {module}, key, comboKey);
}
// The pod's own value under baseKey, plus the bonus under one shared key from all three modules,
// the combination and the configuration.
float PodSum(TInfoSlot TInfoSlots::*base, const char* baseKey, const char* key) {
  return Sum(base, baseKey, {&TInfoSlots::attack, &TInfoSlots::defence, &TInfoSlots::speed}, key, key);
}

// "NrjConso" is the same key in each module's file; the prefix Att, Vit or Def tells in the
// combination which module is meant.
float GetAMConso() { return ModuleSum(&TInfoSlots::attack, "NrjConso", "AttNrjConso"); }
float GetAMShootValue() { return ModuleSum(&TInfoSlots::attack, "AttValue", "AttValue"); }
float GetVMConso() { return ModuleSum(&TInfoSlots::speed, "NrjConso", "VitNrjConso"); }
float GetVMTurbo() { return ModuleSum(&TInfoSlots::speed, "Turbo", "Turbo"); }
float GetDMConso() { return ModuleSum(&TInfoSlots::defence, "NrjConso", "DefNrjConso"); }
float GetDMProtVsMissile() { return ModuleSum(&TInfoSlots::defence, "ProtVsMissile", "ProtVsMissile"); }
// The pod's name is not asked for: the sum uses whatever LoadPodInfo, the module loaders and
// UpdateConfAndCombo last put in the slots, so scripts must call those first.
float GetPodMaxSpeed() { return PodSum(&TInfoSlots::pod, "VitesseMax", "BmVitMax"); }
float GetPodAccel() { return PodSum(&TInfoSlots::pod, "coefAccel", "BmAccel"); }
float GetPodAerofrein() { return PodSum(&TInfoSlots::pod, "AerofreinCoteCoef", "BmAerofrein"); }
float GetPodAerofreinGD() { return PodSum(&TInfoSlots::pod, "AerofreinCoef", "BmAerofreinGD"); }
float GetPodGrip() { return PodSum(&TInfoSlots::pod, "CoeffDeGrip", "BmGrip"); }
// Life and energy take their base from the _Properties.ini, the driving values above from the main
// .ini.
float GetPodMaxLife() { return PodSum(&TInfoSlots::podProperties, "MaxLife", "BmLife"); }
float GetPodMaxNrj() { return PodSum(&TInfoSlots::podProperties, "MaxEnergie", "BmNrj"); }

}  // namespace

void AttachScriptFncInfoFiles() {
  SV_ATTACH_SCRIPT_BODY(LoadTrackInfo);
  SV_ATTACH_SCRIPT_BODY(LoadPodInfo);
  SV_ATTACH_SCRIPT_BODY(LoadAttModInfo);
  SV_ATTACH_SCRIPT_BODY(LoadDefModInfo);
  SV_ATTACH_SCRIPT_BODY(LoadVitModInfo);
  SV_ATTACH_SCRIPT_BODY(UpdateConfAndCombo);
  SV_ATTACH_SCRIPT_BODY(GetTrackInfo);
  SV_ATTACH_SCRIPT_BODY(GetPodInfoProp);
  SV_ATTACH_SCRIPT_BODY(GetModInfo);
  SV_ATTACH_SCRIPT_BODY(GetAMConso);
  SV_ATTACH_SCRIPT_BODY(GetAMShootValue);
  SV_ATTACH_SCRIPT_BODY(GetVMConso);
  SV_ATTACH_SCRIPT_BODY(GetVMTurbo);
  SV_ATTACH_SCRIPT_BODY(GetDMConso);
  SV_ATTACH_SCRIPT_BODY(GetDMProtVsMissile);
  SV_ATTACH_SCRIPT_BODY(GetPodMaxSpeed);
  SV_ATTACH_SCRIPT_BODY(GetPodAccel);
  SV_ATTACH_SCRIPT_BODY(GetPodAerofrein);
  SV_ATTACH_SCRIPT_BODY(GetPodAerofreinGD);
  SV_ATTACH_SCRIPT_BODY(GetPodGrip);
  SV_ATTACH_SCRIPT_BODY(GetPodMaxLife);
  SV_ATTACH_SCRIPT_BODY(GetPodMaxNrj);
}
