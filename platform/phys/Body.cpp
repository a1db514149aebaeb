/*
 * Implements a body over Bullet's rigid body, with the kit's own flags kept beside it in Impl.
 * Setters store their value first and then bring Bullet into line: ApplyMass for the mass and the
 * static flag, ApplyActivation for the activation state and the broadphase leaf, Readd where pairs
 * must be found afresh. The pose is held twice, before and after the last step, and Pose() blends
 * the two by the environment's clock. Material copies its values to the bodies that use it.
 */
#include "phys/Body.h"

#include <algorithm>
#include <cstring>

#include "phys/EnvironmentImpl.h"

namespace phys {

// A mass of 0 makes a body immovable to Bullet, while `mass` keeps its value, so a body made
// movable again gets its old mass back. unitInertia is the inertia per unit of mass: (0.5, 1, 1)
// at mass 2 gives (1, 2, 2).
void Body::Impl::ApplyMass() {
  if (IsStatic()) {
    rigid->setMassProps(0.0f, btVector3(0, 0, 0));
    rigid->setCollisionFlags(rigid->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
    rigid->setLinearVelocity(btVector3(0, 0, 0));
    rigid->setAngularVelocity(btVector3(0, 0, 0));
  } else {
    rigid->setMassProps(mass, unitInertia * mass);
    rigid->setCollisionFlags(rigid->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
  }
  // Bullet caches the inverse inertia in world axes; without this, impulses before the next step
  // would use the old one.
  rigid->updateInertiaTensor();
}

void Body::Impl::ApplyActivation() {
  // Frozen with its collisions off, a body can be met by nothing: no pair, no ray. A moving body
  // keeps its leaf whatever its collisions (a launched missile, a gate switching), so that pairs
  // are found in the order they were; a frozen one that collides stays solid to pods and rays.
  const bool leaf = simulated || collisionEnabled;
  // SetLeaf makes a new leaf's box in its own way, so the poses remembered for the old box must
  // not vouch for it. This has to come before the call, after which the handle is set.
  if (leaf && !rigid->getBroadphaseHandle()) boxKnown = false;
  env->world->SetLeaf(*rigid, leaf);
  if (IsStatic()) return;
  if (simulated) {
    // The plain setActivationState does not leave either DISABLE_ state, so a body could not be
    // switched back with it.
    rigid->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    rigid->forceActivationState(DISABLE_SIMULATION);
    rigid->setLinearVelocity(btVector3(0, 0, 0));
    rigid->setAngularVelocity(btVector3(0, 0, 0));
  }
}

// Removing the body drops Bullet's pairs with it; the environment's record of touching pairs is
// cleared too, whichever side of the key holds this body, before it is added again.
void Body::Impl::Readd() {
  env->world->removeRigidBody(rigid.get());
  std::erase_if(env->touching, [&](auto& key) { return key.first == id || key.second == id; });
  env->AddToWorld(*this);
}

Body::Body(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Body::~Body() = default;

Environment& Body::Env() const { return *impl_->env->self; }
const char* Body::Name() const { return impl_->name.c_str(); }
void* Body::ClientData() const { return impl_->clientData; }
void Body::SetClientData(void* data) { impl_->clientData = data; }

Transform Body::Pose() const {
  const Impl& b = *impl_;
  const double stepTime = b.env->StepTime();
  // Time a quarter of a step behind StepTime() gives 1 - 0.25 = 0.75, three quarters of the way
  // from previous to current. The clamp keeps a lag beyond one step at the previous pose.
  float alpha = float(1.0 - (stepTime - b.env->time) / double(Environment::kStepSeconds));
  alpha = std::clamp(alpha, 0.0f, 1.0f);
  const btVector3 p = ToBt(b.previous.position).lerp(ToBt(b.current.position), alpha);
  const btQuaternion q = ToBt(b.previous.orientation).slerp(ToBt(b.current.orientation), alpha);
  return {FromBt(p), FromBt(q)};
}

const Transform& Body::StepPose() const { return impl_->current; }

// Being bitwise, this takes 0 and -0 for a movement. It also holds right after SetPose, which
// makes both poses equal.
bool Body::StoodStill() const { return std::memcmp(&impl_->previous, &impl_->current, sizeof(Transform)) == 0; }

void Body::SetPose(const Transform& pose) {
  impl_->rigid->setWorldTransform(ToBt(pose));
  // Read back from Bullet, since the orientation passes through a matrix there and may differ from
  // `pose` in its last bits.
  impl_->current = impl_->previous = FromBt(impl_->rigid->getWorldTransform());
}

Vec3 Body::LinearVelocity() const { return FromBt(impl_->rigid->getLinearVelocity()); }
void Body::SetLinearVelocity(Vec3 v) {
  if (!impl_->IsStatic()) impl_->rigid->setLinearVelocity(ToBt(v));
}
Vec3 Body::AngularVelocity() const { return FromBt(impl_->rigid->getAngularVelocity()); }
void Body::SetAngularVelocity(Vec3 w) {
  if (!impl_->IsStatic()) impl_->rigid->setAngularVelocity(ToBt(w));
}
Vec3 Body::PointVelocity(Vec3 worldPoint) const {
  const btRigidBody& rb = *impl_->rigid;
  // Bullet wants the point relative to the mass centre: with a spin of 2 rad/s about z, a point 3
  // along x moves at 6 along y, plus the body's own velocity.
  return FromBt(rb.getVelocityInLocalPoint(ToBt(worldPoint) - rb.getCenterOfMassPosition()));
}

void Body::ApplyImpulse(Vec3 worldPoint, Vec3 impulse) {
  btRigidBody& rb = *impl_->rigid;
  // Bullet would change a frozen body's velocity all the same, and the body would set off with it
  // once simulated again.
  if (impl_->IsStatic() || !impl_->simulated) return;
  rb.applyImpulse(ToBt(impulse), ToBt(worldPoint) - rb.getCenterOfMassPosition());
}

void Body::ApplyAngularImpulse(Vec3 worldImpulse) {
  if (impl_->IsStatic() || !impl_->simulated) return;
  impl_->rigid->applyTorqueImpulse(ToBt(worldImpulse));
}

// Still the set mass for an unmovable body, whose InverseMass() is 0; test that one to learn
// whether a body can move.
float Body::Mass() const { return impl_->mass; }
float Body::InverseMass() const { return impl_->rigid->getInvMass(); }
Vec3 Body::Inertia() const { return FromBt(impl_->unitInertia * impl_->mass); }

bool Body::SetMass(float mass) {
  // Written as a negation so that NaN is refused too.
  if (!(mass > 0)) return false;
  impl_->mass = mass;
  impl_->ApplyMass();
  return true;
}

Material& Body::GetMaterial() const { return *impl_->material; }

void Body::SetUnmovable(bool unmovable) {
  const bool wasStatic = impl_->IsStatic();
  impl_->unmovable = unmovable;
  // The resulting state is compared, not the flag: a body that is static for another reason needs
  // no work.
  if (wasStatic == impl_->IsStatic()) return;
  // The static flag must be right before the body goes back, since a leaf's collision filter is
  // chosen by it.
  impl_->ApplyMass();
  impl_->Readd();
}
bool Body::IsUnmovable() const { return impl_->IsStatic(); }

void Body::SetLinearDamping(float damping) { impl_->linearDamping = damping; }
float Body::LinearDamping() const { return impl_->linearDamping; }
void Body::SetRotationDamping(Vec3 damping) { impl_->rotationDamping = damping; }

void Body::EnableCollisionDetection(bool enable) {
  if (impl_->collisionEnabled == enable) return;
  impl_->collisionEnabled = enable;
  impl_->Readd();
}
bool Body::IsCollisionDetectionEnabled() const { return impl_->collisionEnabled; }

void Body::EnableSimulation(bool enable) {
  impl_->simulated = enable;
  impl_->ApplyActivation();
}
bool Body::IsSimulated() const { return impl_->simulated; }

void Body::SetCollisionGroup(const char* name) {
  // strncpy writes no ending zero when the name has 8 characters or more, hence the next line:
  // "abcdefghij" is kept as "abcdefgh". Null clears the group.
  std::strncpy(impl_->group, name ? name : "", 8);
  impl_->group[8] = 0;
  impl_->Readd();
}
const char* Body::CollisionGroup() const { return impl_->group; }

void Body::AddCollisionListener(CollisionListener* listener) {
  auto& list = impl_->listeners;
  // Null and repeated listeners are ignored, so one removal is enough.
  if (listener && std::find(list.begin(), list.end(), listener) == list.end()) list.push_back(listener);
}
void Body::RemoveCollisionListener(CollisionListener* listener) { std::erase(impl_->listeners, listener); }

void Body::ConvertToPhantom(PhantomListener* listener) {
  // A second call only swaps the listener; the body is already a phantom and needs no new pairs.
  impl_->phantomListener = listener;
  if (impl_->phantom) return;
  impl_->phantom = true;
  impl_->rigid->setCollisionFlags(impl_->rigid->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  impl_->Readd();
}
bool Body::IsPhantom() const { return impl_->phantom; }
const std::vector<Body*>& Body::Intruders() const { return impl_->intruders; }

// Bullet keeps both values per body, so a change here has to be copied to each user.
void Material::Apply() const {
  for (Body* body : users_) {
    body->State().rigid->setFriction(friction_);
    body->State().rigid->setRestitution(elasticity_);
  }
}
void Material::SetFriction(float friction) {
  friction_ = friction;
  Apply();
}
void Material::SetElasticity(float elasticity) {
  elasticity_ = elasticity;
  Apply();
}

}  // namespace phys
