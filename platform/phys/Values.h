#pragma once
#include <memory>
#include <string>

#include "phys/Controller.h"

namespace phys {

// A named value of an environment that kit objects read every step. An input is set by its
// owner; a difference value always reads its first source minus its second.
class ControlValue {
 public:
  const char* Name() const { return name_.c_str(); }
  float Get() const;
  // Ignored by a difference value.
  void Set(float value) { value_ = value; }
  bool IsDerived() const { return first_ != nullptr; }

 private:
  friend class Environment;
  std::string name_;
  float value_ = 0;
  std::shared_ptr<const ControlValue> first_, second_;
};

// Pushes its body at anchor A along the unit vector from anchor B to A (both body-fixed points)
// with the value as its force: force × dt each step. A negative value pulls.
class ForceActuator : public Controller {
 public:
  ForceActuator(Body& body, Vec3 anchorA, Vec3 anchorB, const ControlValue& value);
  void Step(const StepInfo& step) override;
  int Priority() const override { return kDefaultPriority; }

  Vec3 anchorA, anchorB;

 private:
  std::shared_ptr<const ControlValue> value_;
};

// A damped spring between a body-fixed point of each of two bodies. Its settings may change at
// any time. The second body must outlive the spring.
class Spring : public Controller {
 public:
  Spring(Body& a, Vec3 pointA, Body& b, Vec3 pointB, float stiffness, float restLength, float damping);
  void Step(const StepInfo& step) override;
  int Priority() const override { return kDefaultPriority; }

  float stiffness, restLength, damping;
  Vec3 pointA, pointB;

 private:
  Body* other_;
};

}  // namespace phys
