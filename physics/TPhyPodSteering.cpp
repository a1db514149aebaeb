// What the computer pods' steering asks of a pod: probes for walls ahead of the nose, and a turn
// toward a direction through the pod's pose followers.
#include <algorithm>
#include <cmath>
#include <span>

#include "render/CosTable.h"
#include "phys/Body.h"
#include "phys/Environment.h"
#include "physics/PhyUnits.h"
#include "physics/TPhyPod.h"
#include "physics/TPhyRaceLink.h"
#include "physics/TPhyTrackSegmentTester.h"

namespace {

constexpr uint8_t kFirstProbeWall = 2, kSecondProbeWall = 1;

struct Probe {
  bool hit = false;
  float distance = 0;
  bool wall = false;
  phys::Vec3 normal;
};

// The wall's angle to the nose for one probe, in the horizontal plane (the second axis is the
// vertical): 90 for a wall met head-on, less the more it runs along the nose, 0 when the wall
// faces away. The sign of a head-on wall tells the probes apart.
float WallAngle(phys::Vec3 n, phys::Vec3 f, bool first) {
  n.y = 0;
  f.y = 0;
  if (phys::Length(n) == 0) return 0;
  n = phys::Normalized(n);
  f = phys::Normalized(f);
  const float c = phys::Dot(f, n);
  const float s = first ? phys::Dot(f, {n.z, 0, -n.x}) : phys::Dot(f, {-n.z, 0, n.x});
  if (s == 0) return (c > 0) == first ? -90.0f : 90.0f;
  if (c >= 0) return 0;
  const float a = std::acos(std::clamp(s, -1.0f, 1.0f)) * kDegreesPerRadian;
  return a > 90 ? 180 - a : a;
}

}  // namespace

uint8_t TPhyPod::ProbeObstacles(float length, float angle, float* distance, float* wallAngle) {
  *distance = 0;
  *wallAngle = 0;
  const phys::Transform pose = hoverBody->StepPose();
  const phys::Vec3 nose = phys::Rotate(pose.orientation, {0, -1, 0});
  const float s = SinDeg(angle), c = CosDeg(angle);
  const phys::Vec3 directions[2] = {phys::Rotate(pose.orientation, {s, -c, 0}),
                                    phys::Rotate(pose.orientation, {-s, -c, 0})};
  Probe probes[2];
  for (int i = 0; i < 2; ++i) {
    Probe& probe = probes[i];
    const phys::Vec3& d = directions[i];
    if (trackTester) {
      const float origin[4] = {pose.position.x, pose.position.y, pose.position.z, 0};
      const float direction[4] = {d.x, d.y, d.z, 0};
      TPhySegmentResult result;
      if (TPhyTrackSegmentTester::TestRay(trackTester.get(), origin, direction, length, &result)) {
        probe.hit = true;
        probe.distance = std::max(result.fraction * length, 0.01f);
        probe.wall = result.kind == kUpPartKind;
        probe.normal = {result.normal.x, result.normal.y, result.normal.z};
      }
    } else {
      const std::span<const phys::Body* const> own(parts.data(), parts.size());
      phys::RayHit hit;
      if (environment->CastRay(pose.position, d, length, own, &hit, &probeNear[i])) {
        const auto* record = static_cast<const TPhyPartRecord*>(hit.body->ClientData());
        probe.hit = true;
        probe.distance = hit.distance;
        probe.wall = record && record->kind != kPodPartKind && record->hoverFlag == 0;
        probe.normal = hit.normal;
      }
    }
    if (probe.hit) *distance = probe.distance;
  }

  const uint8_t flags = (probes[0].wall ? kFirstProbeWall : 0) | (probes[1].wall ? kSecondProbeWall : 0);
  const float angles[2] = {probes[0].wall ? WallAngle(probes[0].normal, nose, true) : 0.0f,
                           probes[1].wall ? WallAngle(probes[1].normal, nose, false) : 0.0f};
  if (flags == kFirstProbeWall) {
    *wallAngle = angles[0];
  } else if (flags == kSecondProbeWall) {
    *wallAngle = angles[1];
  } else if (flags) {
    const int nearer = probes[1].distance < probes[0].distance && probes[0].distance > 0 ? 1 : 0;
    *distance = probes[nearer].distance;
    *wallAngle = angles[nearer];
  }
  return flags;
}

int TPhyPod::RotateTowards(TEntity* entity, const float direction[3], float maxAngle) {
  TPhyObject* object = entity && gTPhyRaceLink ? gTPhyRaceLink->GetPhysicalObject(entity) : nullptr;
  if (!object || !object->IsPod()) return 0;
  TPhyPod& pod = static_cast<TPhyPod&>(*object);
  if (maxAngle > 360) maxAngle = std::fmod(std::trunc(maxAngle), 360.0f);
  if (maxAngle < 1) maxAngle = 1;

  gfx::Matrix m;
  pod.GetMatrix(&m);
  const phys::Vec3 right{m.right.x, m.right.y, m.right.z}, up{m.up.x, m.up.y, m.up.z}, at{m.at.x, m.at.y, m.at.z};
  const phys::Vec3 d = phys::Normalized({direction[0], direction[1], direction[2]});
  const float b = phys::Dot(d, right);
  phys::Vec3 turned;
  if (SinDeg(maxAngle) >= std::fabs(b)) {
    // The y axis turned so that the nose (-y) points along d.
    turned = up * -phys::Dot(d, up) - right * b;
  } else {
    const float phi = -b > 0 ? maxAngle : -maxAngle;
    turned = up * CosDeg(phi) + right * SinDeg(phi);
  }
  turned = phys::Normalized(turned);
  const phys::Quat target = phys::QuatFromAxes(phys::Cross(turned, at), turned, at);

  pod.CreateMotionControllers();
  for (TPhyMotionController* follower : {pod.motionHull.get(), pod.motionHover.get()}) {
    // The followers only turn the pod: a pull toward a position would hold it back.
    follower->settings.maxForce = {};
    follower->targetOrientation = target;
    follower->active = 1;
  }
  return 1;
}
