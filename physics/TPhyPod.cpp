// The pod's rig: creation from its .COL file and records (its bodies, junctions, rays, actuators,
// controllers and named control values) and its teardown.
#include "physics/TPhyPod.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "render/CosTable.h"
#include "core/DebugLog.h"
#include "core/NameHash.h"
#include "phys/Body.h"
#include "phys/Environment.h"
#include "phys/Joints.h"
#include "phys/Values.h"
#include "physics/PoseConversions.h"
#include "physics/TCollisionListener.h"
#include "physics/TPhyController.h"
#include "physics/TPhyRaceLink.h"
#include "physics/TPhyRayController.h"
#include "physics/TPhyTrack.h"
#include "physics/TPhyTrackSegmentTester.h"
#include "physics/TPhyWorld.h"

namespace {

struct ValueName {
  TPhyPodValue value;
  const char* prefix;
};

// Creation order of the thirteen inputs.
constexpr ValueName kInputs[kPodInputValueCount] = {
    {kPodAccelerate, "sv_AccelerateValue_"},         {kPodStrafeLeftTurn, "sv_StrafeLeftTurnValue_"},
    {kPodStrafeLeftDown, "sv_StrafeLeftDownValue_"}, {kPodStrafeLeftDown2, "sv_StrafeLeftDownValue2_"},
    {kPodStrafeRightTurn, "sv_StrafeRightTurnValue_"}, {kPodStrafeRightDown, "sv_StrafeRightDownValue_"},
    {kPodStrafeRightDown2, "sv_StrafeRightDownValue2_"}, {kPodBrakeLeft, "sv_BrakeLeftValue_"},
    {kPodBrakeRight, "sv_BrakeRightValue_"},         {kPodUpHead, "sv_UpHeadValue_"},
    {kPodUpBack, "sv_UpBackValue_"},                 {kPodDownHead, "sv_DownHeadValue_"},
    {kPodDownBack, "sv_DownBackValue_"},
};

// A control value computed as first minus second. An entry may use another as its source and must
// then stand after it: with accelerate 10, left turn 3 and left brake 2, ReactLeftInter is 7 and
// ReactLeft is 5.
struct DerivedName {
  TPhyPodValue value;
  const char* prefix;
  TPhyPodValue first, second;
};

// Creation order of the six differences (first minus second).
constexpr DerivedName kDerived[] = {
    {kPodReactLeftInter, "sv_ReactLeftInterValue_", kPodAccelerate, kPodStrafeLeftTurn},
    {kPodReactLeft, "sv_ReactLeftValue_", kPodReactLeftInter, kPodBrakeLeft},
    {kPodReactRightInter, "sv_ReactRightInterValue_", kPodAccelerate, kPodStrafeRightTurn},
    {kPodReactRight, "sv_ReactRightValue_", kPodReactRightInter, kPodBrakeRight},
    {kPodReactFront, "sv_ReactFrontValue_", kPodDownHead, kPodUpHead},
    {kPodReactRear, "sv_ReactRearValue_", kPodUpBack, kPodDownBack},
};

// Removal order when the pod goes.
constexpr TPhyPodValue kRemovalOrder[kPodValueCount] = {
    kPodReactFront,      kPodReactLeftInter, kPodReactLeft,       kPodReactRear,       kPodReactRightInter,
    kPodReactRight,      kPodStrafeLeftDown, kPodStrafeLeftDown2, kPodStrafeLeftTurn,  kPodStrafeRightDown,
    kPodStrafeRightDown2, kPodStrafeRightTurn, kPodUpBack,        kPodUpHead,          kPodDownBack,
    kPodDownHead,        kPodBrakeLeft,      kPodBrakeRight,      kPodAccelerate,
};

// 1 / x, or 0 where x is 0, so that an unset parameter gives no infinite factor.
float Inverse(float x) { return x != 0 ? 1.0f / x : 0.0f; }

// A kit body template from an object block, as every part of an object is made.
phys::BodySettings BodyTemplate(const TPhyObjectParams& p, phys::Material* material) {
  phys::BodySettings settings;
  // A mass of zero or less is not passed on; the default of BodySettings then stays.
  if (p.Masse > 0) settings.mass = p.Masse;
  settings.material = material;
  settings.unmovable = p.FlagDImmobilite != 0;
  settings.linearDamping = p.AmortissementTranslation;
  settings.rotationDamping = {p.AmortissementRotationX, p.AmortissementRotationY, p.AmortissementRotationZ};
  return settings;
}

void SetPartRecord(TPhyPartRecord* record, const char* name) {
  record->hoverFlag = 0;
  record->kind = kPodPartKind;
  std::snprintf(record->name, sizeof record->name, "%s", name);
  // Hashed from the stored copy and not from the argument, so a name cut to the field's size still
  // agrees with its hash.
  const uint64_t hash = NameHash64(record->name);
  record->nameHash[0] = HashLow(hash);
  record->nameHash[1] = HashHigh(hash);
}

}  // namespace

