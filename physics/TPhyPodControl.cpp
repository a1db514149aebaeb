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

namespace {

// How far from where the state another station sends puts its pod now a copy of that pod may be
// before it is put there: the follower keeps a copy within a few units of it.
constexpr float kNetworkSnapDistance = 10.0f;

}  // namespace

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

void TPhyPod::CastRaysEachStep(int32_t flag) {
  for (auto& ray : rays)
    if (ray) ray->castEachStep = flag;
}

int TPhyPod::StartNetworkControl(float) {
  const double now = gTPhyWorld ? gTPhyWorld->GetTime() : environment->Time();
  ClearInputs();
  EnableOwnControllers(0);
  CastRaysEachStep(0);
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
  float dampingMass = 0;
  ForEachBody([&](const phys::Body& body) { dampingMass += body.Mass() * body.LinearDamping(); });
  netController->drag = hull.Mass() > 0 ? dampingMass / hull.Mass() : 0.0f;
  netController->SetTarget(pose.position, velocity, pose.orientation, now);
  netController->active = 1;
  return 1;
}

int TPhyPod::StopNetworkControl() {
  // Part kinds, jump gravity, damping, elasticity and friction stay as network control left them.
  EnableOwnControllers(1);
  CastRaysEachStep(1);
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
  const phys::Vec3 position{state[0], state[1], state[2]}, velocity{state[3], state[4], state[5]};
  const phys::Quat orientation{state[6], state[7], state[8], state[9]};
  netController->SetTarget(position, velocity, orientation, state[10]);
  // A copy that its follower has not kept near the states is put where the state, carried on by
  // its age, says it is now: its hanging hover body and ball, pushed through the road in a long
  // step, held it under the road, which the follower cannot pull it back through, and it raced on
  // beneath the track off its owner's line for the rest of the race. Measured from the state's own
  // position, a copy keeping up at speed with states a long line had aged was pulled back to each.
  const phys::Vec3 now = netController->StatePositionAt(environment->StepTime());
  if (phys::Length(parts.front()->StepPose().position - now) > kNetworkSnapDistance) {
    ForEachBody([&](phys::Body& body) {
      body.SetPose({now, orientation});
      body.SetLinearVelocity(velocity);
      body.SetAngularVelocity({});
    });
  }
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
