/*
 * Runs a Bullet world in fixed steps and turns what Bullet finds into contact and phantom events.
 * SimulateUntil calls Step until the steps reach the asked time. A step keeps the old poses, runs
 * listeners and controllers, damps, records the impact velocities, lets Bullet solve, and then
 * reads the manifolds twice: once for solid pairs, once for phantoms. Bullet objects lead back to
 * their bodies through the user pointer, which must be set before a body enters the world because
 * the pair filter reads it there. Bodies are owned here, while joints, controllers and listeners
 * are held as plain pointers that have to be taken out or cleared.
 */
#include "phys/Environment.h"

#include <algorithm>
#include <cstring>

#include "phys/CompactSurface.h"
#include "phys/Controller.h"
#include "phys/EnvironmentImpl.h"
#include "phys/RayCache.h"

namespace phys {
namespace {

// Hull margins are kept small so that rays and contacts meet the surface the file gives.
constexpr float kHullMargin = 0.01f;
// A manifold point closer than this counts as touching.
constexpr float kTouchDistance = 0.01f;

// Bullet asks this when it is about to make a pair, not at every step. A change to the flags or
// groups it reads therefore needs the pair to be made anew, which is what Body::Impl::Readd is
// for.
class OverlapFilter : public btOverlapFilterCallback {
 public:
  explicit OverlapFilter(const PairFilter& filter) : filter_(filter) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const Body* a = BodyOf(static_cast<btCollisionObject*>(p0->m_clientObject));
    const Body* b = BodyOf(static_cast<btCollisionObject*>(p1->m_clientObject));
    if (!a || !b || a == b) return false;
    const Body::Impl& sa = a->State();
    const Body::Impl& sb = b->State();
    if (!sa.collisionEnabled || !sb.collisionEnabled) return false;
    // This test stands before the phantom test, so an unmovable phantom gets no pair with
    // unmovable or mesh bodies, only with bodies that can move.
    if (sa.IsStatic() && sb.IsStatic()) return false;
    // Phantoms see everything that may enter them; the filter judges solid pairs only.
    if (sa.phantom || sb.phantom) return !(sa.phantom && sb.phantom);
    return filter_.ShouldCollide(*a, *b);
  }

 private:
  const PairFilter& filter_;
};

// Rejects bodies before their shapes are tested, so a phantom or an excluded body in front neither
// counts as a hit nor shortens the ray for what lies behind it. The exclude list is only viewed,
// and must outlive the cast.
class ClosestSolidHit : public btCollisionWorld::ClosestRayResultCallback {
 public:
  ClosestSolidHit(const btVector3& from, const btVector3& to, std::span<const Body* const> exclude)
      : ClosestRayResultCallback(from, to), exclude_(exclude) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const Body* body = BodyOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
    if (!body || !body->State().collisionEnabled || body->State().phantom) return false;
    return std::find(exclude_.begin(), exclude_.end(), body) == exclude_.end();
  }

 private:
  std::span<const Body* const> exclude_;
};

// Keeps the order of first appearance, so a listener registered on both bodies of a contact is
// called a single time for it, in the place of its first registration.
void AddUnique(std::vector<CollisionListener*>& list, CollisionListener* listener) {
  if (std::find(list.begin(), list.end(), listener) == list.end()) list.push_back(listener);
}

// Velocity of a body's point as the body went into the step: the speed it hit with.
Vec3 ImpactVelocity(const Body& body, const btVector3& point) {
  // The linear part plus the spin crossed with the arm from the centre of mass: a body at the
  // origin that spins at (0, 0, 2) without moving has the velocity (0, 2, 0) at the point (1, 0,
  // 0).
  const Body::Impl& b = body.State();
  return FromBt(b.impactVelocity + b.impactAngular.cross(point - b.rigid->getCenterOfMassPosition()));
}

}  // namespace

bool CollisionGroupFilter::ShouldCollide(const Body& a, const Body& b) const {
  const char* ga = a.CollisionGroup();
  const char* gb = b.CollisionGroup();
  // Two bodies pass through each other only when both have a group and the first 8 characters
  // agree. An empty group matches nothing, so two bodies without a group do collide.
  return !(ga[0] && gb[0] && std::strncmp(ga, gb, 8) == 0);
}

