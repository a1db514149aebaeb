/*
 * Keeps an environment's named values and applies the controllers that act on bodies each step.
 * The environment holds name and value pairs in one list, in which creation refuses a null or
 * taken name. Difference values and actuators share ownership of what they read, so removing a
 * name does not invalidate them. Both controllers work out a force from the step's poses and apply
 * it as an impulse, force times dt.
 */
#include "phys/Values.h"

#include <algorithm>

#include "phys/Body.h"
#include "phys/EnvironmentImpl.h"

namespace phys {

// A source may itself be a difference, so this can recurse; it ends because sources must exist
// before the value that reads them. With sources 5 and 2 it gives 3.
float ControlValue::Get() const { return first_ ? first_->Get() - second_->Get() : value_; }

ControlValue* Environment::CreateControlValue(const char* name, float value) {
  if (!name || FindControlValue(name)) return nullptr;
  auto v = std::make_shared<ControlValue>();
  v->name_ = name;
  v->value_ = value;
  impl_->values.emplace_back(name, v);
  return v.get();
}

ControlValue* Environment::CreateDifferenceValue(const char* name, const char* first, const char* second) {
  if (!name || FindControlValue(name)) return nullptr;
  std::shared_ptr<const ControlValue> a, b;
  // One pass finds both sources. The same name may serve for both, and a null or unknown one
  // leaves its pointer empty, which refuses the creation below.
  for (auto& [key, v] : impl_->values) {
    if (first && key == first) a = v;
    if (second && key == second) b = v;
  }
  if (!a || !b) return nullptr;
  auto v = std::make_shared<ControlValue>();
  v->name_ = name;
  v->first_ = std::move(a);
  v->second_ = std::move(b);
  impl_->values.emplace_back(name, v);
  return v.get();
}

ControlValue* Environment::FindControlValue(const char* name) const {
  for (auto& [key, v] : impl_->values)
    if (name && key == name) return v.get();
  return nullptr;
}

void Environment::RemoveControlValue(const char* name) {
  if (!name) return;
  // The name may be the value's own, which the removal frees in the middle of the scan.
  const std::string key = name;
  std::erase_if(impl_->values, [&key](auto& entry) { return entry.first == key; });
}

// Readers share the value, so that it outlives its removal from the environment.
static std::shared_ptr<const ControlValue> Share(const Body& body, const ControlValue& value) {
  for (auto& [key, v] : body.State().env->values)
    if (v.get() == &value) return v;
  // A value that is not in this body's environment is copied: a later Set on the original does not
  // reach the reader, though a copied difference still follows its shared sources.
  return std::make_shared<ControlValue>(value);
}

ForceActuator::ForceActuator(Body& body, Vec3 a, Vec3 b, const ControlValue& value)
    : Controller(body), anchorA(a), anchorB(b), value_(Share(body, value)) {}

void ForceActuator::Step(const StepInfo& step) {
  Body* body = ControlledBody();
  if (!body) return;
  const Transform& pose = body->StepPose();
  const Vec3 a = ToWorld(pose, anchorA);
  const Vec3 direction = Normalized(a - ToWorld(pose, anchorB));
  // A value of 100 with a dt of 0.02 gives an impulse of length 2. If the anchors coincide, the
  // direction stays near zero and so does the push.
  body->ApplyImpulse(a, direction * (value_->Get() * step.dt));
}

Spring::Spring(Body& a, Vec3 pa, Body& b, Vec3 pb, float k, float rest, float d)
    : Controller(a), stiffness(k), restLength(rest), damping(d), pointA(pa), pointB(pb), other_(&b) {}

void Spring::Step(const StepInfo& step) {
  Body* body = ControlledBody();
  if (!body) return;
  const Vec3 a = ToWorld(body->StepPose(), pointA);
  const Vec3 b = ToWorld(other_->StepPose(), pointB);
  const float length = Length(a - b);
  // Coinciding points give no direction to push along, and the division below would blow up.
  if (length < 1e-6f) return;
  const Vec3 direction = (a - b) * (1.0f / length);
  // Positive while the points move apart, so the damping term then pulls them together.
  const float closing = Dot(body->PointVelocity(a) - other_->PointVelocity(b), direction);
  // With stiffness 10, rest length 1, length 1.5 and no relative speed the force is -5: a is drawn
  // toward b, and b gets the opposite impulse.
  const float force = -stiffness * (length - restLength) - damping * closing;
  body->ApplyImpulse(a, direction * (force * step.dt));
  other_->ApplyImpulse(b, direction * (-force * step.dt));
}

}  // namespace phys
