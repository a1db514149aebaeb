#pragma once
#include <cstdint>

class TEntityPod;
class TScriptObject;

// Module slots of a pod.
enum : int32_t {
  kModuleAttack = 0,
  kModuleDefence = 1,
  kModuleSpeed = 2,
  kModuleSlotCount = 3,
};

// Charging types of a module's action.
enum : int32_t {
  kChargingTimed = 0,    // runs for the duration
  kChargingHeld = 1,     // runs while the module control is held
  kChargingCharged = 2,  // charges while held, then starts scaled by the charge
  kChargingUnset = 3,    // behaves as timed
};

// The folder of the modules' script classes.
constexpr const char* kModuleFolder = "PODS\\MODULES\\";

// One of a pod's three modules: its two script objects (the module's class under
// "PODS\MODULES\" and its "_sfx" effect class) and the values those scripts set.
class TPodModule {
 public:
  TPodModule(const char* name, TEntityPod* pod);
  // The script functions lose their module with it.
  ~TPodModule();
  TPodModule(const TPodModule&) = delete;
  TPodModule& operator=(const TPodModule&) = delete;

  // False once a script has replaced the module (retired) or deleted its pod: it runs no more
  // of its scripts.
  bool RunsScripts() const;
  // Init of the module script, then of the effect script.
  void CallScriptInit();
  // Update of both scripts, when the action starts.
  void CallScriptUpdate();
  // Fires the action: active, then Fnc1 of both.
  void Activate();
  // Ends the action: values a charge scaled come back, the shield is full again, then Fnc2.
  void Deactivate();

  // The values the scripts set, with their limits.
  void SetModuleType(int32_t type);            // above 2 becomes 3 (unset)
  void SetChargingType(int32_t type);          // above 2 becomes 3 (unset)
  void SetMaxChargeTime(float seconds);        // negative becomes 0
  void SetMinEnergyCost(float cost);           // negative becomes 0
  void SetMinShotValue(float value);           // truncated; negative becomes 0
  void SetDamageToEnergyRatio(float ratio);    // above 1 becomes 1
  void SetCurrentShieldPoints(int32_t points); // above the maximum becomes the maximum
  void SetMaxShieldPoints(int32_t points);     // raises the current points to it

  char name[64] = {};
  TEntityPod* pod = nullptr;
  bool retired = false;  // replaced in its slot; destroyed at the frame's end
  float energyCost = 0;       // taken when the action starts
  float lifeCost = 0;
  float energyPerSecond = 0;  // drained while the action runs
  float lifePerSecond = 0;
  float reloadTime = 0;       // seconds
  float startDelay = 0;       // seconds
  float duration = 0;         // seconds
  int32_t fifthConsumption = 0;
  TScriptObject* moduleScript = nullptr;
  TScriptObject* effectScript = nullptr;
  int32_t active = 0;         // 1 from firing to stop
  int32_t moduleType = 3;
  int32_t chargingType = kChargingUnset;
  float maxChargeTime = 10.0f;   // ChargingTimingDelayed, seconds
  float minEnergyCost = 0;       // ActiveConsoNrjDelayedMin
  float charge = 0;              // seconds gathered
  float chargeRatio = 0;
  float savedEnergyCost = 0;
  float savedLifeCost = 0;
  float savedDuration = 0;
  int32_t minShotValue = 50;     // ValTirDelayedMin
  int32_t savedShotValue = 0;
  int32_t shotValue = 0;         // ValTir
  int32_t shotEnergy = 0;        // ValTirNRJ: energy taken from a pod this pod's shot hits
  float speedLoss = 0;           // SpeedLoss: slowing of a pod this pod's shot hits
  float freezeTime = 0;          // FreezeTime: freezing of a pod this pod's shot hits
  int32_t damageToEnergy = 0;    // DegaToNrj: the defence module turns damage into energy
  float damageToEnergyRatio = 0; // RatioDegaToNrj, at most 1
  int32_t currentShieldPoints = 0;  // CurrentLifePointsShield
  int32_t maxShieldPoints = 0;      // MaxLifePointsShield
  uint8_t missileDeflection = 0;

 private:
  // The method of the module script, then of the effect script, with CURRENT on the pod.
  void CallScripts(void (TScriptObject::*method)());
};

// The module the module script functions act on.
extern TPodModule* gCurrentModule;
// NameHash64 of the missile a script launched last; 0 before a module fires or a bonus is used.
extern uint64_t gLastMissileKey;
// Set: the next charging frame begins a new charge.
extern int32_t gModuleChargeStart;