Environment::Environment(Vec3 gravity, std::unique_ptr<PairFilter> filter) : impl_(std::make_unique<Impl>()) {
  Impl& s = *impl_;
  s.self = this;
  s.filter = filter ? std::move(filter) : std::make_unique<CollisionGroupFilter>();
  s.configuration = std::make_unique<btDefaultCollisionConfiguration>();
  s.dispatcher = std::make_unique<btCollisionDispatcher>(s.configuration.get());
  s.broadphase = std::make_unique<btDbvtBroadphase>();
  s.solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  // The world and the broadphase keep raw pointers to the parts made here, so each part is made
  // before the one that takes it and has to live as long as Impl does.
  s.world = std::make_unique<DynamicsWorld>(s.dispatcher.get(), s.broadphase.get(), s.solver.get(),
                                            s.configuration.get());
  s.overlapFilter = std::make_unique<OverlapFilter>(*s.filter);
  s.broadphase->getOverlappingPairCache()->setOverlapFilterCallback(s.overlapFilter.get());
  s.defaultMaterial = std::make_unique<Material>(0.5f, 0.0f);
  SetGravity(gravity);
}

Environment::~Environment() {
  // The caller owns the Joint objects and may delete them after the environment. Break comes first
  // because it reads env; the cleared env then tells the joint's destructor that there is no world
  // and no list left to leave.
  for (Joint::Impl* joint : impl_->joints) {
    joint->Break();
    joint->env = nullptr;
  }
  // Bodies leave the world before the world goes.
  while (!impl_->bodies.empty()) DestroyBody(impl_->bodies.back().get());
  for (Controller* c : impl_->controllers)
    if (c) c->body_ = nullptr;
}

// Null and a listener already in the list are ignored. One added from within OnStep lands at the
// end and is still called in the same step, because the loop reads the size again each time.
void Environment::AddStepListener(StepListener* listener) {
  if (listener && std::find(impl_->stepListeners.begin(), impl_->stepListeners.end(), listener) ==
                      impl_->stepListeners.end())
    impl_->stepListeners.push_back(listener);
}

void Environment::RemoveStepListener(StepListener* listener) {
  // The entry is cleared, not erased, so that the indices of a loop running in Step stay right;
  // Step drops the nulls once its loop is done.
  for (StepListener*& l : impl_->stepListeners)
    if (l == listener) l = nullptr;
}

void Environment::SetGravity(Vec3 gravity) { impl_->world->setGravity(ToBt(gravity)); }
Vec3 Environment::Gravity() const { return FromBt(impl_->world->getGravity()); }
double Environment::Time() const { return impl_->time; }
double Environment::StepTime() const { return impl_->StepTime(); }
uint64_t Environment::StepCount() const { return impl_->stepCount; }

void Environment::SimulateUntil(double whole, double fraction) {
  Impl& s = *impl_;
  // The asked time is stored even when no step runs. Starting from zero, a time of 0.025 runs
  // three steps and leaves StepTime at 0.03, with the asked time between the last two steps.
  s.time = whole + fraction;
  // The tolerance keeps a time that is a whole number of steps from running one step too many.
  while (s.StepTime() < s.time - 1e-7) s.Step();
}

void Environment::Impl::Step() {
  const float dt = kStepSeconds;
  // Has to happen before Bullet moves anything: previous and current then bracket this step, and a
  // pose between them can be shown.
  for (auto& body : bodies) body->State().previous = body->State().current;
  // The last value is the time at the end of this step, 0.01 for the first one, as stepCount goes
  // up only after the solve.
  const StepInfo info{dt, 1.0f / dt, double(stepCount + 1) / kStepsPerSecond};
  // Goes by index because a listener may add another during its call, which can move the vector's
  // storage and would break an iterator.
  for (size_t i = 0; i < stepListeners.size(); ++i)
    if (StepListener* l = stepListeners[i]) l->OnStep(info);
  std::erase(stepListeners, nullptr);
  RunControllers(info);
  ApplyDamping(dt);
  // Taken after the damping and before the solver, which would already have removed the approach
  // speed. ReportContacts needs the speed that bodies met with, not what is left of it.
  for (auto& body : bodies) {
    Body::Impl& b = body->State();
    b.impactVelocity = b.rigid->getLinearVelocity();
    b.impactAngular = b.rigid->getAngularVelocity();
  }
  // With 0 substeps Bullet takes exactly one step of dt and keeps no remainder of time of its own;
  // the fixed stepping is done by SimulateUntil alone.
  world->stepSimulation(dt, 0, dt);
  // The solver gives a joint way against a deep contact (the contact's push-out bypasses the
  // joints): a blade hinged to the world and jammed against the ground would tip off its axis.
  // Such a hinge puts its body back on its pivot and axis after every step.
  for (Joint::Impl* joint : joints)
    if (joint->onWorldAxis && !joint->broken && joint->a->State().simulated && !joint->a->State().IsStatic())
      joint->HoldOnAxis();
  ++stepCount;
  // Read after HoldOnAxis, so that the corrected pose of a hinged body is the one shown, and
  // before the reports, so that listeners find the poses of the finished step.
  for (auto& body : bodies) body->State().current = FromBt(body->State().rigid->getWorldTransform());
  ReportContacts();
  UpdatePhantoms();
}

