#include "physics/TPhyNetController.h"

#include <algorithm>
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

phys::Vec3 TPhyNetController::StatePositionAt(double time) const {
  // The state is carried on only so far: a station that falls silent (a long frame, lost
  // states) would otherwise have its pod fly on here in a straight line, through the walls and
  // off the track, until it speaks again. The pod then waits where it got to.
  const float ahead = std::min(static_cast<float>(time - stateTime), kCarryOnSeconds);
  return statePosition + stateVelocity * ahead;
}

void TPhyNetController::Step(const phys::StepInfo& step) {
  if (active != 1) return;
  // The follower pulls toward its target and damps the velocity toward 0; leading the target by
  // the lag that damping makes turns this into matching the reported velocity. The bodies' own
  // damping slows them further, by their speed times drag: a lead of that over the stiffness
  // makes up for it, or the body would run that far behind the states (about 3 m at a pod's
  // racing speed).
  const float k = settings.stiffness;
  const float lead = k > 0 ? (2.0f * settings.damping * std::sqrt(k) + drag) / k : 0.0f;
  targetPosition = StatePositionAt(step.time) + stateVelocity * lead;
  MotionController::Step(step);
}
