// The missile's rig and its flight: thrusters on named values, hover rays, grip, flight gravity
// and drag, the launch, the per-frame update and the end of a flight with its blast.
#include "physics/TPhyMissile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/DebugLog.h"
#include "core/FrameTime.h"
#include "core/NameHash.h"
#include "core/SaturatedCast.h"
#include "netgame/TNetworkManager.h"
#include "phys/Body.h"
#include "phys/Environment.h"
#include "phys/Values.h"
#include "physics/PhyUnits.h"
#include "physics/TPhyController.h"
#include "physics/TPhyMissileLink.h"
#include "physics/TPhyNetController.h"
#include "physics/TPhyRaceLink.h"
#include "physics/TPhyRayController.h"
#include "physics/TPhyTrack.h"
#include "physics/TPhyTrackSegmentTester.h"
#include "physics/TPhyWorld.h"

namespace {

constexpr float kDragCoefficient = 0.1f;

// The five named values, in creation order: three inputs, then two differences.
constexpr const char* kAccelerateName = "sv_AccelerateValue_";
constexpr const char* kStrafeLeftName = "sv_StrafeLeftValue_";
constexpr const char* kStrafeRightName = "sv_StrafeRightValue_";
constexpr const char* kReactLeftName = "sv_ReactLeftValue_";
constexpr const char* kReactRightName = "sv_ReactRightValue_";

phys::Vec3 FlightGravity(const TPhyMissileParams& p) {
  return {p.JumpGraviteDirectionDefautX, p.JumpGraviteDirectionDefautY, p.JumpGraviteDirectionDefautZ};
}

// The number a pod's name carries: "POD_NET%d" for another station's pod, else "Player%d"; 0
// when the name has none.
int32_t PodNumber(TEntity* pod) {
  // Gives 3 for "POD_NET3" on a network pod and 2 for "Player2" on a local one.
  if (!gTPhyRaceLink) return 0;
  const char* format = gTPhyRaceLink->GetEntityFlags(pod) & kPhyEntityNetwork ? "POD_NET%d" : "Player%d";
  int32_t n = 0;
  return std::sscanf(gTPhyRaceLink->GetEntityName(pod), format, &n) == 1 ? n : 0;
}

}  // namespace

TPhyMissileLink* gTPhyMissileLink = nullptr;

// Builds the whole rig once and leaves the simulation off; Launch then starts each flight. The
// track tester exists only when the world already has a track with a collision world.
TPhyMissile::TPhyMissile(const char* colPath, TPhyMissileParams p, TPhyWorld* world, TEntity* e, TEntity* o)
    : TPhyObject(p.object, colPath, world, e), missileParams(p), owner(o) {
  typeFlags = (p.IsFloat ? kMissileFloat : 0) | (p.IsLock ? kMissileLock : 0) | (p.IsMine ? kMissileMine : 0);
  CreateSteeringController();
  EnableSimulation(0);
  if (world->track && world->track->collisionWorld)
    trackTester = std::make_unique<TPhyTrackSegmentTester>(world->track->collisionWorld);
  InitPhysics();
}

// The thrusters go first because they hold references to the two difference values. Those are then
// removed before the three inputs they are computed from.
TPhyMissile::~TPhyMissile() {
  thrusters.clear();
  for (phys::ControlValue* value : {reactLeft, reactRight, accelerate, strafeLeft, strafeRight})
    if (value) environment->RemoveControlValue(value->Name());
}

