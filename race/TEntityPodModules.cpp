/*
 * Runs a pod's module actions as a state machine kept in moduleState. TriggerModule, ChangeModule
 * and StopModule only check and set that state; UpdateModules, called once per update, then passes
 * the pod and its active module to the step for the state, which does its work and chooses the
 * next one. An action goes from requested through starting, delayed and running to stopping and
 * back to ready. Its cost is paid at starting, its script is activated after the delay, and the
 * properties it may change are put back at both ends. The rest builds script and animation names
 * from the model and module names.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/FrameTime.h"
#include "core/NameHash.h"
#include "core/SaturatedCast.h"
#include "render/TRenderEngine.h"
#include "frontend/TInterfaceGame.h"
#include "gfx/Random.h"
#include "input/TInputPC.h"
#include "netgame/TNetworkManager.h"
#include "physics/TPhyPod.h"
#include "race/PodScriptCalls.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "race/TPodModule.h"
#include "script/ScriptFncChance.h"
#include "script/ScriptFncEntityAnim.h"
#include "script/ScriptFncSound.h"
#include "script/TScriptManager.h"
#include "script/TScriptObject.h"
#include "sfx/TCamera.h"
#include "sound/TSoundManager.h"

namespace {

// The module controls of the two local players.
constexpr int32_t kModuleControl = 9;
constexpr int32_t kModuleControlLocal2 = 48;
// Race camera events of the speed module.
constexpr int32_t kCameraSpeedModuleOn = 7;
constexpr int32_t kCameraSpeedModuleOff = 8;

// What a switch between two modules plays.
struct TModuleTransition {
  int32_t from;
  int32_t to;
  // Appended to the model file name without its extension to give the animation's name.
  const char* animSuffix;
  const char* sound;
  // Played for a player's pod only, with the probability read through the member pointer at the
  // moment of the switch, so the table itself can stay constant.
  const char* comment;
  float TCommentatorProbs::*probability;
};

// One row for each ordered pair of different modules. The sound and the comment depend on the
// target alone, the animation on both ends.
constexpr TModuleTransition kTransitions[] = {
    {kModuleAttack, kModuleDefence, "_atd", "ModulDEF", "V_Mode1", &TCommentatorProbs::shieldMode},
    {kModuleAttack, kModuleSpeed, "_ats", "ModulVIT", "V_Mode3", &TCommentatorProbs::speedMode},
    {kModuleDefence, kModuleAttack, "_dta", "ModulATT", "V_Mode2", &TCommentatorProbs::attackMode},
    {kModuleDefence, kModuleSpeed, "_dts", "ModulVIT", "V_Mode3", &TCommentatorProbs::speedMode},
    {kModuleSpeed, kModuleAttack, "_sta", "ModulATT", "V_Mode2", &TCommentatorProbs::attackMode},
    {kModuleSpeed, kModuleDefence, "_std", "ModulDEF", "V_Mode1", &TCommentatorProbs::shieldMode},
};

// Null when both modules are the same or one is unknown; ChangeModule then leaves the state as it
// is.
const TModuleTransition* FindTransition(int32_t from, int32_t to) {
  for (const TModuleTransition& t : kTransitions)
    if (t.from == from && t.to == to) return &t;
  return nullptr;
}

// The clocks count milliseconds while the module times are in seconds: 1500 reads as 1.5.
float Seconds(const TGameStopwatch& clock) { return static_cast<float>(clock.Elapsed()) * 0.001f; }

// The second local player holds his own module control; every other pod follows the first
// player's, as computer pods never charge or hold.
bool ModuleControlHeld(const TEntityPod& pod) {
  const int32_t control = (pod.flags & kEntityPlayerLocal2) ? kModuleControlLocal2 : kModuleControl;
  return ControlActive(control);
}

bool FollowedByDisplay(const TEntityPod* pod) { return gTInterfaceGame && gTInterfaceGame->pod == pod; }

void RaceCameraEvent(int32_t code) {
  if (gTRenderEngine && gTRenderEngine->raceCamera) gTRenderEngine->raceCamera->SetEvent(code, 0);
}

void PlaySoundAt(TEntityPod* pod, const char* sound) {
  if (gTSoundManager) gTSoundManager->Play3DSound(sound, nullptr, pod, nullptr, 0, -1);
}

// Does nothing outside a network game. The event is signed with the local player's number, so
// callers must keep remote pods from posting.
void PostGameEvent(uint8_t kind, int32_t c, int32_t d) {
  if (!TNetworkManager::isInitialized()) return;
  TGameEvent event;
  event.kind = kind;
  event.values[0] = gNetLocalPlayer;
  event.values[2] = c;
  event.values[3] = d;
  TNetworkManager::addEvent(event);
}

// The length of the model file name less its extension: the base of the pod's animation and
// configuration names.
int ModelStemLength(const TEntityPod& pod) {
  // The extension is taken to be four characters with its dot: "pod.dff" gives 3. A name of four
  // characters or fewer gives 0, which makes "%.*s" print nothing.
  const size_t length = std::strlen(pod.modelFile.c_str());
  return length > 4 ? static_cast<int>(length - 4) : 0;
}

// The Init of the module script of that name, when it exists; true when it did.
bool InitModuleScript(const char* name) {
  TScriptObject* script = gTScriptManager ? gTScriptManager->CreateScriptObject(name, kModuleFolder) : nullptr;
  if (script) script->Init();
  return script != nullptr;
}

void RegenerateLife(TEntityPod& pod) {
  pod.life += gFrameTime * pod.lifeRegeneration;
  if (pod.life > pod.maxLife) {
    pod.life = pod.maxLife;
  } else {
    // Each side heals at half the rate of life, and only while life is below its maximum. With 4
    // units per second and a frame of 0.05 s, life gains 0.2 and each side loses 0.1.
    pod.leftDamage -= gFrameTime * pod.lifeRegeneration * 0.5f;
    pod.rightDamage -= gFrameTime * pod.lifeRegeneration * 0.5f;
  }
}

// Drops the request and gives the pod the regeneration it would have had if ready. The complaint
// is for lack of energy only; a module that is still reloading is refused silently.
void RefuseAction(TEntityPod& pod, const TPodModule& module) {
  if (pod.energy <= module.energyCost) pod.ComplainEnergy();
  pod.Regenerate();
  pod.moduleState = kModuleReady;
}

void RestoreChargedValues(TPodModule& module) {
  module.energyCost = module.savedEnergyCost;
  module.lifeCost = module.savedLifeCost;
  module.duration = module.savedDuration;
  module.shotValue = module.savedShotValue;
}

// Only a charged module stays in this state, gathering charge for as long as the control is held;
// the others go straight on to starting.
void UpdateRequested(TEntityPod& pod, TPodModule& module) {
  if (module.chargingType != kChargingCharged) {
    pod.moduleState = kModuleStarting;
    return;
  }
  // Tested at each update, not just the first, so a charge is also dropped when energy falls to
  // the minimum cost while the control is held.
  if (!(Seconds(pod.coolDownClock) > module.reloadTime && module.minEnergyCost < pod.energy)) {
    RefuseAction(pod, module);
    return;
  }
  if (module.charge < module.maxChargeTime) module.charge += gFrameTime;
  else if (module.charge > module.maxChargeTime) module.charge = module.maxChargeTime;
  // The flag is set by a release and cleared here, so the shot value is saved once, at the start
  // of a charge.
  if (gModuleChargeStart) {
    module.savedShotValue = module.shotValue;
    gModuleChargeStart = 0;
  }
  // Without a charge time there is nothing to wait for: the charge is full at once.
  module.chargeRatio = module.maxChargeTime > 0 ? module.charge / module.maxChargeTime : 1.0f;
  if (ModuleControlHeld(pod)) return;
  const float r = module.chargeRatio;
  // Kept before the scaling below overwrites them; RestoreChargedValues needs them if the start is
  // refused.
  module.savedEnergyCost = module.energyCost;
  module.savedLifeCost = module.lifeCost;
  module.savedDuration = module.duration;
  // Goes from the minimum cost at no charge to the full cost at full charge: with 10 and 40, a
  // ratio of 0.5 costs 25.
  module.energyCost = (module.energyCost - module.minEnergyCost) * r + module.minEnergyCost;
  // The difference is taken in 64 bits because two 32-bit values far apart would overflow.
  module.shotValue = SaturatedCast<int32_t>(static_cast<float>(int64_t{module.shotValue} - module.minShotValue) * r +
                                           static_cast<float>(module.minShotValue));
  // Life cost and duration have no minimum and shrink towards 0: 6 s at a ratio of 0.5 becomes 3
  // s.
  module.lifeCost *= r;
  module.duration *= r;
  // A pod that cannot pay the scaled cost spends all it has, so the energy test in UpdateStarting
  // still passes.
  if (module.energyCost > pod.energy) module.energyCost = pod.energy;
  gModuleChargeStart = 1;
  pod.moduleState = kModuleStarting;
}

void UpdateStarting(TEntityPod& pod, TPodModule& module) {
  // Energy may be spent down to exactly 0, but life must stay above 0 after paying.
  if (!(pod.energy >= module.energyCost && pod.life > module.lifeCost)) {
    // A charged action that cannot start gets its own values back, so the next charge scales
    // those and not these.
    if (module.chargingType == kChargingCharged) RestoreChargedValues(module);
    RefuseAction(pod, module);
    return;
  }
  // The reload time here binds only the module used last; a different one may start at once. As
  // lastModuleUsed begins at -1, a pod's first action does not wait.
  if (pod.lastModuleUsed == pod.activeModule && Seconds(pod.coolDownClock) < module.reloadTime) {
    pod.moduleState = kModuleReady;
    return;
  }
  const bool network = TNetworkManager::isInitialized();
  // Nothing has been paid yet and the state is unchanged, so the same tests run again at the next
  // update.
  if (network && pod.remote && gNetGameType == 4 && pod.activeModule == kModuleSpeed) return;
  if (pod.activeModule == kModuleSpeed && FollowedByDisplay(&pod)) RaceCameraEvent(kCameraSpeedModuleOn);
  // The sign of the cost is ignored: -20 takes 20 just as 20 does.
  pod.energy -= std::fabs(module.energyCost);
  pod.life -= module.lifeCost;
  module.CallScriptUpdate();
  pod.startClock.Start();
  pod.moduleState = kModuleDelayed;
  pod.notify(kMsgModuleStarted, pod.activeModule, 0);
  if (!network) return;
  // A remote pod does not run its own delay: UpdateModules does nothing in this state, so the
  // action goes on only when something else changes it.
  if (pod.remote) pod.moduleState = kModuleRemoteWait;
  else PostGameEvent(kGameEventModuleStart, 0, 0);
}

void UpdateDelayed(TEntityPod& pod, TPodModule& module) {
  // Recorded before the delay is over, so an action stopped while waiting also counts as the last
  // one used.
  pod.lastModuleUsed = pod.activeModule;
  if (!(Seconds(pod.startClock) > module.startDelay)) return;
  // Dynamics and properties go back to their saved values first, so that this action's changes do
  // not add to those of an earlier one.
  if (TPhyPod* phyPod = pod.GetPhyPod()) phyPod->RestoreModuleDynamic();
  pod.RestorePodProperties();
  // Cleared so that the event below carries a key set during this activation, or 0 when none was
  // set.
  gLastMissileKey = 0;
  module.Activate();
  pod.runClock.Start();
  if (TNetworkManager::isInitialized() && !pod.remote)
    PostGameEvent(kGameEventModuleFired, static_cast<int32_t>(HashLow(gLastMissileKey)),
                  static_cast<int32_t>(HashHigh(gLastMissileKey)));
  pod.moduleState = kModuleRunning;
}

// Each ending here starts the reload clock before StopModule, so the reload time counts from the
// end of the action and not from its start.
void UpdateRunning(TEntityPod& pod, TPodModule& module) {
  pod.energy -= gFrameTime * module.energyPerSecond;
  pod.life -= gFrameTime * module.lifePerSecond;
  if (pod.energy < 0) {
    pod.energy = 0;
    pod.coolDownClock.Start();
    pod.StopModule();
  }
  // Draining never kills.
  if (pod.life < 0) {
    pod.life = 1.0f;
    pod.coolDownClock.Start();
    pod.StopModule();
  }
  // A maximum of 0 means the module has no shield, so having no points left does not end it.
  if (module.maxShieldPoints != 0 && module.currentShieldPoints == 0) {
    pod.coolDownClock.Start();
    pod.StopModule();
  } else if (module.chargingType == kChargingHeld) {
    // A held module has no time limit, and the pod regenerates nothing while it runs.
    if (ModuleControlHeld(pod)) return;
    pod.coolDownClock.Start();
    pod.StopModule();
  } else if (Seconds(pod.runClock) > module.duration) {
    pod.coolDownClock.Start();
    pod.StopModule();
  } else {
    // Regeneration works against the drain: losing 10 energy per second while regaining 4 is a net
    // loss of 6.
    pod.Regenerate();
  }
}

// Undoes the action at the update that follows StopModule. An action stopped before it was
// activated comes through here too, so Deactivate can run without an Activate before it.
void UpdateStopping(TEntityPod& pod, TPodModule& module) {
  if (TPhyPod* phyPod = pod.GetPhyPod()) phyPod->RestoreModuleDynamic();
  pod.RestorePodProperties();
  module.Deactivate();
  pod.moduleState = kModuleReady;
}

// In a network FLAG game a remote pod gains no energy while the local player holds the flag.
void UpdateReady(TEntityPod& pod) {
  const bool flagHeldHere = pod.remote && TNetworkManager::isInitialized() && gNetGameType == 3 && gNetHasFlag;
  // Only energy is held back; life regenerates either way.
  if (!flagHeldHere) pod.energy += gFrameTime * pod.energyRegeneration;
  pod.energy = std::min(pod.energy, pod.maxEnergy);
  RegenerateLife(pod);
}

// The names of the three modules as "a", "b", "c" of the name patterns; false when a slot is empty.
bool ModuleNames(const TEntityPod& pod, const char* names[kModuleSlotCount]) {
  // The names are borrowed from the modules, not copied, so they must not be used after a module
  // is replaced. On false the array may be partly filled.
  for (int32_t slot = 0; slot < kModuleSlotCount; ++slot) {
    if (!pod.modules[slot]) return false;
    names[slot] = pod.modules[slot]->name;
  }
  return true;
}

}  // namespace

void TEntityPod::ChangeModule(int32_t index) {
  // A switch is refused silently while an action, another switch or an animation is still going
  // on.
  if (!animFinished || moduleState != kModuleReady || index == activeModule) return;
  // Any index other than 0 or 1 is sent as 2.
  if (TNetworkManager::isInitialized() && (flags & kEntityPlayer1))
    PostGameEvent(kGameEventModuleChange, index == 0 || index == 1 ? index : 2, 0);
  TRaceCurrentScope scope(this);
  const TModuleTransition* transition = FindTransition(activeModule, index);
  if (!transition) return;
  PlaySoundAt(this, transition->sound);
  if (IsPlayerPod(this) && IsProbable(gCommentatorProbs.*transition->probability))
    PlayVantorComment(transition->comment);
  char animName[256];
  // For "pod.dff", going from attack to speed gives "pod_ats".
  std::snprintf(animName, sizeof animName, "%.*s%s", ModelStemLength(*this), modelFile.c_str(), transition->animSuffix);
  StartEntityAnim(name.c_str(), animName, 1, 1, 1.0f);
  // Without its animation the transition has nothing to wait for but the change time.
  if (!anim.current) animFinished = 1;
  // Must come before the clock restarts and activeModule changes, or the elapsed time would be
  // lost or credited to the new module.
  AddTimeInModule(activeModule);
  stats.moduleTimeClock.Start();
  activeModule = index;
  switchClock.Start();
  moduleState = kModuleSwitching;
}

// Does not restart the clock: a caller that goes on timing must do so, or the same time is counted
// twice.
void TEntityPod::AddTimeInModule(int32_t module) {
  const uint32_t time = static_cast<uint32_t>(stats.moduleTimeClock.Elapsed());
  if (module == kModuleAttack) stats.timeInAttack += time;
  else if (module == kModuleDefence) stats.timeInDefence += time;
  else if (module == kModuleSpeed) stats.timeInSpeed += time;
}

// The slot is not checked and must be below kModuleSlotCount. A null module empties it.
void TEntityPod::ReplaceModule(int32_t slot, TPodModule* module) {
  if (modules[slot]) manager->RetireModule(modules[slot]);
  modules[slot] = module;
}

// Ignored during a switch or another action. Energy, life and reload time are tested by the later
// steps, not here.
void TEntityPod::TriggerModule() {
  if (moduleState == kModuleReady && !modulesBlocked && modules[activeModule]) moduleState = kModuleRequested;
}

// A ready pod has nothing to stop and sends no message. Costs already paid are not given back.
void TEntityPod::StopModule() {
  if (moduleState == kModuleReady) return;
  moduleState = kModuleStopping;
  notify(kMsgModuleStopped, activeModule, 0);
  if (activeModule == kModuleSpeed && FollowedByDisplay(this)) RaceCameraEvent(kCameraSpeedModuleOff);
}

// Takes one step per call: an uncharged action is requested at the first, pays at the second and
// can be activated at the third at the earliest.
void TEntityPod::UpdateModules() {
  TPodModule* module = modules[activeModule];
  gCurrentModule = module;
  switch (moduleState) {
    case kModuleSwitching:
      // Both the change time and the animation must be over, whichever takes longer.
      if (Seconds(switchClock) > moduleChangeTime && animFinished) moduleState = kModuleReady;
      return;
    case kModuleReady:
      // Handled before the test for an empty slot, so a pod without an active module still
      // regenerates.
      UpdateReady(*this);
      return;
    case kModuleRequested:
    case kModuleStarting:
    case kModuleDelayed:
    case kModuleRunning:
    case kModuleStopping:
      break;
    default:
      return;  // waiting for the other station's fire event
  }
  // A slot emptied under a running action leaves nothing to run.
  if (!module) {
    moduleState = kModuleReady;
    return;
  }
  switch (moduleState) {
    case kModuleRequested: UpdateRequested(*this, *module); break;
    case kModuleStarting: UpdateStarting(*this, *module); break;
    case kModuleDelayed: UpdateDelayed(*this, *module); break;
    case kModuleRunning: UpdateRunning(*this, *module); break;
    default: UpdateStopping(*this, *module); break;
  }
}

void TEntityPod::Regenerate() {
  energy = std::min(energy + gFrameTime * energyRegeneration, maxEnergy);
  RegenerateLife(*this);
}

void TEntityPod::ComplainEnergy() {
  if (!IsPlayerPod(this) || !gTSoundManager) return;
  const uint32_t now = static_cast<uint32_t>(raceClock.Elapsed());
  TCommentatorProbs& probs = gCommentatorProbs;
  // The next allowed time moves only when the remark is made; otherwise the pod plays the "Cancel"
  // sound.
  if (now > probs.nextComplaintTime && IsProbable(probs.noEnoughNrj)) {
    PlayVantorComment("V_Energ");
    const uint32_t low = probs.complaintDelayMin / 1000;
    const uint32_t high = probs.complaintDelayMax / 1000;
    // Whole seconds, both ends included: delays of 20000 and 30000 ms give 20 + (0 to 10) s. The
    // maximum must not be below the minimum, or the divisor could become 0.
    probs.nextComplaintTime = now + (low + gfx::Random() % (high - low + 1)) * 1000;
  } else {
    PlaySoundAt(this, "Cancel");
  }
}

void TEntityPod::SavePodProperties() {
  // The values must stay in the order of the fields of TPodProperties. Current life and energy are
  // not part of the set.
  savedProperties = {maxLife,           maxEnergy, energyRegeneration, lifeRegeneration, collisionDamageFactor,
                     missileDamageFactor, moduleChangeTime};
  propertiesSaved = 1;
}

// Until the scripts have saved the properties there is nothing to go back to: restoring the

// empty set would take every property to 0.

void TEntityPod::RestorePodProperties() {
  // The flag stays set after a restore, so one save serves any number of actions until the next
  // save replaces it.
  if (!propertiesSaved) return;
  // Life or energy above a lowered maximum is not cut here but at the next regeneration.
  maxLife = savedProperties.maxLife;
  maxEnergy = savedProperties.maxEnergy;
  energyRegeneration = savedProperties.energyRegeneration;
  lifeRegeneration = savedProperties.lifeRegeneration;
  collisionDamageFactor = savedProperties.collisionDamageFactor;
  missileDamageFactor = savedProperties.missileDamageFactor;
  moduleChangeTime = savedProperties.moduleChangeTime;
}

void TEntityPod::LoadPodCombo() {
  const char* m[kModuleSlotCount];
  if (!ModuleNames(*this, m)) return;
  char names[4][256];
  // Goes from the full combination to pairs. The underscores of an absent module remain: modules
  // a, b and c give "a_b_c", "a_b_", "a__c" and "_b_c".
  std::snprintf(names[0], sizeof names[0], "%s_%s_%s", m[0], m[1], m[2]);
  std::snprintf(names[1], sizeof names[1], "%s_%s_", m[0], m[1]);
  std::snprintf(names[2], sizeof names[2], "%s__%s", m[0], m[2]);
  std::snprintf(names[3], sizeof names[3], "_%s_%s", m[1], m[2]);
  TRaceCurrentScope scope(this);
  // The first script found wins, so a full combination hides the pairs.
  for (const char* name : names)
    if (InitModuleScript(name)) return;
}

void TEntityPod::LoadPodConfig() {
  const char* m[kModuleSlotCount];
  if (!ModuleNames(*this, m)) return;
  const int stem = ModelStemLength(*this);
  const char* model = modelFile.c_str();
  char names[4][256];
  // The same patterns behind the model's stem: "pod_a_b_c", "pod_a_b_", "pod_a__c" and "pod__b_c".
  std::snprintf(names[0], sizeof names[0], "%.*s_%s_%s_%s", stem, model, m[0], m[1], m[2]);
  std::snprintf(names[1], sizeof names[1], "%.*s_%s_%s_", stem, model, m[0], m[1]);
  std::snprintf(names[2], sizeof names[2], "%.*s_%s__%s", stem, model, m[0], m[2]);
  std::snprintf(names[3], sizeof names[3], "%.*s__%s_%s", stem, model, m[1], m[2]);
  TRaceCurrentScope scope(this);
  // Unlike in LoadPodCombo, each script that exists is run, so a pair's settings come after those
  // of the full combination and may override them.
  for (const char* name : names) InitModuleScript(name);
}
