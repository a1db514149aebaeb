// A pod driven by something other than its commands: the states another station sends, or a
// scripted pose to follow. Both silence the pod's own inputs, drag, grip and hover rays.
#include <cmath>
#include <cstring>
#include <iterator>

#include "core/DebugLog.h"
#include "phys/Body.h"
#include "phys/Environment.h"
#include "phys/Values.h"
#include "physics/TPhyController.h"
#include "physics/TPhyPod.h"
#include "physics/TPhyRayController.h"
#include "physics/TPhyWorld.h"

void TPhyPod::ClearInputs() {
  for (int32_t v = 0; v < kPodInputValueCount; ++v) SetValue(TPhyPodValue(v), 0);
  pitchSwing = 0;
}

void TPhyPod::EnableOwnControllers(int32_t flag) {
  drag->enabled = flag;
  grip->enabled = flag;
  for (auto& ray : rays)
    if (ray) ray->enabled = flag;
}

int TPhyPod::StartNetworkControl(float) {
  const double now = gTPhyWorld ? gTPhyWorld->GetTime() : environment->Time();
  ClearInputs();
  EnableOwnControllers(0);
  jumpGravity->enabled = 0;
  for (phys::Body* body : parts) {
    auto* record = static_cast<TPhyPartRecord*>(body->ClientData());
    if (record && record->kind == kPodPartKind) record->kind = kNetworkPodPartKind;
  }
  phys::Body& hull = *parts.front();
  const phys::Transform pose = hull.StepPose();
  const phys::Vec3 velocity = hull.LinearVelocity();
  if (!netController) {
    SetRotationDamping(1, 1, 1);
    SetElasticity(0.6f);
    SetFriction(0);
    SetTranslationDamping(1.0f);
    netController = std::make_unique<TPhyNetController>(hull, TPhyNetController::SettingsFor(hull));
  }
  netController->SetTarget(pose.position, velocity, pose.orientation, now);
  netController->active = 1;
  return 1;
}

int TPhyPod::StopNetworkControl() {
  // Part kinds, jump gravity, damping, elasticity and friction stay as network control left them.
  EnableOwnControllers(1);
  if (netController) netController->active = 0;
  return 1;
}

int TPhyPod::ApplyNetworkState(const float* state) {
  if (!IsUnderNetworkControl() || !state) return 0;
  // A state from the network that is not made of numbers would carry the pod off to nowhere.
  for (size_t i = 0; i < std::size(networkState); ++i)
    if (!std::isfinite(state[i])) {
      DebugPrintf("TPhyPod::ApplyNetworkState: refused a state with a value that is not a number (%s)", params.name);
      return 0;
    }
  netController->SetTarget({state[0], state[1], state[2]}, {state[3], state[4], state[5]},
                           {state[6], state[7], state[8], state[9]}, state[10]);
  std::memcpy(networkState, state, sizeof networkState);
  return 1;
}

int TPhyPod::IsUnderNetworkControl() const { return netController && netController->active == 1; }

int TPhyPod::IsInScriptedMotion() const { return motionController->active == 1; }

void TPhyPod::StartScriptedMotion(const float settings[7], const gfx::V3d& target) {
  ClearInputs();
  motionHull->active = 0;
  motionHover->active = 0;
  EnableOwnControllers(0);
  StartMotionControl(settings);
  SetMotionTarget(target);
}

void TPhyPod::StopScriptedMotion() {
  StopMotionControl();
  EnableOwnControllers(1);
}

void TPhyPod::SetScriptedMotionTarget(const gfx::V3d& position) { SetMotionTarget(position); }