// Builds the rig in order of dependence: the base class comes first, then the hover body, the
// ball, the junctions, the rays, the actuators and the controllers, which attach to bodies made
// before them. A step that fails is logged and construction goes on, so a pod can exist with parts
// of its rig absent.
TPhyPod::TPhyPod(const char* colPath, const TPhyPodParams shapeRecords[kPodShapeRecords], const gfx::Matrix& frame,
                 TPhyWorld* world, TEntity* e)
    : TPhyObject(shapeRecords[0].object, colPath, world, e) {
  for (int i = 0; i < kPodShapeRecords; ++i) records[i] = shapeRecords[i];
  // Until a script forces a record, the forced slot holds usable values.
  records[kPodForcedRecord] = records[0];
  // Points into this pod's own array and not at the caller's records, so it stays valid when the
  // caller's array is gone.
  current = &records[0];
  coefRecord = current;
  coefInAir = 0;
  // A copy, so the live handling values can change without altering the record they came from.
  working = current->working;
  SetInvertedCommands(0);
  commandMap = groundMap;
  jumpState = 0;

  const int32_t flags = EntityFlags();
  BuildHoverBody();
  if (entity && (flags & kPhyEntityPlayer1)) BuildBall();
  SetPartRecords(world);
  BuildJunctions(flags);
  BuildRays();
  if (!CreateActuators())
    DebugPrintf("ATTENTION !!! Pb lors de l'init physique de la propulsion - Ca sent pas bon");
  BuildControllers();
  ResetJumpGravity();

  if (entity && gTPhyRaceLink && world->collisionListener) {
    // The 64-bit hash of the entity's name is split into two 32-bit halves for the listener. A pod
    // with both player flags counts as player 1; a pod with neither leaves both keys alone.
    const uint64_t key = NameHash64(gTPhyRaceLink->GetEntityName(entity));
    uint32_t* target = (flags & kPhyEntityPlayer1)   ? world->collisionListener->player1Key
                       : (flags & kPhyEntityPlayer2) ? world->collisionListener->player2Key
                                                     : nullptr;
    if (target) {
      target[0] = HashLow(key);
      target[1] = HashHigh(key);
    }
  }

  // Until the dynamics store poses of their own, a respawn goes back to where the pod was made.
  respawnNewest = respawnOlder = takeOffPose = frame;
  shape = -1;
  tubeCos = CosDeg(current->AngleDeToleranceSurTube);
  tubeSpeed = current->VitesseDeToleranceSurTube;
  SetMatrix(frame);
  CreateMotionControllers();
  // A pod made before the track has its collision world gets no segment tester here.
  if (world->track && world->track->collisionWorld)
    trackTester = std::make_unique<TPhyTrackSegmentTester>(world->track->collisionWorld);

  takeOffTime = 0;
  respawnScratch = gfx::IdentityMatrix();
  airborne = 0;
  grounded = 1;
  UpdateDerivedFactors();
  damageVibration[0] = records[0].LifeDamageVibrationIntensity;
  damageVibration[1] = records[0].LifeDamageVibrationFrequency;
  damageVibration[2] = records[0].LifeDamageVibrationDuration;
}