// A failure to create the values or the rays is only logged, and the missile is still built, so
// code that uses the rays or the accelerate value tests for null. The controllers act on the first
// part, and the rays stay disabled until a launch or a change of state turns them on.
void TPhyMissile::InitPhysics() {
  if (!CreateControlValues())
    DebugPrintf("ATTENTION !!! Pb lors de l'init physique de la propulsion - Ca sent pas bon");
  static_assert(kMissileRayCount == 4);
  if (!CreateCornerRays(missileParams.ray, parts.front(), rays))
    DebugPrintf("ATTENTION !!! Pb lors de l'init physique de la flottaison - Ca sent pas bon");
  phys::Body& body = *parts.front();
  propulsion = std::make_unique<TPhyPropulsionController>(body);
  propulsion->maxSpeed = missileParams.VitesseDeDerapage;
  propulsion->factorWithin = missileParams.CoeffDeGrip;
  propulsion->factorBeyond = missileParams.CoeffDeDerapage;
  propulsion->factorBeyondLatched = missileParams.CoeffDeDerapageReboost;
  propulsion->kind = kControllerPropulsion;
  force = std::make_unique<TPhyForceController>(body);
  force->magnitude = missileParams.JumpGraviteDefaut;
  force->kind = kControllerForce;
  drag = std::make_unique<TPhyDragController>(body);
  drag->coefficient = kDragCoefficient;
  drag->enabled = 1;
  drag->kind = kControllerDrag;
  for (auto& ray : rays)
    if (ray) {
      ray->enabled = 0;
      ray->SetFloatingHeight(missileParams.ray.HauteurFlottaison);
    }
}

// Each side's thrust is the accelerate value minus that side's strafe value, so raising one strafe
// input weakens one thruster and the missile turns. Returns 0, with no thruster made, when either
// difference is missing.
int TPhyMissile::CreateControlValues() {
  accelerate = environment->CreateControlValue(ControlValueName(kAccelerateName).c_str(), 0);
  strafeLeft = environment->CreateControlValue(ControlValueName(kStrafeLeftName).c_str(), 0);
  strafeRight = environment->CreateControlValue(ControlValueName(kStrafeRightName).c_str(), 0);
  if (accelerate && strafeLeft)
    reactLeft = environment->CreateDifferenceValue(ControlValueName(kReactLeftName).c_str(), accelerate->Name(),
                                                   strafeLeft->Name());
  if (accelerate && strafeRight)
    reactRight = environment->CreateDifferenceValue(ControlValueName(kReactRightName).c_str(), accelerate->Name(),
                                                    strafeRight->Name());
  if (!reactLeft || !reactRight) return 0;
  // Both thrusters push along -y, the flight direction, from the rear corners.
  const float hx = (box[1] - box[0]) * 0.5f, hy = (box[3] - box[2]) * 0.5f;
  phys::Body& body = *parts.front();
  // The two points lie one unit apart along y at half the box's extents: a box 2 wide and 6 long
  // gives (1, 2, 0) and (1, 3, 0) here, and the same with x = -1 for the other thruster.
  thrusters.push_back(std::make_unique<phys::ForceActuator>(body, phys::Vec3{hx, hy - 1, 0}, phys::Vec3{hx, hy, 0},
                                                            *reactLeft));
  thrusters.push_back(std::make_unique<phys::ForceActuator>(body, phys::Vec3{-hx, hy - 1, 0},
                                                            phys::Vec3{-hx, hy, 0}, *reactRight));
  return 1;
}


// Made inactive, and made once: a second call returns 0 and keeps the existing controller.
int TPhyMissile::CreateSteeringController() {
  if (steering) return 0;
  phys::MotionSettings s;
  s.stiffness = 14.5f;
  s.rotationFactor = 14.5f;
  s.maxForce = {18000, 18000, 18000};
  // The torque limit follows the body's inertia, so heavy and light missiles can turn at a
  // comparable rate.
  s.maxTorque = phys::Vec3{1, 1, 1} * (parts.front()->Inertia().y * 400.0f);
  // The homing turns the missile; its thrust keeps the motion.
  s.followPosition = false;
  steering = std::make_unique<TPhyMotionController>(*parts.front(), s);
  steering->active = 0;
  return 1;
}

// EndFlight and the lock code in Update use the controller directly, so after this call
// CreateSteeringController must run before the next flight.
int TPhyMissile::DeleteSteeringController() {
  if (!steering) return 0;
  steering.reset();
  return 1;
}

void TPhyMissile::EnableRays(int32_t flag) {
  for (auto& ray : rays)
    if (ray) ray->enabled = flag;
}

