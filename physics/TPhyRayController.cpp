/*
 * Measures the distance to the surface along a body's ray and turns it into a damped spring
 * impulse on that body. The cast comes first in a step because it leaves the origin, direction and
 * distance that the impulse is computed from. It also records the shape code and the part that was
 * hit.
 */
#include "physics/TPhyRayController.h"

#include <algorithm>

#include "core/Timer.h"
#include "phys/Body.h"
#include "phys/Environment.h"
#include "physics/TPhyObject.h"
#include "physics/TPhyTrack.h"
#include "physics/TPhyTrackSegmentTester.h"
#include "physics/TPhyWorld.h"

TPhyRayController::TPhyRayController(TPhyObject* owner, const TPhyRayTemplate& t, const TPhyRayParams& p,
                                     phys::Body& body)
    : Controller(body), owner(owner), stiffness(p.FacteurRaideur), damping(p.FacteurAmortissement), parameters(p),
      body(&body), maxRepulsive(p.MaxForceRepulsive), maxAdhesive(p.MaxForceAdhesive), start(t.start),
      direction(t.direction), hitDistance(t.hitDistance) {
  if (!p.FlagPosOS) start = phys::ToBody(body.StepPose(), start);
  exclude_.push_back(&body);
  // The parts are copied once, so the owner must have them all before its rays are made. Only the
  // environment cast uses this list.
  if (owner) exclude_.insert(exclude_.end(), owner->parts.begin(), owner->parts.end());
}

int TPhyRayController::CastRay() {
  const float length = parameters.LongueurRayons;
  const phys::Transform& pose = body->StepPose();
  const phys::Vec3 given{parameters.RayDirectionX, parameters.RayDirectionY, parameters.RayDirectionZ};
  direction = parameters.FlagDirOS ? phys::Rotate(pose.orientation, given) : given;
  origin_ = phys::ToWorld(pose, start);
  const phys::Vec3& worldStart = origin_;

  phys::RayHit hit;
  const TPhyPartRecord* record = nullptr;
  TPhyTrack* track = gTPhyWorld ? gTPhyWorld->track : nullptr;
  // With a collision world, a miss there is final: the environment is not tried as well.
  if (track && track->collisionWorld) {
    // The track's hovering surface is its collision world; its triangles lead to the parts.
    TPhySegmentResult result;
    const TPhyTrackSegmentTester tester(track->collisionWorld);
    const float origin[4] = {worldStart.x, worldStart.y, worldStart.z, 0};
    const float unit[4] = {direction.x, direction.y, direction.z, 0};
    if (TPhyTrackSegmentTester::TestRay(&tester, origin, unit, length, &result)) {
      hit.body = result.part;
      hit.distance = std::max(result.fraction * length, 0.01f);
      record = static_cast<const TPhyPartRecord*>(hit.body->ClientData());
    }
  } else if (body->Env().CastRay(worldStart, direction, length, exclude_, &hit, &near_)) {
    record = static_cast<const TPhyPartRecord*>(hit.body->ClientData());
  }
  // A miss keeps the last shape code and hit distance.
  if (!record) {
    hitPart = nullptr;
    return 0;
  }
  // The shape code is taken even from a part that does not allow hovering, though such a hit
  // counts as none.
  shapeCode = record->kind;
  hitPart = record->hoverFlag ? hit.body : nullptr;
  if (!record->hoverFlag) return 0;
  hitDistance = hit.distance;
  return 1;
}

void TPhyRayController::Step(const phys::StepInfo& step) {
  if (!castEachStep) return;
  gPhysicsControlsStopwatch.Resume();
  hitting = CastRay();
  gPhysicsControlsStopwatch.Stop();
  if (!hitting || !enabled) return;
  solver_.Prepare(*body, origin_, direction);
  const float w = solver_.InverseMass();
  // A body that the impulse cannot move would cause a division by zero below.
  if (w == 0) return;
  // Nearer than the rest length gives a negative impulse, a push away from the surface. At
  // distance 1.2, stiffness 2, a step of 0.01, no speed and w of 1 it is -0.3 * 2 * 100 = -60.
  float j = ((hitDistance - restLength) * stiffness * step.inverseDt - solver_.Speed() * damping) / w;
  if (j * step.inverseDt > maxAdhesive) j = step.dt * maxAdhesive;
  // The limits are forces, so the impulse is divided by the step to compare: -60 is a force of
  // 6000, and a limit of 1000 cuts it to -10.
  if (-j * step.inverseDt > maxRepulsive) j = -step.dt * maxRepulsive;
  solver_.Apply(j);
}