void TPhyPod::BuildHoverBody() {
  // The hover body is made from the hull's own surface, with a material of its own.
  hoverMaterial = std::make_unique<phys::Material>(params.Friction, params.Elasticite);
  phys::BodySettings settings = BodyTemplate(params, hoverMaterial.get());
  settings.name = params.name;
  settings.pose = PoseOf(matrix);
  hoverBody = environment->CreatePolygonBody(settings, surfaces.front(), phys::ShapeKind::ConvexHulls);
  // Added at the end, so parts.front() remains the hull, which the later steps rely on.
  parts.push_back(hoverBody);
}

void TPhyPod::BuildBall() {
  // box holds a minimum and a maximum for each axis, so entries 1, 3 and 5 are the maxima. With 2,
  // 1.5 and 0.5 the radius is 0.45, a tenth short of the nearest face among them.
  const float radius = 0.9f * std::min({box[1], box[3], box[5]});
  // A box that does not reach past the body's origin on every axis leaves no room for a ball.
  if (!(radius > 0)) {
    // The negated comparison also brings a NaN radius here; a test for radius <= 0 would let it
    // pass.
    DebugPrintf("TPhyPod::TPhyPod(%s): no ball, its radius would be %g", params.name, radius);
    return;
  }
  ballMaterial = std::make_unique<phys::Material>(params.Friction, params.Elasticite);
  const std::string name = std::string(params.name) + "_Ball";
  phys::BodySettings settings = BodyTemplate(params, ballMaterial.get());
  settings.name = name.c_str();
  // Starts at the hover body's pose, so the fixed joint below binds the two without an offset.
  settings.pose = hoverBody->StepPose();
  ball = environment->CreateBallBody(settings, radius);
  if (!ball) {
    DebugPrintf("TPhyPod::TPhyPod(%s): the ball cannot be made (radius %g)", params.name, radius);
    return;
  }
  ball->EnableCollisionDetection(true);
  ballCore = environment->CreateFixedJoint(*hoverBody, *ball);
  parts.push_back(ball);
}

void TPhyPod::SetPartRecords(TPhyWorld* world) {
  auto record = std::make_unique<TPhyPartRecord>();
  SetPartRecord(record.get(), params.name);
  hoverBody->SetClientData(record.get());
  if (ball) {
    // The ball gets a record of its own but with the hover body's name and hash, without the
    // "_Ball" used in its settings.
    auto copy = std::make_unique<TPhyPartRecord>(*record);
    ball->SetClientData(copy.get());
    // partRecords owns the records while the bodies are given raw pointers. Each record sits on
    // the heap, so its address holds when the vector grows.
    partRecords.push_back(std::move(record));
    partRecords.push_back(std::move(copy));
  } else {
    partRecords.push_back(std::move(record));
  }
  if (!world->collisionListener) return;
  hoverBody->AddCollisionListener(world->collisionListener.get());
  if (ball) ball->AddCollisionListener(world->collisionListener.get());
}

void TPhyPod::BuildJunctions(int32_t flags) {
  phys::Body& hull = *parts.front();
  // The socket holds hull and hover body together at one point and leaves them free to turn; the
  // corner springs below work against that turning. Without the socket no springs are made.
  joint = environment->CreateBallSocket(hull, hoverBody, hoverBody->StepPose().position);
  if (!joint) {
    DebugPrintf("ATTENTION !!! Pb lors de l'init physique des jonctions - Ca sent pas bon");
    return;
  }
  if ((flags & kPhyEntityComputer) && ball)
    ballJoint = environment->CreateBallSocket(*hoverBody, ball, hoverBody->StepPose().position);
  // Half sizes of the box: x from -2 to 2 gives hx = 2. The corners are laid out around the body's
  // origin, not the box's centre, and all four take the lower z.
  const float hx = (box[1] - box[0]) * 0.5f, hy = (box[3] - box[2]) * 0.5f, hz = (box[5] - box[4]) * 0.5f;
  const phys::Vec3 corners[kPodSpringCount] = {{-hx, -hy, -hz}, {hx, -hy, -hz}, {-hx, hy, -hz}, {hx, hy, -hz}};
  const TPhyPodParams& r = records[0];
  for (int i = 0; i < kPodSpringCount; ++i)
    springs[i] = std::make_unique<phys::Spring>(*hoverBody, corners[i], hull, corners[i], r.RessortRaideur,
                                                r.RessortLongueur, r.RessortAmmortissement);
}