void Environment::Impl::RunControllers(const StepInfo& info) {
  if (controllersDirty) {
    // The nulls must go before the sort, whose comparison reads through every pointer.
    std::erase(controllers, nullptr);
    // Higher priority runs first, and equal priorities run by rising order_. Priorities 5, 1, 5
    // with order_ 0, 1, 2 run as 0, 2, 1.
    std::stable_sort(controllers.begin(), controllers.end(), [](const Controller* a, const Controller* b) {
      if (a->Priority() != b->Priority()) return a->Priority() > b->Priority();
      return a->order_ < b->order_;
    });
    // Cleared before the controllers run, so that a change made by one of them marks the list
    // again and is sorted in at the next step.
    controllersDirty = false;
  }
  // A controller removed during the loop leaves a null entry behind. A frozen body is not stepped,
  // and neither are its controllers: nothing they push would move it, and what they measure or
  // count (rays, a propulsion's delay) stays as the body does.
  for (size_t i = 0; i < controllers.size(); ++i)
    if (Controller* c = controllers[i]; c && c->body_->State().simulated) c->Step(info);
}

void Environment::Impl::ApplyDamping(float dt) {
  for (auto& body : bodies) {
    Body::Impl& b = body->State();
    if (b.IsStatic() || !b.simulated) continue;
    btRigidBody& rb = *b.rigid;
    // Dividing, unlike multiplying by 1 - damping * dt, cannot turn the motion round when the
    // damping is large: with 300 and a dt of 0.01 the speed is divided by 4, where the product
    // would give -2 times the speed.
    if (b.linearDamping != 0) rb.setLinearVelocity(rb.getLinearVelocity() / (1.0f + b.linearDamping * dt));
    const Vec3 d = b.rotationDamping;
    if (d.x != 0 || d.y != 0 || d.z != 0) {
      const btMatrix3x3& basis = rb.getWorldTransform().getBasis();
      // The three factors belong to the body's own axes, so the spin is turned into the body's
      // frame, damped there and turned back. For a rotation matrix the transpose is the inverse.
      btVector3 local = basis.transpose() * rb.getAngularVelocity();
      local = {local.x() / (1.0f + d.x * dt), local.y() / (1.0f + d.y * dt), local.z() / (1.0f + d.z * dt)};
      rb.setAngularVelocity(basis * local);
    }
  }
}

