// What modules, bonuses and race scripts change in how a pod drives: extra top speed, thrust, grip
// and brakes, each in its own slot so that it can be undone alone, and the definitive changes
// that raise the pod's records for the rest of the race.
#include <algorithm>

#include "physics/TPhyController.h"
#include "physics/TPhyPod.h"

namespace {

// A value as a fraction of base when relative; never below -base, so that a modifier can at most
// cancel what it adds to.
float Bounded(float value, int32_t relative, float base) {
  const float d = relative ? value * base : value;
  return std::max(d, -base);
}

}  // namespace

void TPhyPod::AddModuleSpeed(float value, int32_t relative) {
  moduleSpeed = Bounded(value, relative, working.VitesseMax);
}

void TPhyPod::AddModuleAcceleration(float value, int32_t relative) {
  drag->extra1 = Bounded(value, relative, drag->coefficient);
}

void TPhyPod::AddModuleGrip(float value, int32_t relative) {
  grip->extraSpeed1 = Bounded(value, relative, grip->maxSpeed);
}

void TPhyPod::AddModuleBrake(float value, int32_t relative) {
  moduleBrake = Bounded(value, relative, working.AerofreinCoef);
}

void TPhyPod::AddModuleSideBrake(float value, int32_t relative) {
  moduleSideBrake = Bounded(value, relative, working.AerofreinCoteCoef);
}

void TPhyPod::AddBonusSpeed(float value, int32_t relative) {
  bonusSpeed = Bounded(value, relative, working.VitesseMax);
}

void TPhyPod::AddBonusAcceleration(float value, int32_t relative) {
  drag->extra2 = Bounded(value, relative, drag->coefficient);
}

void TPhyPod::AddBonusGrip(float value, int32_t relative) {
  grip->extraSpeed2 = Bounded(value, relative, grip->maxSpeed);
}

void TPhyPod::AddBonusBrake(float value, int32_t relative) {
  bonusBrake = Bounded(value, relative, working.AerofreinCoef);
}

void TPhyPod::AddBonusSideBrake(float value, int32_t relative) {
  bonusSideBrake = Bounded(value, relative, working.AerofreinCoteCoef);
}

void TPhyPod::AddTemporarySpeed(float value, int32_t relative) {
  temporarySpeed = Bounded(value, relative, working.VitesseMax);
}

void TPhyPod::AddTemporaryAcceleration(float value, int32_t relative) {
  drag->extra3 = Bounded(value, relative, drag->coefficient);
}

void TPhyPod::AddTemporaryGrip(float value, int32_t relative) {
  grip->extraSpeed3 = Bounded(value, relative, grip->maxSpeed);
}

void TPhyPod::RestoreModuleSpeed() { moduleSpeed = 0; }
void TPhyPod::RestoreModuleAcceleration() { drag->extra1 = 0; }
void TPhyPod::RestoreModuleGrip() { grip->extraSpeed1 = 0; }
void TPhyPod::RestoreModuleBrake() { moduleBrake = 0; }
void TPhyPod::RestoreModuleSideBrake() { moduleSideBrake = 0; }
void TPhyPod::RestoreBonusSpeed() { bonusSpeed = 0; }
void TPhyPod::RestoreBonusAcceleration() { drag->extra2 = 0; }
void TPhyPod::RestoreBonusGrip() { grip->extraSpeed2 = 0; }
void TPhyPod::RestoreBonusBrake() { bonusBrake = 0; }
void TPhyPod::RestoreBonusSideBrake() { bonusSideBrake = 0; }
void TPhyPod::RestoreTemporarySpeed() { temporarySpeed = 0; }
void TPhyPod::RestoreTemporaryAcceleration() { drag->extra3 = 0; }
void TPhyPod::RestoreTemporaryGrip() { grip->extraSpeed3 = 0; }

void TPhyPod::RestoreModuleDynamic() {
  RestoreModuleSpeed();
  RestoreModuleAcceleration();
  RestoreModuleGrip();
  RestoreModuleBrake();
  RestoreModuleSideBrake();
  if (topSpeedCount > 0) --topSpeedCount;
}

void TPhyPod::RestoreBonusDynamic() {
  RestoreBonusSpeed();
  RestoreBonusAcceleration();
  RestoreBonusGrip();
  RestoreBonusBrake();
  RestoreBonusSideBrake();
  if (topSpeedCount > 0) --topSpeedCount;
  if (noTurnCount > 0) --noTurnCount;
}

// The working values take the raised records up at the next record or jump-mode switch.
void TPhyPod::AddDefinitiveSpeed(float value, int32_t relative) {
  const float d = Bounded(value, relative, working.VitesseMax);
  for (TPhyPodParams& record : records) record.working.VitesseMax += d;
}

void TPhyPod::AddDefinitiveAcceleration(float value, int32_t relative) {
  const float d = Bounded(value, relative, drag->coefficient);
  for (TPhyPodParams& record : records) record.coefAccel += d;
  drag->coefficient += d;
}

void TPhyPod::AddDefinitiveGrip(float value, int32_t relative) {
  const float d = Bounded(value, relative, grip->maxSpeed);
  for (TPhyPodParams& record : records) record.VitesseDeDerapage += d;
  grip->maxSpeed += d;
}

void TPhyPod::AddDefinitiveBrake(float value, int32_t relative) {
  const float d = Bounded(value, relative, working.AerofreinCoef);
  for (TPhyPodParams& record : records) record.working.AerofreinCoef += d;
}

void TPhyPod::AddDefinitiveSideBrake(float value, int32_t relative) {
  const float d = Bounded(value, relative, working.AerofreinCoteCoef);
  for (TPhyPodParams& record : records) record.working.AerofreinCoteCoef += d;
}