void TPhyPod::BuildRays() {
  static_assert(kPodRayCount == 4);
  if (!CreateCornerRays(records[0].ray, hoverBody, rays))
    DebugPrintf("ATTENTION !!! Pb lors de l'init physique de la flottaison - Ca sent pas bon");
}

int TPhyPod::CreateActuators() {
  // The inputs come first because the differences look them up. Each starts at 0, so the
  // differences start at 0 too.
  for (const ValueName& input : kInputs)
    values[input.value] = environment->CreateControlValue(ControlValueName(input.prefix).c_str(), 0);
  // A difference whose source is null stays null, and so does one that builds on it.
  for (const DerivedName& d : kDerived)
    values[d.value] = values[d.first] && values[d.second]
                          ? environment->CreateDifferenceValue(ControlValueName(d.prefix).c_str(),
                                                               values[d.first]->Name(), values[d.second]->Name())
                          : nullptr;

  const float hx = (box[1] - box[0]) * 0.5f, hy = (box[3] - box[2]) * 0.5f;
  phys::Body& hull = *parts.front();
  struct Anchor {
    TPhyPodValue value;
    phys::Body* body;
    phys::Vec3 a, b;
  };
  // a and b lie one unit apart along a single axis and give the line on which the value acts. The
  // two left strafe entries sit on opposite sides of the hull with opposite directions, so equal
  // values turn it about y without a net push; the right pair turns it the other way.
  const Anchor anchors[] = {
      {kPodReactLeft, hoverBody, {hx, hy - 1, 0}, {hx, hy, 0}},
      {kPodReactRight, hoverBody, {-hx, hy - 1, 0}, {-hx, hy, 0}},
      {kPodReactFront, &hull, {0, -hx, 1}, {0, -hx, 0}},
      {kPodReactRear, &hull, {0, hx, 1}, {0, hx, 0}},
      {kPodStrafeLeftDown, &hull, {hy, 0, -1}, {hy, 0, 0}},
      {kPodStrafeLeftDown2, &hull, {-hy, 0, 1}, {-hy, 0, 0}},
      {kPodStrafeRightDown, &hull, {-hy, 0, -1}, {-hy, 0, 0}},
      {kPodStrafeRightDown2, &hull, {hy, 0, 1}, {hy, 0, 0}},
  };
  for (const Anchor& anchor : anchors) {
    // Stops at the first missing value. Actuators already made stay in the list, and the
    // constructor only logs the 0.
    if (!values[anchor.value]) return 0;
    actuators.push_back(std::make_unique<phys::ForceActuator>(*anchor.body, anchor.a, anchor.b, *values[anchor.value]));
  }
  return 1;
}

void TPhyPod::BuildControllers() {
  phys::Body& hull = *parts.front();
  const TPhyPodParams& r = records[0];
  drag = std::make_unique<TPhyDragController>(hull);
  drag->coefficient = r.coefAccel;
  drag->alternativeCoefficient = r.coefDecel;
  drag->kind = kControllerDrag;
  grip = std::make_unique<TPhyPropulsionController>(hull);
  grip->maxSpeed = r.VitesseDeDerapage;
  grip->factorWithin = r.CoeffDeGrip;
  grip->factorBeyond = r.CoeffDeDerapage;
  grip->factorBeyondLatched = r.CoeffDeDerapageReboost;
  grip->enabled = 1;
  grip->kind = kControllerPropulsion;
  jumpGravity = std::make_unique<TPhyForceController>(hull);
  jumpGravity->magnitude = r.JumpGraviteDefaut;
  jumpGravity->kind = kControllerForce;
}

TPhyAiMotionSettings gPhyAiMotionSettings;

