/*
 * Builds Bullet constraints from world points and axes and wraps them in joints that the caller
 * owns. The Create functions express those values in the frames of the bodies at their present
 * poses, and Make enters the constraint in the world and the joint's state in the environment's
 * list, which Step and DestroyBody walk. Breaking a joint takes only the constraint out of the
 * world; the entry in the list goes when the Joint is deleted.
 */
#include "phys/Joints.h"

#include <algorithm>

#include "phys/EnvironmentImpl.h"

namespace phys {
namespace {

btRigidBody& Rigid(Body& body) { return *body.State().rigid; }

// A frame at a world point whose x axis is the given world axis, in a body's own coordinates.
btTransform LocalFrame(Body& body, const btVector3& point, const btVector3& axis) {
  btVector3 y, z;
  btPlaneSpace1(axis.normalized(), y, z);
  // The constructor takes its numbers row by row, so the axis, y and z become the columns. The
  // axis must not be zero, since it is normalized.
  btMatrix3x3 basis(axis.normalized().x(), y.x(), z.x(), axis.normalized().y(), y.y(), z.y(), axis.normalized().z(),
                    y.z(), z.z());
  const btTransform world(basis, point);
  return Rigid(body).getWorldTransform().inverse() * world;
}

btVector3 LocalPoint(Body& body, const btVector3& p) { return Rigid(body).getWorldTransform().inverse() * p; }
// A direction is only turned, never shifted, so the body's position stays out of it, unlike in
// LocalPoint.
btVector3 LocalAxis(Body& body, const btVector3& a) {
  return Rigid(body).getWorldTransform().getBasis().transpose() * a.normalized();
}

}  // namespace

// Can be reached from DestroyBody, from the environment's end and from the joint's destructor, so
// the second call and later ones do nothing. The first needs env and its world alive.
void Joint::Impl::Break() {
  if (broken) return;
  env->world->removeConstraint(constraint.get());
  broken = true;
}

// The cast holds because onWorldAxis is set only by CreateHinge without a second body.
void Joint::Impl::HoldOnAxis() {
  auto* hinge = static_cast<btHingeConstraint*>(constraint.get());
  btRigidBody& body = Rigid(*a);
  btTransform pose = body.getWorldTransform();
  // With no second body, the hinge's second frame is in world coordinates.
  btVector3 axis = hinge->getBFrame().getBasis().getColumn(2);
  const btVector3 pivot = hinge->getBFrame().getOrigin();
  // Bullet's hinge turns about the z axis of its frames, hence column 2. Neither axis is const
  // because the shortest-arc function normalizes its arguments in place.
  btVector3 bodyAxis = pose.getBasis() * hinge->getAFrame().getBasis().getColumn(2);
  // The shortest arc from the body's axis to the world axis takes away the tilt and leaves the
  // angle about the hinge as it is.
  pose.setBasis(btMatrix3x3(shortestArcQuatNormalize2(bodyAxis, axis)) * pose.getBasis());
  // Comes after the turn, which moves the body's pivot point. If that point now lies at (0.1, 2,
  // 0) and the pivot is (0, 2, 0), the body shifts by (-0.1, 0, 0).
  pose.setOrigin(pose.getOrigin() + pivot - pose * hinge->getAFrame().getOrigin());
  body.setWorldTransform(pose);
  // Keeps only the part of the spin along the axis: about (0, 0, 1), a spin of (0.5, 0, 3) becomes
  // (0, 0, 3). The linear velocity follows from it, so a centre 2 along x from the pivot moves at
  // (0, 6, 0).
  const btVector3 turn = axis * axis.dot(body.getAngularVelocity());
  body.setAngularVelocity(turn);
  body.setLinearVelocity(turn.cross(pose.getOrigin() - pivot));
}

Joint::Joint(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Joint::~Joint() {
  // A null env means that the environment has gone and has already broken the joint.
  if (!impl_->env) return;
  impl_->Break();
  std::erase(impl_->env->joints, impl_.get());
}

bool Joint::IsBroken() const { return impl_->broken; }

void HingeJoint::EnableMotor(float speed, float maxImpulse) {
  static_cast<btHingeConstraint*>(impl_->constraint.get())->enableAngularMotor(true, speed, maxImpulse);
}

void HingeJoint::DisableMotor() {
  static_cast<btHingeConstraint*>(impl_->constraint.get())->enableMotor(false);
}

float HingeJoint::MotorSpeed() const {
  auto* hinge = static_cast<btHingeConstraint*>(impl_->constraint.get());
  // Switching the motor off leaves its target speed in Bullet, so the switch is asked first.
  return hinge->getEnableAngularMotor() ? hinge->getMotorTargetVelocity() : 0.0f;
}

float HingeJoint::Angle() const { return static_cast<btHingeConstraint*>(impl_->constraint.get())->getHingeAngle(); }

float SliderJoint::Position() const {
  auto* slider = static_cast<btSliderConstraint*>(impl_->constraint.get());
  slider->calculateTransforms(slider->getRigidBodyA().getCenterOfMassTransform(),
                              slider->getRigidBodyB().getCenterOfMassTransform());
  return slider->getLinearPos();
}

// Takes ownership of the constraint. The list gets a plain pointer to the state, which stays valid
// as the state moves into the Joint.
template <class J>
static std::unique_ptr<J> Make(Environment::Impl& env, Body& a, Body* b, btTypedConstraint* constraint,
                               bool onWorldAxis = false) {
  auto impl = std::make_unique<Joint::Impl>();
  impl->env = &env;
  impl->onWorldAxis = onWorldAxis;
  impl->constraint.reset(constraint);
  impl->a = &a;
  impl->b = b;
  // The true stops the two linked bodies from colliding with each other, which would otherwise
  // work against the joint where their shapes overlap.
  env.world->addConstraint(constraint, true);
  env.joints.push_back(impl.get());
  return std::unique_ptr<J>(new J(std::move(impl)));
}

std::unique_ptr<Joint> Environment::CreateBallSocket(Body& a, Body* b, Vec3 point) {
  const btVector3 p = ToBt(point);
  btTypedConstraint* c = b ? new btPoint2PointConstraint(Rigid(a), Rigid(*b), LocalPoint(a, p), LocalPoint(*b, p))
                           : new btPoint2PointConstraint(Rigid(a), LocalPoint(a, p));
  return Make<Joint>(*impl_, a, b, c);
}

std::unique_ptr<HingeJoint> Environment::CreateHinge(Body& a, Body* b, Vec3 point, Vec3 axis) {
  const btVector3 p = ToBt(point), x = ToBt(axis);
  btTypedConstraint* c =
      b ? new btHingeConstraint(Rigid(a), Rigid(*b), LocalPoint(a, p), LocalPoint(*b, p), LocalAxis(a, x),
                                LocalAxis(*b, x))
        : new btHingeConstraint(Rigid(a), LocalPoint(a, p), LocalAxis(a, x));
  return Make<HingeJoint>(*impl_, a, b, c, !b);
}

std::unique_ptr<SliderJoint> Environment::CreateSlider(Body& a, Body* b, Vec3 point, Vec3 axis, float lower,
                                                       float upper) {
  const btVector3 p = ToBt(point), x = ToBt(axis);
  // Both frames come from the same point and axis, so the limits count from the present pose: -1
  // and 2 allow a slide of 1 backward and 2 forward along the axis.
  btSliderConstraint* c =
      b ? new btSliderConstraint(Rigid(a), Rigid(*b), LocalFrame(a, p, x), LocalFrame(*b, p, x), true)
        : new btSliderConstraint(Rigid(a), LocalFrame(a, p, x), true);
  c->setLowerLinLimit(lower);
  c->setUpperLinLimit(upper);
  return Make<SliderJoint>(*impl_, a, b, c);
}

std::unique_ptr<Joint> Environment::CreateFixedJoint(Body& a, Body& b) {
  // The pose of a as seen from b, so that both frames of the constraint coincide now. With a at 5
  // and b at 8 on the x axis, unturned, it is a shift of -3.
  const btTransform inB = Rigid(b).getWorldTransform().inverse() * Rigid(a).getWorldTransform();
  return Make<Joint>(*impl_, a, &b, new btFixedConstraint(Rigid(a), Rigid(b), btTransform::getIdentity(), inB));
}

}  // namespace phys
