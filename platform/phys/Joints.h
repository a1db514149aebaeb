#pragma once
#include <memory>

#include "phys/Math.h"

namespace phys {

class Body;
class Environment;

// A constraint between two bodies, or between a body and the world; it holds until destroyed,
// or until one of its bodies is.
class Joint {
 public:
  virtual ~Joint();
  Joint(const Joint&) = delete;
  Joint& operator=(const Joint&) = delete;
  bool IsBroken() const;

  // Joints are made by the environment, from its inner state.
  struct Impl;
  explicit Joint(std::unique_ptr<Impl> impl);

 protected:
  std::unique_ptr<Impl> impl_;
};

// Turns about an axis through a point; an optional motor drives it toward a turning speed.
class HingeJoint : public Joint {
 public:
  // Speed in radians per second, within maxImpulse per step.
  void EnableMotor(float speed, float maxImpulse);
  void DisableMotor();
  // The speed its motor drives it at, 0 while the motor is off.
  float MotorSpeed() const;
  // Angle of the second body about the axis relative to where the joint was made, in radians.
  float Angle() const;
  using Joint::Joint;
};

// Slides along an axis between two limits (lower > upper leaves it free).
class SliderJoint : public Joint {
 public:
  float Position() const;
  using Joint::Joint;
};

}  // namespace phys