void TPhyPod::CreateMotionControllers() {
  if (motionHull && motionHover) return;
  const TPhyAiMotionSettings& ai = gPhyAiMotionSettings;
  // The factors are the share of the remaining error a follower takes back in one physics step
  // (0.9: nine tenths), not a spring constant: read as one, 0.9 gave a pull of under 1 rad/s² that
  // left a computer pod on its heading whatever it aimed at. A share f per step dt is the spring
  // f / dt² with the damping that stops the turn's velocity within the step (1 / dt). The
  // followers only turn the pod (RotateTowards lets go of the place), so the turn's share sets it.
  constexpr float dt = phys::Environment::kStepSeconds;
  // A negative setting counts as 0, which also keeps a negative number out of the square root
  // below.
  const float turn = std::max(ai.torqueFactor, 0.0f);
  phys::MotionSettings s;
  s.stiffness = turn / (dt * dt);
  // Damping is a ratio to critical damping: 2 * damping * sqrt(stiffness) has to equal 1 / dt,
  // which gives 0.5 / sqrt(turn). For turn = 0.9 that is about 0.53. A share of 0 would divide by
  // zero, so it takes 1 instead.
  s.damping = turn > 0 ? 0.5f / std::sqrt(turn) : 1.0f;
  s.rotationFactor = 1;
  // Scaling by mass and inertia makes the two settings limits on acceleration, the same for heavy
  // and light pods. Both followers use the hull's inertia about y.
  s.maxForce = phys::Vec3{1, 1, 1} * (ai.maxForce * params.Masse);
  s.maxTorque = phys::Vec3{1, 1, 1} * (ai.maxTorque * parts.front()->Inertia().y);
  motionHull = std::make_unique<TPhyMotionController>(*parts.front(), s);
  motionHover = std::make_unique<TPhyMotionController>(*hoverBody, s);
}

// Copies the jump gravity of the current record, so current must be set first, and a later change
// of record needs another call to take effect.
void TPhyPod::ResetJumpGravity() {
  jumpGravityOwn = current->jumpGravityOwnDirection;
  jumpGravityMagnitude = current->JumpGraviteDefaut;
  jumpGravityDirection[0] = current->JumpGraviteDirectionDefautX;
  jumpGravityDirection[1] = current->JumpGraviteDirectionDefautY;
  jumpGravityDirection[2] = current->JumpGraviteDirectionDefautZ;
}

// The results are cached, so this must run again after working or current changes. With FacteurMax
// 0.4 and TempsMax 2, turnSlope is (1 - 0.4) / 2 = 0.3; a TempsMax of 0 gives a slope of 0.
void TPhyPod::UpdateDerivedFactors() {
  turnSlope = (1.0f - working.FacteurMax) * Inverse(working.TempsMax);
  invSideBrakeTime = Inverse(working.AerofreinCoteTemps);
  invStopTurnSpeed = Inverse(current->StopTurnMaxSpeed);
}

TPhyPod::~TPhyPod() {
  // The six differences go before the thirteen inputs they draw on. A null slot has nothing to
  // remove.
  for (TPhyPodValue v : kRemovalOrder)
    if (values[v]) environment->RemoveControlValue(values[v]->Name());
  actuators.clear();
  drag.reset();
  grip.reset();
  jumpGravity.reset();
  trackTester.reset();
  for (auto& ray : rays) ray.reset();
  // Springs and joints are attached to the bodies, so they go before the bodies are destroyed.
  for (auto& spring : springs) spring.reset();
  motionHull.reset();
  motionHover.reset();
  ballCore.reset();
  ballJoint.reset();
  joint.reset();
  // The bodies go with the object's parts; their materials must outlive them.
  for (phys::Body* body : {hoverBody, ball})
    if (body) {
      // Taken out of parts first, so the list holds no pointer to a destroyed body. The search
      // succeeds because each body was added to parts when it was made.
      parts.erase(std::find(parts.begin(), parts.end(), body));
      environment->DestroyBody(body);
    }
  hoverMaterial.reset();
  ballMaterial.reset();
}