void TPhyMissile::SetAccelerate(float value) {
  if (accelerate) accelerate->Set(value);
}

// Starts a flight from the launcher's pose. Of p only the launch speed and direction are used; the
// rest comes from the parameters given at construction.
int TPhyMissile::Launch(TPhyMissileParams p, const gfx::Matrix& launcher) {
  state = kMissileHovering;
  EnableCollisions(0);
  EnableSimulation(0);
  if (IsFloat()) EnableRays(0);
  // Lifetime and lock delay are both measured from here, on the missile's own clock, which Update
  // advances.
  launchTime = lockStart = now;
  gfx::Matrix m = launcher;
  gfx::UpdateMatrixFlags(m);
  SetMatrix(m);
  if (IsFloat()) EnableRays(1);
  EnableCollisions(0);
  EnableSimulation(1);
  phys::Body& body = *parts.front();
  // A pooled missile starts from rest: nothing of its last flight carries over.
  body.SetLinearVelocity({});
  body.SetAngularVelocity({});
  // A mine gets neither launch speed, thrust nor flight gravity.
  if (IsMine()) {
    force->enabled = 0;
  } else {
    const phys::Vec3 d = phys::Normalized({p.launchDirection[0], p.launchDirection[1], p.launchDirection[2]});
    // The launch speed is in km/h: 360 gives 100 units per second along the normalized direction.
    body.SetLinearVelocity(body.LinearVelocity() + d * (p.launchSpeed * kKmhToUnits));
    SetAccelerate(missileParams.VitesseMax * missileParams.VitesseMax);
    force->direction = FlightGravity(missileParams);
    force->enabled = 1;
  }
  // The first frame's movement is counted from the launch point; Update then moves this on after
  // each hit test.
  previousPosition[0] = launcher.pos.x;
  previousPosition[1] = launcher.pos.y;
  previousPosition[2] = launcher.pos.z;
  previousPosition[3] = 0;
  launchPosition = launcher.pos;
  return 1;
}

// Advances one frame: clock, rays, hit tests and change of state, then the check for the flight's
// end. Returns 0 in the frame the flight ends and while the network drives the missile; an idle
// one returns 1.
int TPhyMissile::Update() {
  now += gFrameTime;
  int result = 1;
  // While network control is active, the missile does no hit test, state change or end check of
  // its own.
  if (network && network->active) return 0;
  if (state == kMissileIdle) return 1;
  // A ray that was never created counts as free, so a missile without rays is taken to be in the
  // air.
  allRaysFree = 1;
  for (const auto& ray : rays)
    if (ray && ray->IsHitting()) allRaysFree = 0;

  if (IsMine()) {
    if (TEntity* hit = MineHitTest()) {
      DebugPrintf("BOUM ! %s touché par %s", gTPhyRaceLink->GetEntityName(hit),
                  owner ? gTPhyRaceLink->GetEntityName(owner) : "");
      const TPhyMissileCandidate c = gTPhyMissileLink->Describe(hit);
      // An invisible pod is neither slowed nor sent the hit messages.
      if (c.body->IsPod() && !c.invisible) {
        c.body->Slow(1.0f);
        SendHitMessages(hit, previousPosition);
      }
    }
  } else {
    // The clock is in seconds and the parameter in milliseconds: a wait of 500 is over once more
    // than half a second has passed since launch.
    const bool lockTime = IsLock() && (now - lockStart) * 1000.0f > missileParams.TempsDAttenteLock;
    // Switched off anew each frame once the wait is over, so the steering does not stay on after
    // the target is lost or all rays come free.
    if (lockTime) steering->active = 0;
    if (lockTime && !allRaysFree && target) {
      DebugPrintf("Updating Propulsion");
      result &= Guide();
    }
    if (IsFloat()) {
      // Acts only on a change: the first frame with all rays free starts the flight, and the first
      // with one hitting returns to hovering.
      if (allRaysFree && state != kMissileFlying) {
        state = kMissileFlying;
        result &= ChangeState(kMissileFlying);
      } else if (!allRaysFree && state != kMissileHovering) {
        state = kMissileHovering;
        result &= ChangeState(kMissileHovering);
      }
      gfx::V3d velocity;
      GetVelocity(&velocity);
      if (std::fabs(velocity.z) > missileParams.VitesseMaxVerticale && state == kMissileHovering)
        for (auto& ray : rays)
          if (ray) ray->SetHitDistance(missileParams.ray.HauteurFlottaison);
    }
    GetPosition4(currentPosition);
    if (TEntity* hit = SweepHitTest()) {
      DebugPrintf("BOUM ! %s touché par %s", gTPhyRaceLink->GetEntityName(hit),
                  owner ? gTPhyRaceLink->GetEntityName(owner) : "");
      const TPhyMissileCandidate c = gTPhyMissileLink->Describe(hit);
      // Whatever was hit is slowed, pod or not; the messages differ. A pod gets the hit messages,
      // another entity a single one, and only if the link reports missile hits for it.
      c.body->Slow(missileParams.object.CoefChocConstant);
      if (c.body->IsPod())
        SendHitMessages(hit, currentPosition);
      else if (gTPhyMissileLink->ReportsMissileHits(hit))
        gTPhyRaceLink->NotifyWithPartner(hit, entity, kMissileHitMessage, gTPhyMissileLink->GetDamage(entity), 0);
    }
    // Done after the hit test, which needs both ends of this frame's movement. A mine skips this,
    // so its previous position stays the launch point.
    std::copy(currentPosition, currentPosition + 4, previousPosition);
  }

  // IsFinished comes first because it also clears the collision mark when it returns 1. EndFlight
  // then leaves the state at idle, not ending.
  if (IsFinished() && state != kMissileEnding) {
    state = kMissileEnding;
    result &= ChangeState(kMissileEnding);
  }
  return result;
}

