#pragma once
#include <cstdint>

#include "phys/Math.h"

namespace phys {

class Body;

struct StepInfo {
  float dt;         // the step's duration in seconds
  float inverseDt;  // 1 / dt
  double time;      // the time the step ends at
};

// An environment-wide callback run once per internal step, before the controllers. It is
// registered with Environment::AddStepListener and must be removed before it goes.
class StepListener {
 public:
  virtual ~StepListener() = default;
  virtual void OnStep(const StepInfo& step) = 0;
};

// A per-body callback run once per internal step, before the step integrates. Controllers of
// higher priority run first; equal priorities run in the order they were made. Constructing a
// controller registers it with its body's environment; destroying it unregisters it. When the
// body goes first, the controller is unregistered and its body becomes null.
class Controller {
 public:
  static constexpr int kDefaultPriority = 500;

  explicit Controller(Body& body);
  virtual ~Controller();
  Controller(const Controller&) = delete;
  Controller& operator=(const Controller&) = delete;

  virtual void Step(const StepInfo& step) = 0;
  virtual int Priority() const = 0;

  Body* ControlledBody() const { return body_; }

 private:
  friend class Environment;
  Body* body_;
  uint64_t order_ = 0;
};

// Impulses at one point of a body along one direction. Prepare computes how the point
// answers to an impulse along the direction; Apply changes the body's linear and angular
// velocity by that impulse.
class PointImpulse {
 public:
  void Prepare(Body& body, Vec3 worldPoint, Vec3 worldDirection);
  // Inverse effective mass along the direction at the point: 0 for a body that cannot move.
  float InverseMass() const { return inverseMass_; }
  // Current velocity of the point along the direction.
  float Speed() const { return speed_; }
  void Apply(float impulse) const;

 private:
  Body* body_ = nullptr;
  Vec3 point_;
  Vec3 direction_;
  float inverseMass_ = 0;
  float speed_ = 0;
};

// Drives a body toward a target position and orientation as a damped spring, within force and
// torque limits (world axes, per component). The linear part accelerates by
// stiffness × offset − 2 × damping × √stiffness × velocity; the rotation uses the stiffness
// scaled by rotationFactor in the same law.
struct MotionSettings {
  float stiffness = 100.0f;
  float damping = 1.0f;
  float rotationFactor = 1.0f;
  Vec3 maxForce{1e20f, 1e20f, 1e20f};
  Vec3 maxTorque{1e20f, 1e20f, 1e20f};
  bool followPosition = true;  // false: an orientation follower that leaves the motion alone
};

class MotionController : public Controller {
 public:
  MotionController(Body& body, const MotionSettings& settings);
  void Step(const StepInfo& step) override;
  int Priority() const override { return kDefaultPriority; }

  MotionSettings settings;
  Vec3 targetPosition;
  Quat targetOrientation;
};

}  // namespace phys
