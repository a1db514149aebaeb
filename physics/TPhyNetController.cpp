#include "physics/TPhyNetController.h"

#include <cmath>

#include "phys/Body.h"

phys::MotionSettings TPhyNetController::SettingsFor(const phys::Body& body) {
  constexpr float kLimit = 981.00006f;
  phys::MotionSettings s;
  s.stiffness = 50.0f;
  s.damping = 1.0f;
  s.rotationFactor = 1.0f;
  s.maxForce = phys::Vec3{1, 1, 1} * (kLimit * body.Mass());
  s.maxTorque = phys::Vec3{1, 1, 1} * (kLimit * body.Inertia().y);
  return s;
}

void TPhyNetController::SetTarget(const phys::Vec3& position, const phys::Vec3& velocity,
                                  const phys::Quat& orientation, double time) {
  statePosition = position;
  stateVelocity = velocity;
  targetOrientation = orientation;
  stateTime = time;
}

void TPhyNetController::Step(const phys::StepInfo& step) {
  if (active != 1) return;
  // The follower pulls toward its target and damps the velocity toward 0; leading the target by
  // the lag that damping makes turns this into matching the reported velocity.
  const float k = settings.stiffness;
  const float lead = k > 0 ? 2.0f * settings.damping / std::sqrt(k) : 0.0f;
  targetPosition = statePosition + stateVelocity * float(step.time - stateTime + lead);
  MotionController::Step(step);
}
