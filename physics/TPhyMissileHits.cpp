// The per-frame decisions of a flying missile: homing on its target, the sweep of its path for
// hits, the proximity test of a mine, and the messages a pod that is hit receives.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "render/CosTable.h"
#include "core/DebugLog.h"
#include "gfx/Atomic.h"
#include "gfx/Frame.h"
#include "phys/Body.h"
#include "phys/Environment.h"
#include "physics/PoseConversions.h"
#include "physics/TPhyMissile.h"
#include "physics/TPhyMissileLink.h"
#include "physics/TPhyPod.h"
#include "physics/TPhyRaceLink.h"
#include "physics/TPhyTrack.h"
#include "physics/TPhyTrackSegmentTester.h"

namespace {

// The sphere tests' acceptance: the first non-zero value while nothing was hit, then only
// nearer ones. best holds the nearest accepted value.
bool Accept(float t, int32_t& collided, float& best) {
  if (collided == 0 ? t == 0 : !(t > 0 && t < best)) return false;
  collided = 1;
  best = t;
  return true;
}

float SquaredDistance(const float a[4], gfx::V3d b) {
  const float dx = a[0] - b.x, dy = a[1] - b.y, dz = a[2] - b.z;
  return dx * dx + dy * dy + dz * dz;
}

bool IsSmokeMissile(TEntity* missile) {
  return std::strcmp(gTPhyMissileLink->GetScriptName(missile), "SmokeMissile") == 0;
}

}  // namespace

int TPhyMissile::Guide() {
  gfx::Matrix m;
  GetMatrix(&m);
  const float limit = CosDeg(0.01f);
  TPhyObject* targetBody = target && gTPhyRaceLink ? gTPhyRaceLink->GetPhysicalObject(target) : nullptr;
  if (!targetBody) return 0;
  gfx::V3d targetPosition;
  targetBody->GetPosition(&targetPosition);
  const gfx::V3d d = gfx::Normalize(targetPosition - m.pos);
  const float u = gfx::Dot(m.up, d), r = gfx::Dot(m.right, d);
  // The flight direction is -up: a target along +up lies behind.
  if (u > 0) {
    DebugPrintf("Le missile a dépassé la target, il explose");
    passedTarget = 1;
    return 1;
  }
  SetAccelerate(missileParams.VitesseMax * missileParams.VitesseMax);
  const gfx::V3d projection = u * m.up + r * m.right;
  if (gfx::Length(projection) < 0.00001f) {
    DebugPrintf("La projection est nulle, le pod va pas crasher!");
    return 0;
  }
  gfx::V3d f = gfx::Normalize(projection);
  const float cosine = gfx::Dot(m.up, f);
  if (std::fabs(cosine) >= limit) return 1;
  if (CosDeg(80) > std::fabs(cosine)) {
    DebugPrintf("angle max atteint");
    const float s = gfx::Dot(m.right, f) < 0 ? -SinDeg(80) : SinDeg(80);
    // At most 80 degrees off the flight direction, which is -up.
    f = gfx::Normalize(CosDeg(80) * -m.up + s * m.right);
  }
  m.up = -f;
  m.right = gfx::Cross(m.up, m.at);
  steering->targetOrientation = OrientationOf(m);
  steering->active = 1;
  return 1;
}

phys::Body* TPhyMissile::OwnerBody() const {
  TPhyObject* body = owner && gTPhyRaceLink ? gTPhyRaceLink->GetPhysicalObject(owner) : nullptr;
  if (!body || body->parts.empty()) return nullptr;
  return body->IsPod() ? static_cast<TPhyPod*>(body)->hoverBody : body->parts.front();
}

