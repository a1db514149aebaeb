/*
 * Builds an object's rigid bodies from its collision file and lets callers read and change them
 * afterwards. The constructors end in Build, which makes one body per file part, hangs a record
 * and a collision listener on it, then sets up the motion controller. A failed build leaves parts
 * empty, and whatever goes through Body() reads parts.front(), so it needs a built object. The
 * parameter setters hand the value to the kit and also store it in params, which later
 * calculations such as the motion limits read.
 */
#include "physics/TPhyObject.h"

#include <algorithm>
#include <string>
#include <cstdio>
#include <cstring>

#include "core/DebugLog.h"
#include "core/NameHash.h"
#include "phys/Body.h"
#include "phys/Environment.h"
#include "physics/PoseConversions.h"
#include "physics/TCollisionListener.h"
#include "physics/TPhyColFile.h"
#include "physics/TPhyController.h"
#include "physics/TPhyWorld.h"

namespace {

// One metre per second is 3.6 km/h, so a speed of 10 units per second reads as 36.
constexpr float kUnitsToKmh = 3.6f;

// The motion follower's settings when it is made: factors 140, 0.5, 0.9.
phys::MotionSettings InitialMotionSettings() {
  phys::MotionSettings s;
  s.stiffness = 140.0f;
  s.damping = 0.5f;
  s.rotationFactor = 0.9f;
  return s;
}

// Incremented before use, so the first object gets 1; ControlValueName relies on the numbers being
// distinct.
uint32_t gNextObjectSerial = 0;

}  // namespace

TPhyObject::TPhyObject(TPhyObjectParams p, const char* colPath, TPhyWorld* world, TEntity* e)
    : TPhyObject(p, colPath, world, e, phys::ShapeKind::ConvexHulls) {}

TPhyObject::TPhyObject(TPhyObjectParams p, const char* colPath, TPhyWorld* world, TEntity* e, phys::ShapeKind shape)
    : entity(e), matrix(gfx::IdentityMatrix()), environment(world->environment.get()), params(p),
      serial(++gNextObjectSerial) {
  // The record comes from the caller, so its name is terminated before Build prints and copies it.
  params.name[sizeof params.name - 1] = 0;
  Build(colPath, world, shape);
}