// Applies what a state needs; Update sets the state itself beforehand. Hovering and flying are
// opposites: rays on with the gravity force off, or the reverse. Ending returns 0, which makes
// Update return 0 too.
int TPhyMissile::ChangeState(int32_t newState) {
  switch (newState) {
    case kMissileHovering:
      force->enabled = 0;
      EnableRays(1);
      return 1;
    case kMissileFlying:
      force->direction = FlightGravity(missileParams);
      force->enabled = 1;
      EnableRays(0);
      return 1;
    case kMissileEnding:
      EndFlight();
      return 0;
    default:
      return 0;
  }
}

// The blast comes first, while the missile is still listed as launched and simulated. A network
// owner's missile only has its network control stopped; a local one is taken off the launched list
// and its end is sent to the other stations. Both then go back to idle, ready for another Launch.
void TPhyMissile::EndFlight() {
  Blast();
  if (owner && gTPhyRaceLink && gTPhyRaceLink->GetEntityFlags(owner) & kPhyEntityNetwork) {
    StopNetworkControl();
  } else if (gTPhyMissileLink && gTPhyRaceLink) {
    gTPhyMissileLink->RemoveLaunchedMissile(entity);
    // The other stations end their copy of this missile and apply its hit.
    const uint64_t key = NameHash64(gTPhyRaceLink->GetEntityName(entity));
    TEntity* hit = gTPhyMissileLink->GetEntityHit(entity);
    // Packs the pod number into the low 4 bits and the damage above them: pod 3 with damage 20
    // gives 3 + 320 = 323. The number must stay below 16 to be read back. The 64-bit product keeps
    // a large damage from overflowing, and 0 stands for no hit.
    const int64_t code = hit ? PodNumber(hit) + int64_t{gTPhyMissileLink->GetDamage(entity)} * 16 : 0;
    TGameEvent event;
    event.kind = kGameEventMissileEnded;
    // The name's key and the hit code are 64 bits wide and travel as two 32-bit halves each, low
    // half first.
    event.values[0] = static_cast<int32_t>(HashLow(key));
    event.values[1] = static_cast<int32_t>(HashHigh(key));
    event.values[2] = static_cast<int32_t>(HashLow(static_cast<uint64_t>(code)));
    event.values[3] = static_cast<int32_t>(HashHigh(static_cast<uint64_t>(code)));
    if (TNetworkManager::isInitialized()) TNetworkManager::addEvent(event);
  }
  if (gTPhyMissileLink) gTPhyMissileLink->CallScriptFnc1(entity);
  steering->active = 0;
  EnableCollisions(0);
  EnableSimulation(0);
  state = kMissileIdle;
}