int TPhyMissile::FindStaticHit(const float dir[3], float length) {
  const phys::Vec3 start{previousPosition[0], previousPosition[1], previousPosition[2]};
  const phys::Vec3 direction{dir[0], dir[1], dir[2]};
  phys::RayHit hit;
  if (!trackTester) {
    // Without the track's collision world the whole environment is searched. The owner is left
    // out too: a missile leaves from inside its launcher and would stop there at once.
    thread_local std::vector<const phys::Body*> exclude;  // kept from query to query
    exclude.assign(parts.begin(), parts.end());
    if (TPhyObject* ownerBody = owner && gTPhyRaceLink ? gTPhyRaceLink->GetPhysicalObject(owner) : nullptr)
      exclude.insert(exclude.end(), ownerBody->parts.begin(), ownerBody->parts.end());
    if (!environment->CastRay(start, direction, length, exclude, &hit)) return 0;
    hitRecord = {{hit.normal.x, hit.normal.y, hit.normal.z}, hit.body, hit.distance};
    return 1;
  }
  const float origin[4] = {start.x, start.y, start.z, 0};
  const float unit[4] = {dir[0], dir[1], dir[2], 0};
  TPhySegmentResult segment;
  if (TPhyTrackSegmentTester::TestRay(trackTester.get(), origin, unit, length, &segment)) {
    hitRecord = {segment.normal, segment.part, std::max(segment.fraction * length, 0.01f)};
    if (segment.kind == kUpPartKind) collided = 1;
    return 1;
  }
  // Off the track: the objects that ask to be tested by missiles, the nearest first.
  // Kept from query to query: a flying missile asks every frame.
  thread_local std::vector<TPhyMissileCandidate> objects;
  gTPhyMissileLink->GetCandidates(TPhyMissileList::Objects, &objects);
  const std::span<const phys::Body* const> exclude(parts.data(), parts.size());
  float nearest = 1e20f;
  for (const TPhyMissileCandidate& object : objects) {
    TPhyObject* body = object.body;
    if (!body || body->parts.empty() || !body->IsCollisionDetectionEnabled() || !body->testedByMissiles) continue;
    if (!environment->CastRay(start, direction, length, exclude, &hit) || hit.body != body->parts.front()) continue;
    if (hit.distance >= nearest) continue;
    nearest = hit.distance;
    hitRecord = {{hit.normal.x, hit.normal.y, hit.normal.z}, hit.body, hit.distance};
  }
  return nearest < 1e20f ? 1 : 0;
}

TEntity* TPhyMissile::SweepHitTest() {
  if (!gTPhyMissileLink || !gTPhyRaceLink) return nullptr;
  float dir[3] = {currentPosition[0] - previousPosition[0], currentPosition[1] - previousPosition[1],
                  currentPosition[2] - previousPosition[2]};
  const float length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
  // A missile that did not move has no direction: its sphere tests see only what surrounds it.
  for (float& c : dir) c = length > 0 ? c / length : 0;
  const int32_t damage = gTPhyMissileLink->GetDamage(entity);
  TEntity* result = nullptr;
  // Nothing hit so far in this sweep: the nearest sphere wins.
  float best = std::numeric_limits<float>::infinity();

  if (FindStaticHit(dir, length)) {
    if (hitRecord.body && hitRecord.body != OwnerBody()) {
      collided = 1;
      best = hitRecord.distance;
      if (std::strstr(hitRecord.body->Name(), "_Object")) {
        if (IsSmokeMissile(entity)) Slow(1.0f);
      } else if ((result = gTPhyRaceLink->GetEntity(hitRecord.body->Name()))) {
        gTPhyRaceLink->NotifyWithPartner(result, entity, kMissileHitMessage, damage, 0);
      }
    }
    for (int i = 0; i < 3; ++i) currentPosition[i] = previousPosition[i] + dir[i] * hitRecord.distance;
    gfx::Matrix m;
    GetMatrix(&m);
    m.pos = {currentPosition[0], currentPosition[1], currentPosition[2]};
    SetMatrix(m);
  }
  if (passedTarget == 1) {
    collided = 1;
    passedTarget = 0;
    result = target;
  }

  const float hitRange = missileParams.HitRange;
  auto sphereTest = [&](gfx::V3d centre, float radius) {
    const float c[3] = {centre.x, centre.y, centre.z};
    return Accept(RaySphere(c, radius, previousPosition, dir, length), collided, best);
  };
  thread_local std::vector<TPhyMissileCandidate> candidates;  // kept from frame to frame
  gTPhyMissileLink->GetCandidates(TPhyMissileList::Pods, &candidates);
  for (const TPhyMissileCandidate& pod : candidates)
    if (pod.entity != owner && pod.active && sphereTest(pod.position, hitRange)) result = pod.entity;

  gTPhyMissileLink->GetCandidates(TPhyMissileList::Missiles, &candidates);
  for (const TPhyMissileCandidate& other : candidates) {
    if (other.entity == entity || !other.body || !other.body->IsMissile() || !other.active) continue;
    auto* missile = static_cast<TPhyMissile*>(other.body);
    if (missile->owner == owner && !missile->IsMine()) continue;
    if (!sphereTest(other.position, hitRange)) continue;
    result = other.entity;
    missile->collided = 1;
  }

  // A hit's script may delete an entity of the list, which then leaves it (ForgetEntity), or
  // switch an entry off: the walk goes over the list as it stood, and skips what is no longer in
  // it, or no longer active.
  const std::vector<AtomicHit> hits = atomicHits;
  for (const AtomicHit& node : hits) {
    const auto listed = std::find_if(atomicHits.begin(), atomicHits.end(), [&](const AtomicHit& h) {
      return h.entity == node.entity && h.atomic == node.atomic;
    });
    if (listed == atomicHits.end() || !listed->active) continue;
    gfx::Sphere sphere = node.atomic->GetBoundingSphere();
    if (gfx::Frame* frame = node.atomic->GetFrame()) sphere.center = gfx::TransformPoint(sphere.center, frame->GetLTM());
    if (!sphereTest(sphere.center, sphere.radius)) continue;
    gTPhyRaceLink->NotifyWithPartner(node.entity, entity, kMissileHitMessage, damage, 0);
    result = node.entity;
  }
  return result && gTPhyMissileLink->Describe(result).body ? result : nullptr;
}