// Reports the solid pairs that touch now and did not after the last step. A pair that stays in
// contact is carried along in the set without a report, and can be reported again only after a
// step in which it did not touch.
void Environment::Impl::ReportContacts() {
  std::set<std::pair<uint32_t, uint32_t>> now;
  std::vector<Contact> fresh;
  const int count = dispatcher->getNumManifolds();
  for (int i = 0; i < count; ++i) {
    const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    Body* a = BodyOf(m->getBody0());
    Body* b = BodyOf(m->getBody1());
    if (!a || !b || a->State().phantom || b->State().phantom) continue;
    // Of the points within the touch distance, the one with the smallest distance stands for the
    // whole manifold; -1 means that none is close enough. Bullet keeps manifolds for bodies that
    // are merely near, so their existence alone proves no contact.
    int deepest = -1;
    for (int k = 0; k < m->getNumContacts(); ++k)
      if (m->getContactPoint(k).getDistance() < kTouchDistance &&
          (deepest < 0 || m->getContactPoint(k).getDistance() < m->getContactPoint(deepest).getDistance()))
        deepest = k;
    if (deepest < 0) continue;
    // Sorted ids make one key of a pair whichever way round Bullet holds it: 7 and 3 give (3, 7),
    // as do 3 and 7. The result refers to the ids inside the two bodies and is copied on
    // insertion.
    const auto key = std::minmax(a->State().id, b->State().id);
    now.insert(key);
    if (touching.count(key)) continue;
    const btManifoldPoint& p = m->getContactPoint(deepest);
    const btVector3 point = (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f;
    Contact c;
    c.normal = FromBt(p.m_normalWorldOnB);
    c.point = FromBt(point);
    // The velocity of a relative to b before the solver acted: a body arriving at 10 against one
    // at rest gives a length of 10, even if the step stopped it.
    c.relativeVelocity = ImpactVelocity(*a, point) - ImpactVelocity(*b, point);
    c.a = a;
    c.b = b;
    fresh.push_back(c);
  }
  touching = std::move(now);
  // The listeners are called only after the walk over the manifolds, since switching off a body's
  // collisions can take manifolds away from the dispatcher.
  for (const Contact& c : fresh) {
    // A listener may have taken a body out of the collisions (its owner deleted): it touches
    // nothing any more.
    if (!c.a->State().collisionEnabled || !c.b->State().collisionEnabled) continue;
    // A merged copy, so a listener that changes a body's own list during the call does not disturb
    // this loop. The listeners of a come first.
    std::vector<CollisionListener*> listeners;
    for (CollisionListener* l : c.a->State().listeners) AddUnique(listeners, l);
    for (CollisionListener* l : c.b->State().listeners) AddUnique(listeners, l);
    for (CollisionListener* l : listeners) l->OnCollision(c);
  }
}

// Unlike ReportContacts, this gives every close point of each manifold, whether the contact is new
// or old, and takes the velocities from PointVelocity instead of those recorded before the solve.
std::vector<Contact> Environment::ContactsOf(Body& body) const {
  std::vector<Contact> contacts;
  if (body.State().phantom) return contacts;
  const int count = impl_->dispatcher->getNumManifolds();
  for (int i = 0; i < count; ++i) {
    const btPersistentManifold* m = impl_->dispatcher->getManifoldByIndexInternal(i);
    Body* a = BodyOf(m->getBody0());
    Body* b = BodyOf(m->getBody1());
    if (!a || !b || (a != &body && b != &body)) continue;
    const bool first = a == &body;
    Body* other = first ? b : a;
    if (other->State().phantom) continue;
    for (int k = 0; k < m->getNumContacts(); ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      if (p.getDistance() >= kTouchDistance) continue;
      const btVector3 point = (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f;
      Contact c;
      // Bullet's normal points from its second body toward its first, so it is turned round when
      // the asked body is the second. A box resting on ground that Bullet holds first has (0, -1,
      // 0) there and gets (0, 1, 0).
      c.normal = FromBt(first ? p.m_normalWorldOnB : -p.m_normalWorldOnB);
      c.point = FromBt(point);
      c.relativeVelocity = body.PointVelocity(c.point) - other->PointVelocity(c.point);
      c.a = &body;
      c.b = other;
      contacts.push_back(c);
    }
  }
  return contacts;
}

// Compares the overlaps of this step with each phantom's list of intruders. Both changes are
// worked out and the lists brought up to date before a listener is called, so OnLeave and OnEnter
// see the new lists.
void Environment::Impl::UpdatePhantoms() {
  std::vector<std::pair<Body*, Body*>> inside;  // (phantom, intruder) after this step
  const int count = dispatcher->getNumManifolds();
  for (int i = 0; i < count; ++i) {
    const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    Body* a = BodyOf(m->getBody0());
    Body* b = BodyOf(m->getBody1());
    // Lets through only pairs with exactly one phantom, so which of the two is the phantom is
    // settled below by looking at a alone.
    if (!a || !b || a->State().phantom == b->State().phantom) continue;
    bool overlapping = false;
    // Entering needs real penetration: a point at a distance of 0.005 counts as touching for solid
    // bodies, but not as being inside a phantom.
    for (int k = 0; k < m->getNumContacts(); ++k) overlapping |= m->getContactPoint(k).getDistance() < 0;
    if (!overlapping) continue;
    if (a->State().phantom) inside.emplace_back(a, b);
    else inside.emplace_back(b, a);
  }
  std::vector<std::pair<Body*, Body*>> entered, left;
  for (auto& body : bodies) {
    Body::Impl& p = body->State();
    if (!p.phantom) continue;
    // The index moves on only when nothing was erased, because erasing brings the next intruder to
    // the same place.
    for (size_t k = 0; k < p.intruders.size();) {
      Body* intruder = p.intruders[k];
      if (std::find(inside.begin(), inside.end(), std::make_pair(body.get(), intruder)) == inside.end()) {
        p.intruders.erase(p.intruders.begin() + long(k));
        left.emplace_back(body.get(), intruder);
      } else {
        ++k;
      }
    }
  }
  for (auto [phantom, intruder] : inside) {
    auto& list = phantom->State().intruders;
    // Also catches a pair that occurs twice in inside, which happens when one pair has several
    // manifolds: the first occurrence adds the intruder and the second finds it.
    if (std::find(list.begin(), list.end(), intruder) != list.end()) continue;
    list.push_back(intruder);
    entered.emplace_back(phantom, intruder);
  }
  for (auto [phantom, intruder] : left)
    if (PhantomListener* l = phantom->State().phantomListener) l->OnLeave(*phantom, *intruder);
  for (auto [phantom, intruder] : entered)
    if (PhantomListener* l = phantom->State().phantomListener) l->OnEnter(*phantom, *intruder);
}

void Environment::Impl::AddToWorld(Body::Impl& b) {
  world->addRigidBody(b.rigid.get());
  // The box kept from before belongs to a leaf that is gone, so it must be worked out again for
  // the new one.
  b.boxKnown = false;
  b.ApplyActivation();
}

Body* Environment::Impl::Finish(std::unique_ptr<Body::Impl> impl, const BodySettings& settings) {
  Body::Impl& b = *impl;
  b.env = this;
  b.id = nextBodyId++;
  b.name = settings.name ? settings.name : "";
  b.material = settings.material ? settings.material : defaultMaterial.get();
  b.unmovable = settings.unmovable;
  b.linearDamping = settings.linearDamping;
  b.rotationDamping = settings.rotationDamping;
  if (settings.mass > 0) b.mass = settings.mass;
  // Moments for a mass of 1, which grow in proportion to the mass: a ball of radius 1 has 0.4
  // here, and 4 at a mass of 10. Bullet works out none for a triangle mesh, which counts as static
  // anyway.
  if (!b.isMesh) b.shape->calculateLocalInertia(1.0f, b.unitInertia);
  btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, b.shape.get());
  b.rigid = std::make_unique<btRigidBody>(info);
  b.rigid->setWorldTransform(ToBt(settings.pose));
  // Read back from Bullet instead of copied from the settings, so that the first poses have gone
  // through the same conversion as those taken after each step.
  b.current = b.previous = FromBt(b.rigid->getWorldTransform());
  b.ApplyMass();
  b.rigid->setFriction(b.material->Friction());
  b.rigid->setRestitution(b.material->Elasticity());
  bodies.push_back(std::unique_ptr<Body>(new Body(std::move(impl))));
  Body* body = bodies.back().get();
  body->State().self = body;
  body->State().material->users_.push_back(body);
  // Has to precede AddToWorld, where the broadphase may ask the filter about pairs at once; a body
  // without this pointer would be refused all of them.
  body->State().rigid->setUserPointer(body);
  AddToWorld(body->State());
  return body;
}

Body* Environment::CreatePolygonBody(const BodySettings& settings, const CompactSurface& surface, ShapeKind kind) {
  auto b = std::make_unique<Body::Impl>();
  if (kind == ShapeKind::TriangleMesh) {
    b->isMesh = true;
    b->mesh = std::make_unique<btTriangleMesh>(true, false);
    // Each three indices make a triangle, and one or two left over at the end are dropped: 7
    // indices give 2 triangles.
    for (const SurfacePiece& piece : surface.pieces)
      for (size_t i = 0; i + 2 < piece.indices.size(); i += 3)
        b->mesh->addTriangle(ToBt(piece.vertices[piece.indices[i]]), ToBt(piece.vertices[piece.indices[i + 1]]),
                             ToBt(piece.vertices[piece.indices[i + 2]]));
    if (b->mesh->getNumTriangles() == 0) return nullptr;
    // The shape reads the triangles from the mesh and does not own them, so Impl keeps both. The
    // last argument asks for the quantized tree, in whose steps RayCache counts its boxes.
    b->shape = std::make_unique<btBvhTriangleMeshShape>(b->mesh.get(), true);
  } else {
    for (const SurfacePiece& piece : surface.pieces) {
      if (piece.vertices.empty()) continue;
      auto hull = std::make_unique<btConvexHullShape>();
      // The false puts off working out the box, which is then done once after all the points are
      // in.
      for (const Vec3& v : piece.vertices) hull->addPoint(ToBt(v), false);
      hull->recalcLocalAabb();
      hull->setMargin(kHullMargin);
      b->pieces.push_back(std::move(hull));
    }
    if (b->pieces.empty()) return nullptr;
    if (b->pieces.size() == 1) {
      b->shape = std::move(b->pieces.front());
      b->pieces.clear();
    } else {
      // The compound does not own its children, so the hulls stay in pieces. Their vertices are
      // already in the body's coordinates, hence the identity transform for each.
      auto compound = std::make_unique<btCompoundShape>(false, int(b->pieces.size()));
      for (auto& piece : b->pieces) compound->addChildShape(btTransform::getIdentity(), piece.get());
      b->shape = std::move(compound);
    }
  }
  return impl_->Finish(std::move(b), settings);
}

Body* Environment::CreateBallBody(const BodySettings& settings, float radius) {
  auto b = std::make_unique<Body::Impl>();
  b->shape = std::make_unique<btSphereShape>(radius);
  return impl_->Finish(std::move(b), settings);
}

// Clears everything that points to the body before freeing it. A pointer that is not in this
// environment's list, null included, is left alone without being read.
void Environment::DestroyBody(Body* body) {
  Impl& s = *impl_;
  auto it = std::find_if(s.bodies.begin(), s.bodies.end(), [body](auto& p) { return p.get() == body; });
  if (it == s.bodies.end()) return;
  Body::Impl& b = body->State();
  // Constraints refer to the rigid body, so they leave the world before it does. The broken joints
  // stay in the list until their owners delete them.
  for (Joint::Impl* joint : s.joints)
    if (joint->a == body || joint->b == body) joint->Break();
  s.world->removeRigidBody(b.rigid.get());
  for (Controller*& c : s.controllers)
    if (c && c->body_ == body) {
      c->body_ = nullptr;
      // Set to null instead of erased, since this can happen while RunControllers walks the list;
      // the dirty flag has the entry dropped at the next step.
      c = nullptr;
      s.controllersDirty = true;
    }
  // The phantoms forget the body silently, with no OnLeave for it.
  for (auto& other : s.bodies) std::erase(other->State().intruders, body);
  std::erase_if(s.touching, [&](auto& key) { return key.first == b.id || key.second == b.id; });
  std::erase(b.material->users_, body);
  s.bodies.erase(it);
}

bool Environment::CastRay(Vec3 start, Vec3 unitDirection, float length, std::span<const Body* const> exclude,
                          RayHit* hit, RayCache* cache) const {
  const btVector3 from = ToBt(start);
  const btVector3 to = ToBt(start + unitDirection * length);
  ClosestSolidHit result(from, to, exclude);
  if (cache) CastCachedRay(*impl_->world, from, to, result, *cache);
  else impl_->world->rayTest(from, to, result);
  if (!result.hasHit()) return false;
  if (hit) {
    hit->body = BodyOf(result.m_collisionObject);
    // Right only for a direction of length 1: a fraction of 0.25 on a ray of length 20 is a
    // distance of 5. On a miss the caller's RayHit is left as it was.
    hit->distance = result.m_closestHitFraction * length;
    hit->point = FromBt(result.m_hitPointWorld);
    hit->normal = FromBt(result.m_hitNormalWorld);
  }
  return true;
}

}  // namespace phys