void TPhyObject::Build(const char* colPath, TPhyWorld* world, phys::ShapeKind shape) {
  material = std::make_unique<phys::Material>(params.Friction, params.Elasticite);
  phys::BodySettings settings;
  // Written as a positive test so that zero, negative and NaN masses all take the refusal branch.
  if (params.Masse > 0) settings.mass = params.Masse;
  else DebugPrintf("TPhyObject::TPhyObject(%s): mass %g refused, the kit's default is kept", params.name, params.Masse);
  settings.material = material.get();
  settings.unmovable = params.FlagDImmobilite != 0;
  settings.linearDamping = params.AmortissementTranslation;
  settings.rotationDamping = {params.AmortissementRotationX, params.AmortissementRotationY,
                              params.AmortissementRotationZ};

  std::vector<TPhyColPart> file;
  if (!environment || !ReadColFile(colPath, &file)) {
    DebugPrintf("ATTENTION !!! le pathCol n'a pas été trouvé pour l'entité %s", params.name);
    return;
  }
  const gfx::V3d origin = world->worldOrigin;
  const bool multiPart = file.size() > 1;
  for (size_t i = 0; i < file.size(); ++i) {
    TPhyColPart& part = file[i];
    // Reordered to the layout of box: minima at even indices, maxima at odd ones. The first part
    // sets the box and later ones widen it, so x ranges -1 to 2 and 0 to 5 give -1 to 5, with
    // centre 2.
    const float partBox[6] = {part.min.x, part.max.x, part.min.y, part.max.y, part.min.z, part.max.z};
    for (int k = 0; k < 6; ++k)
      box[k] = i == 0 ? partBox[k] : (k % 2 == 0 ? std::min(box[k], partBox[k]) : std::max(box[k], partBox[k]));

    settings.pose.orientation = phys::QuatFromAxes(part.rows[0], part.rows[1], part.rows[2]);
    settings.pose.position = part.position + phys::Vec3{origin.x, origin.y, origin.z};
    matrix = gfx::MatrixFromQuat({{settings.pose.orientation.x, settings.pose.orientation.y,
                                   settings.pose.orientation.z},
                                  settings.pose.orientation.w});
    matrix.pos = ToGfx(settings.pose.position);

    // The phantom listener looks entities up by body name, and recognises "_Object" in the names
    // that parts of a multi-part file get here. The string must outlive the creation call, because
    // settings holds only a pointer into it.
    std::string bodyName = multiPart ? std::string(part.name) + "_Object" : std::string(params.name);
    settings.name = bodyName.c_str();
    phys::Body* body = environment->CreatePolygonBody(settings, part.surface, shape);
    if (!body) {
      DebugPrintf("ATTENTION !!! le pathCol n'a pas été trouvé pour l'entité %s", params.name);
      // One failed part undoes the bodies already made, so IsBuilt never reports a partly built
      // object.
      DestroyParts();
      return;
    }
    // The text may stand anywhere in the part's name. Both "_up" and "_down" parts join the
    // collision group "up", but only "_up" overrides the kind read from the file.
    const bool up = std::strstr(part.name, "_up") != nullptr;
    if (up || std::strstr(part.name, "_down")) body->SetCollisionGroup("up");

    auto record = std::make_unique<TPhyPartRecord>();
    record->hoverFlag = part.hoverFlag;
    record->kind = up ? kUpPartKind : part.kind;
    const std::string recordName = entity ? params.name : (multiPart ? bodyName : part.name);
    std::strncpy(record->name, recordName.c_str(), sizeof record->name - 1);
    const uint64_t hash = NameHash64(record->name);
    record->nameHash[0] = HashLow(hash);
    record->nameHash[1] = HashHigh(hash);
    // The body gets a bare pointer; partRecords owns the record and keeps its address fixed while
    // the vector grows.
    body->SetClientData(record.get());
    listener_ = world->collisionListener.get();
    body->AddCollisionListener(listener_);

    surfaces.push_back(std::move(part.surface));
    partRecords.push_back(std::move(record));
    parts.push_back(body);
  }
  centre = {box[0] + (box[1] - box[0]) * 0.5f, box[2] + (box[3] - box[2]) * 0.5f, box[4] + (box[5] - box[4]) * 0.5f};

  phys::MotionSettings motion = InitialMotionSettings();
  // Limits scale with the body, so the same factors suit light and heavy objects: a mass of 2
  // allows a force of 8400 on each axis. StartMotionControl replaces them.
  motion.maxForce = phys::Vec3{1, 1, 1} * (params.Masse * 4200.0f);
  motion.maxTorque = phys::Vec3{1, 1, 1} * (MotionInertia() * 100.0f);
  motionController = std::make_unique<TPhyMotionController>(Body(), motion);
}

// The order matters: controllers act on a body and go first, while the material and the phantom
// listener are held by the bodies as bare pointers and must outlive them.
TPhyObject::~TPhyObject() {
  motionController.reset();
  forceController.reset();
  forceFields.clear();
  DestroyParts();
  material.reset();
  phantomListener.reset();
}

void TPhyObject::DestroyParts() {
  for (phys::Body* body : parts) {
    // The listener belongs to the world, not to this object, so it is detached here and not
    // deleted.
    body->RemoveCollisionListener(listener_);
    environment->DestroyBody(body);
  }
  parts.clear();
  partRecords.clear();
}

// Acts on the first part only. A refused mass leaves params.Masse as it was, so the stored mass
// stays the one in force.
void TPhyObject::SetMass(float mass) {
  // A body without mass would take every push as infinite.
  if (!Body().SetMass(mass)) {
    DebugPrintf("TPhyObject::SetMass(%s): mass %g refused", params.name, mass);
    return;
  }
  params.Masse = mass;
}

// All parts share the one material, so this reaches every part, unlike the setters that go through
// Body().
void TPhyObject::SetFriction(float friction) {
  material->SetFriction(friction);
  params.Friction = friction;
}

void TPhyObject::SetElasticity(float elasticity) {
  material->SetElasticity(elasticity);
  params.Elasticite = elasticity;
}

void TPhyObject::SetImmobile(int32_t flag) {
  Body().SetUnmovable(flag != 0);
  params.FlagDImmobilite = flag;
}

void TPhyObject::SetTranslationDamping(float damping) {
  Body().SetLinearDamping(damping);
  params.AmortissementTranslation = damping;
}

void TPhyObject::SetRotationDamping(float x, float y, float z) {
  Body().SetRotationDamping({x, y, z});
  params.AmortissementRotationX = x;
  params.AmortissementRotationY = y;
  params.AmortissementRotationZ = z;
}