TEntity* TPhyMissile::MineHitTest() {
  if (!gTPhyMissileLink || !gTPhyRaceLink) return nullptr;
  const float range2 = missileParams.HitRange * missileParams.HitRange;
  float best = range2 + 1;
  TEntity* result = nullptr;
  // Mines never move: their launch position is their reference point.
  auto near = [&](gfx::V3d position) {
    float d2 = SquaredDistance(previousPosition, position);
    if (d2 > range2) d2 = 0;
    return Accept(d2, collided, best);
  };
  thread_local std::vector<TPhyMissileCandidate> candidates;  // kept from frame to frame
  gTPhyMissileLink->GetCandidates(TPhyMissileList::Pods, &candidates);
  for (const TPhyMissileCandidate& pod : candidates)
    if (!pod.dead && !pod.invisible && near(pod.position)) result = pod.entity;

  gTPhyMissileLink->GetCandidates(TPhyMissileList::Missiles, &candidates);
  for (const TPhyMissileCandidate& other : candidates) {
    if (other.entity == entity || !other.active || !other.body || !other.body->IsMissile()) continue;
    auto* missile = static_cast<TPhyMissile*>(other.body);
    if (missile->IsMine() || missile->state == kMissileIdle || !near(other.position)) continue;
    result = other.entity;
    missile->collided = 1;
  }

  gTPhyMissileLink->GetCandidates(TPhyMissileList::Objects, &candidates);
  for (const TPhyMissileCandidate& object : candidates) {
    if (object.entity == owner || !near(object.position)) continue;
    gTPhyRaceLink->NotifyWithPartner(object.entity, entity, kMissileHitMessage, gTPhyMissileLink->GetDamage(entity),
                                     0);
    result = object.entity;
  }

  // A freshly laid mine does not go off under its own layer.
  if (now - launchTime < 0.5f && result && result == owner) {
    collided = 0;
    return nullptr;
  }
  if (!result || IsSmokeMissile(entity)) return nullptr;
  return gTPhyMissileLink->Describe(result).body ? result : nullptr;
}

void TPhyMissile::SendHitMessages(TEntity* pod, const float point[4]) {
  TPhyObject* body = gTPhyRaceLink->GetPhysicalObject(pod);
  const int32_t side =
      body && body->IsPod() ? static_cast<TPhyPod*>(body)->GetSideOfPoint({point[0], point[1], point[2]}) : 0;
  gTPhyMissileLink->SetHitSide(pod, side);
  gTPhyRaceLink->NotifyWithPartner(pod, owner, kMissileShooterMessage, 0, 0);
  gTPhyRaceLink->NotifyWithPartner(pod, entity, kMissileShotMessage, gTPhyMissileLink->GetDamage(entity), side);
  gTPhyMissileLink->SetEntityHit(entity, pod);
  gTPhyRaceLink->NotifyWithPartner(pod, nullptr, kMissileShooterMessage, 0, 0);
}
