#pragma once
#include <cstdint>

#include "phys/Controller.h"

// Drives a body along the motion another station reports: the reported position carried on by
// the reported velocity for a while, and the reported orientation, within force and torque
// limits. It matches the velocity as well as the position, so a body that keeps up runs without
// lag.
class TPhyNetController : public phys::MotionController {
 public:
  using MotionController::MotionController;
  // The follower's law for the body: a gap closes within half a second, critically damped, and
  // the limits leave it free to follow anything the body can do.
  static phys::MotionSettings SettingsFor(const phys::Body& body);
  void Step(const phys::StepInfo& step) override;

  // How long after its time a state's motion is carried on when no newer one has come.
  static constexpr float kCarryOnSeconds = 0.5f;

  // The state: position and velocity (world axes) and orientation at the physics time `time`.
  void SetTarget(const phys::Vec3& position, const phys::Vec3& velocity, const phys::Quat& orientation, double time);
  // Where the state, carried on by its velocity from its time to `time` (no further than the
  // carry-on allows), puts the body: where a body that keeps up with the states is at that time.
  phys::Vec3 StatePositionAt(double time) const;

  // The damping of the bodies it carries, per second and as a share of the controlled body's mass
  // (the sum of each body's mass times its linear damping, over the controlled body's mass): the
  // follower leads the target by the offset that makes up for it.
  float drag = 0;
  int32_t active = 0;
  phys::Vec3 statePosition;
  phys::Vec3 stateVelocity;
  double stateTime = 0;
};