// Pushes and damages each active pod within the radius, falling off linearly to 0 at its edge. The
// pod hit directly is left out, since it has had its own hit messages.
void TPhyMissile::Blast() {
  if (!gTPhyMissileLink || !gTPhyRaceLink) return;
  const float radius = missileParams.DeflagRayonDAction;
  TEntity* hitDirectly = gTPhyMissileLink->GetEntityHit(entity);
  gfx::V3d here;
  GetPosition(&here);
  std::vector<TPhyMissileCandidate> pods;
  gTPhyMissileLink->GetCandidates(TPhyMissileList::Pods, &pods);
  for (const TPhyMissileCandidate& pod : pods) {
    if (!pod.active || pod.entity == hitDirectly || !pod.body) continue;
    gfx::V3d there;
    pod.body->GetPosition(&there);
    const gfx::V3d v = there - here;
    const float d = gfx::Length(v);
    // Also turns away a radius of 0, so the division below cannot be by zero.
    if (!(d < radius)) continue;
    // With a radius of 20, a pod 5 away gets k = 0.75, so an intensity of 40 does 30 damage.
    const float k = 1.0f - d / radius;
    pod.body->Repulse(v, k * missileParams.DeflagRepulsionIntensite, missileParams.DeflagDuree);
    gTPhyRaceLink->NotifyWithPartner(pod.entity, entity, kMissileBlastMessage,
                                     SaturatedCast<int32_t>(k * missileParams.DeflagIntensite), 0);
  }
}

// Ends the flight on range, age or collision; a range or lifetime of 0 means no limit. Range is
// the straight distance from the launch point, not the path flown.
int TPhyMissile::IsFinished() {
  bool finished = false;
  if (missileParams.Portee != 0) {
    gfx::V3d p;
    GetPosition(&p);
    finished = gfx::Length(p - launchPosition) > missileParams.Portee;
  }
  if (missileParams.TempsDeVieMaximum != 0 && (now - launchTime) * 1000.0f > missileParams.TempsDeVieMaximum)
    finished = true;
  if (collided == 1 && missileParams.FlagSurviveToCollision == 0) finished = true;
  if (!finished) return 0;
  // Cleared whichever test ended the flight, so that an old touch does not end the next one. A
  // call that returns 1 therefore must not be repeated for the same collision.
  collided = 0;
  return 1;
}

// New entries start inactive. Pairs are not checked for duplicates, but removal and activation act
// on every matching entry.
void TPhyMissile::InsertAtomicHit(TEntity* hitEntity, gfx::Atomic* atomic) {
  atomicHits.push_back({hitEntity, atomic, 0});
}

void TPhyMissile::RemoveAtomicHit(TEntity* hitEntity, gfx::Atomic* atomic) {
  std::erase_if(atomicHits, [&](const AtomicHit& h) { return h.entity == hitEntity && h.atomic == atomic; });
}

// To be called before the entity is deleted, since the owner, the target and the hit list hold
// plain pointers to it. Update and EndFlight both cope with a missing owner.
void TPhyMissile::ForgetEntity(const TEntity* gone) {
  if (owner == gone) owner = nullptr;
  if (target == gone) target = nullptr;
  std::erase_if(atomicHits, [&](const AtomicHit& h) { return h.entity == gone; });
}

void TPhyMissile::ActivateAtomicHit(TEntity* hitEntity, gfx::Atomic* atomic, int32_t flag) {
  for (AtomicHit& h : atomicHits)
    if (h.entity == hitEntity && h.atomic == atomic) h.active = flag;
}
