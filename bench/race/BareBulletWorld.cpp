/*
 * Steps the running race's Bullet world without the game around it and returns the processor time
 * this took. The hover rays are gathered once from the environment's controllers; then every fixed
 * step casts each ray, pushes its body, applies the damping and lets Bullet step. The gathered
 * rays point into the race's own bodies, which must therefore live until the call returns, and the
 * stepping really moves them.
 */
#include "BareBulletWorld.h"

#include <algorithm>
#include <vector>

#include "CountingDevice.h"
#include "phys/EnvironmentImpl.h"
#include "physics/TPhyObject.h"
#include "physics/TPhyRayController.h"
#include "physics/TPhyWorld.h"

namespace racebench {
namespace {

// The nearest hit of a ray that never meets the bodies of its own pod.
class OtherBodyHit : public btCollisionWorld::ClosestRayResultCallback {
 public:
  // Keeps a reference to the list, which must outlive the callback; the HoverRay holding it does.
  OtherBodyHit(const btVector3& from, const btVector3& to, const std::vector<const btCollisionObject*>& own)
      : ClosestRayResultCallback(from, to), own_(own) {}
  // In Bullet a proxy's client object is the collision object it stands for, so it can be looked
  // up in the list directly. Without this the ray, which starts at the pod, could hit the pod's
  // own parts first.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return std::find(own_.begin(), own_.end(), proxy->m_clientObject) == own_.end() &&
           ClosestRayResultCallback::needsCollision(proxy);
  }

 private:
  const std::vector<const btCollisionObject*>& own_;
};

// One hover ray with its spring, as the race's ray controller holds it.
struct HoverRay {
  phys::Body* body;
  std::vector<const btCollisionObject*> own;
  btVector3 start;  // body frame
  btVector3 given;  // direction, body or world frame
  bool bodyFrame;
  float length, rest, stiffness, damping, maxRepulsive, maxAdhesive;
};

// Takes only rays that are cast each step and whose body is simulated. Spring values are copied
// here, so later changes to a controller are not seen.
std::vector<HoverRay> RaysOf(const phys::Environment::Impl& env) {
  std::vector<HoverRay> rays;
  for (phys::Controller* c : env.controllers) {
    const auto* ray = dynamic_cast<const TPhyRayController*>(c);
    if (!ray || !ray->castEachStep || !ray->body || !ray->body->IsSimulated()) continue;
    const TPhyRayParams& p = ray->parameters;
    // The ray's own body may be listed twice when it is also one of the owner's parts, which makes
    // no difference to the lookup.
    std::vector<const btCollisionObject*> own{ray->body->State().rigid.get()};
    if (ray->owner)
      for (const phys::Body* part : ray->owner->parts) own.push_back(part->State().rigid.get());
    rays.push_back({ray->body, std::move(own), phys::ToBt(ray->start), btVector3(p.RayDirectionX, p.RayDirectionY, p.RayDirectionZ),
                    p.FlagDirOS != 0, p.LongueurRayons, ray->restLength, ray->stiffness, ray->damping,
                    ray->maxRepulsive, ray->maxAdhesive});
  }
  return rays;
}

void CastAndPush(btDiscreteDynamicsWorld& world, const HoverRay& ray, float dt) {
  btRigidBody& rigid = *ray.body->State().rigid;
  const btTransform& pose = rigid.getWorldTransform();
  const btVector3 from = pose * ray.start;
  // A body-frame direction is only rotated, not moved, by the pose; a world-frame one is used as
  // given.
  const btVector3 direction = ray.bodyFrame ? pose.getBasis() * ray.given : ray.given;
  const btVector3 to = from + direction * ray.length;
  OtherBodyHit hit(from, to, ray.own);
  world.rayTest(from, to, hit);
  if (!hit.hasHit()) return;
  // The hit fraction runs from 0 to 1 along the ray: 0.25 of a length of 4 is a distance of 1. The
  // floor keeps a hit at the very start from giving zero.
  const float distance = std::max(hit.m_closestHitFraction * ray.length, 0.01f);
  phys::PointImpulse push;
  push.Prepare(*ray.body, phys::FromBt(from), phys::FromBt(direction));
  const float w = push.InverseMass();
  // The impulse is divided by this, so a body that cannot be moved here is left alone.
  if (w == 0) return;
  // Nearer than the rest length gives a negative impulse, against the ray. With distance 0.9, rest
  // 1, stiffness 0.05, dt 0.01, no speed and w 0.1, j is -0.5 / 0.1 = -5.
  float j = ((distance - ray.rest) * ray.stiffness / dt - push.Speed() * ray.damping) / w;
  // The limits are forces, turned into impulses by dt: a maxRepulsive of 400 at 0.01 s cuts that
  // -5 to -4.
  j = std::clamp(j, -dt * ray.maxRepulsive, dt * ray.maxAdhesive);
  push.Apply(j);
}

}  // namespace

double StepBareBulletWorld(int frames, int displayRate) {
  if (!gTPhyWorld || !gTPhyWorld->environment || displayRate <= 0) return 0;
  phys::Environment::Impl& env = gTPhyWorld->environment->State();
  const std::vector<HoverRay> rays = RaysOf(env);
  const float dt = phys::Environment::kStepSeconds;
  const double cpuStart = ThreadCpuSeconds();
  long steps = 0;
  for (int frame = 1; frame <= frames; ++frame) {
    const double time = double(frame) / displayRate;
    // At 60 frames a second and steps of 0.01 s, the first three frames take 1, 2 and 2 steps.
    // Time comes from the step count, not a running sum, and the small margin keeps rounding from
    // delaying a step due exactly at the frame's time, such as the fifth at 0.05 s.
    for (; double(steps + 1) * dt <= time + 1e-7; ++steps) {
      for (const HoverRay& ray : rays) CastAndPush(*env.world, ray, dt);
      env.ApplyDamping(dt);
      // With zero substeps allowed, Bullet takes exactly one step of dt instead of collecting time
      // and interpolating.
      env.world->stepSimulation(dt, 0, dt);
    }
  }
  return ThreadCpuSeconds() - cpuStart;
}

}  // namespace racebench
