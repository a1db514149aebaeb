/*
 * Steers bodies by impulses given before a step integrates. A controller enters itself in its
 * environment's list when made and empties its slot when destroyed. PointImpulse measures in
 * Prepare how a point answers and pushes it in Apply; MotionController turns the distance to its
 * target into a force and a torque, and both reach Bullet through Body's impulse methods.
 */
#include "phys/Controller.h"

#include <algorithm>
#include <cmath>

#include "phys/EnvironmentImpl.h"

namespace phys {
namespace {

// Limits must not be negative, as std::clamp needs low <= high. Each axis is cut alone, so the
// direction can change: (30, 4, 0) within 10 becomes (10, 4, 0).
Vec3 Clamp(Vec3 v, Vec3 limit) {
  return {std::clamp(v.x, -limit.x, limit.x), std::clamp(v.y, -limit.y, limit.y), std::clamp(v.z, -limit.z, limit.z)};
}

// Rotation that takes from to to, as axis × angle (radians, the short way round).
Vec3 RotationError(Quat from, Quat to) {
  btQuaternion delta = ToBt(to) * ToBt(from).inverse();
  // A quaternion and its negative are the same rotation; a negative w stands for more than half a
  // turn, so 270 degrees one way becomes 90 the other.
  if (delta.w() < 0) delta = -delta;
  const float angle = delta.getAngle();
  // Close to no rotation the axis is ill-defined.
  if (angle < 1e-6f) return {};
  return FromBt(delta.getAxis() * angle);
}

}  // namespace

Controller::Controller(Body& body) : body_(&body) {
  Environment::Impl& env = *body.State().env;
  order_ = env.nextControllerOrder++;
  env.controllers.push_back(this);
  env.controllersDirty = true;
}

Controller::~Controller() {
  if (!body_) return;
  Environment::Impl& env = *body_->State().env;
  auto it = std::find(env.controllers.begin(), env.controllers.end(), this);
  // The slot is emptied, not erased, so the other entries keep their places; whoever walks the
  // list must skip null.
  if (it != env.controllers.end()) *it = nullptr;
  env.controllersDirty = true;
}

void PointImpulse::Prepare(Body& body, Vec3 worldPoint, Vec3 worldDirection) {
  body_ = &body;
  point_ = worldPoint;
  direction_ = worldDirection;
  const btRigidBody& rb = *body.State().rigid;
  const btVector3 r = ToBt(worldPoint) - rb.getCenterOfMassPosition();
  const btVector3 d = ToBt(worldDirection);
  const btVector3 rxd = r.cross(d);
  const bool movable = !body.State().IsStatic() && body.State().simulated;
  // The linear share plus the share from turning. At mass 2, a unit direction through the mass
  // centre has no turning share and gives 0.5, so an impulse of 4 adds 2 to the speed.
  inverseMass_ = movable ? rb.getInvMass() * d.length2() + rxd.dot(rb.getInvInertiaTensorWorld() * rxd) : 0.0f;
  // Valid for this moment only: Apply does not update it, so Prepare again once the body has
  // changed.
  speed_ = d.dot(rb.getVelocityInLocalPoint(r));
}

void PointImpulse::Apply(float impulse) const {
  if (body_ && inverseMass_ > 0) body_->ApplyImpulse(point_, direction_ * impulse);
}

MotionController::MotionController(Body& body, const MotionSettings& s)
    : Controller(body), settings(s), targetPosition(body.StepPose().position),
      targetOrientation(body.StepPose().orientation) {}

void MotionController::Step(const StepInfo& step) {
  Body* body = ControlledBody();
  if (!body || body->InverseMass() == 0) return;
  const Transform& pose = body->StepPose();
  const float k = settings.stiffness;
  // A damping of 1 is critical: stiffness 100 gives 20. The max keeps a negative stiffness from
  // making a NaN.
  const float c = 2.0f * settings.damping * std::sqrt(std::max(k, 0.0f));
  if (settings.followPosition) {
    const Vec3 accel = (targetPosition - pose.position) * k - body->LinearVelocity() * c;
    // At mass 2, at rest and 0.5 off with stiffness 100, the force is 100; a step of 0.01 s makes
    // that an impulse of 1.
    const Vec3 force = Clamp(accel * body->Mass(), settings.maxForce);
    body->ApplyImpulse(pose.position, force * step.dt);
  }

  const float kr = k * settings.rotationFactor;
  const float cr = 2.0f * settings.damping * std::sqrt(std::max(kr, 0.0f));
  const Vec3 angular = RotationError(pose.orientation, targetOrientation) * kr - body->AngularVelocity() * cr;
  const Vec3 inertia = body->Inertia();
  // The inertia is given along the body's axes, so the acceleration is turned into them, scaled
  // and turned back before the world-axis limit applies.
  const Vec3 local = InverseRotate(pose.orientation, angular);
  const Vec3 torque = Rotate(pose.orientation, {local.x * inertia.x, local.y * inertia.y, local.z * inertia.z});
  body->ApplyAngularImpulse(Clamp(torque, settings.maxTorque) * step.dt);
}

}  // namespace phys