// Goes through the virtual setters, so a derived class's overrides take part. A refused mass does
// not stop the remaining values from being applied.
void TPhyObject::SetParams(TPhyObjectParams p) {
  SetRotationDamping(p.AmortissementRotationX, p.AmortissementRotationY, p.AmortissementRotationZ);
  SetElasticity(p.Elasticite);
  SetFriction(p.Friction);
  SetMass(p.Masse);
  p.name[sizeof p.name - 1] = 0;
  SetName(p.name);
  SetImmobile(p.FlagDImmobilite);
  SetTranslationDamping(p.AmortissementTranslation);
}

void TPhyObject::SetMatrix(const gfx::Matrix& m) {
  Body().SetPose(PoseOf(m));
}

float TPhyObject::GetSpeed() { return phys::Length(Body().LinearVelocity()) * kUnitsToKmh; }

gfx::V3d* TPhyObject::GetVelocity(gfx::V3d* out) {
  const phys::Vec3 local = phys::InverseRotate(Body().StepPose().orientation, Body().LinearVelocity());
  *out = ToGfx(local * kUnitsToKmh);
  return out;
}

// A fraction of 0.25 leaves three quarters of the velocity; 1 stops the body, and 0 changes
// nothing yet still returns 1. The direction of travel is kept.
int TPhyObject::Slow(float fraction) {
  if (fraction < 0 || fraction > 1) return 0;
  Body().SetLinearVelocity(Body().LinearVelocity() * (1 - fraction));
  return 1;
}

void TPhyObject::EnableCollisions(int32_t flag) {
  for (phys::Body* body : parts) body->EnableCollisionDetection(flag != 0);
}

void TPhyObject::EnableSimulation(int32_t flag) {
  for (phys::Body* body : parts) body->EnableSimulation(flag != 0);
}

// Defaults for objects that take no part in these services: nothing changes and the 0 tells the
// caller so.
int TPhyObject::StartNetworkControl(float) { return 0; }
int TPhyObject::StopNetworkControl() { return 0; }
int TPhyObject::ApplyNetworkState(const float*) { return 0; }
int TPhyObject::Repulse(const gfx::V3d&, float, float) { return 0; }

// Reads the pose of the last physics step, whereas GetMatrix takes the pose at the environment's
// time, so the two can differ between steps.
void TPhyObject::GetPosition(gfx::V3d* out) const { *out = ToGfx(Body().StepPose().position); }

void TPhyObject::GetPosition4(float out[4]) const {
  const phys::Vec3 p = Body().StepPose().position;
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
  out[3] = 0;
}

void TPhyObject::GetOrientation(gfx::Quat* out) const {
  const phys::Quat q = Body().StepPose().orientation;
  *out = {{q.x, q.y, q.z}, q.w};
}

int TPhyObject::GetMatrix(gfx::Matrix* out) const {
  if (!out) return 0;
  const phys::Transform pose = Body().Pose();
  phys::Vec3 x, y, z;
  phys::AxesFromQuat(pose.orientation, &x, &y, &z);
  out->right = ToGfx(x);
  out->up = ToGfx(y);
  out->at = ToGfx(z);
  out->pos = ToGfx(pose.position);
  // The axes were written directly, so the matrix's flags have to be brought up to date after
  // them.
  gfx::UpdateMatrixFlags(*out);
  return 1;
}

bool TPhyObject::StoodStill() const { return Body().StoodStill(); }

const phys::Transform& TPhyObject::StepPose() const { return Body().StepPose(); }

// Null becomes the empty name and a long name is cut to fit. The result counts the terminator:
// "abc" gives 4.
int TPhyObject::SetName(const char* name) {
  std::snprintf(params.name, sizeof params.name, "%s", name ? name : "");
  return int(std::strlen(params.name)) + 1;
}

std::string TPhyObject::ControlValueName(const char* prefix) const {
  // A number after the last '#' tells two objects of one name apart, whatever their names hold.
  return std::string(prefix) + params.name + "#" + std::to_string(serial);
}

// One enabled part is enough; an object without parts gives 0.
int TPhyObject::IsCollisionDetectionEnabled() const {
  for (const phys::Body* body : parts)
    if (body->IsCollisionDetectionEnabled()) return 1;
  return 0;
}

int TPhyObject::IsSimulated() const {
  for (const phys::Body* body : parts)
    if (body->IsSimulated()) return 1;
  return 0;
}

// The inertia about y stands for all three axes when torque limits are worked out.
float TPhyObject::MotionInertia() const { return Body().Inertia().y; }
