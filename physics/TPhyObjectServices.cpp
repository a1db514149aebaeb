// The services of a physical object's main body: hover rays, force fields, pushes, pose
// following, phantoms and the state sent over the network.
#include <cstdio>
#include <cstring>

#include "phys/Body.h"
#include "phys/Environment.h"
#include "physics/TPhyController.h"
#include "physics/TPhyObject.h"
#include "physics/TPhyRaceLink.h"
#include "physics/TPhyRayController.h"
#include "physics/TPhyWorld.h"

// Written by OnPhantomEvent, which copies a listener's whole name buffer over it, so both arrays
// must keep the same size.
char gPhantomEntered[256] = {};

namespace {

// 0 when there is no such field; else the change is made and 1 returned.
template <class Change>
int ChangeForceField(TPhyForceFieldController* field, Change change) {
  // A missing field is an ordinary result here, which lets the setters below pass on whatever
  // FindForceField returns without checking it.
  if (!field) return 0;
  change(*field);
  return 1;
}

}  // namespace

// The caller owns the ray returned. It is null without a body or when memory runs out, and
// CreateCornerRays turns that into its 0.
TPhyRayController* TPhyObject::CreateRayController(float dirX, float dirY, float dirZ, float startX, float startY,
                                                   float startZ, int32_t startInBodyFrame,
                                                   int32_t directionInBodyFrame, float maxForceRepulsive,
                                                   float maxForceAdhesive, float hauteurFlottaison,
                                                   float longueurRayons, float facteurRaideur,
                                                   float facteurAmortissement, float ecartementRayons,
                                                   float hauteurAuDepart, float vitesseDeHauteurMax, phys::Body* body) {
  if (!body) return nullptr;
  const TPhyRayParams p{dirX, dirY, dirZ, startX, startY, startZ, startInBodyFrame, directionInBodyFrame,
                        maxForceRepulsive, maxForceAdhesive, hauteurFlottaison, longueurRayons, facteurRaideur,
                        facteurAmortissement, ecartementRayons, hauteurAuDepart, vitesseDeHauteurMax};
  TPhyRayTemplate t;
  // The ray itself takes a world start into the body frame, once.
  t.start = {startX, startY, startZ};
  t.direction = directionInBodyFrame ? phys::ToWorld(body->StepPose(), {dirX, dirY, dirZ})
                                     : phys::Vec3{dirX, dirY, dirZ};
  return new (std::nothrow) TPhyRayController(this, t, p, *body);
}

int TPhyObject::CreateCornerRays(const TPhyRayParams& p, phys::Body* body, std::unique_ptr<TPhyRayController> rays[4]) {
  // With a box 2 wide in x and a spread of 0.5, sx is 1 and the rays start at x -0.5 and 0.5. The
  // start height lies half the box's height below zero, so a box 2 high gives z -1.
  const float sx = (box[1] - box[0]) * p.EcartementRayons, sy = (box[3] - box[2]) * p.EcartementRayons;
  const float z = -(box[5] - box[4]) * 0.5f;
  const float starts[4][2] = {{-sx / 2, -sy / 2}, {sx / 2, -sy / 2}, {-sx / 2, sy / 2}, {sx / 2, sy / 2}};
  for (int i = 0; i < 4; ++i) {
    rays[i].reset(CreateRayController(p.RayDirectionX, p.RayDirectionY, p.RayDirectionZ, starts[i][0], starts[i][1],
                                      z, p.FlagPosOS, p.FlagDirOS, p.MaxForceRepulsive, p.MaxForceAdhesive,
                                      p.HauteurFlottaison, p.LongueurRayons, p.FacteurRaideur,
                                      p.FacteurAmortissement, p.EcartementRayons, p.HauteurAuDepart,
                                      p.VitesseDeHauteurMax, body));
    // Stops at the first failure: earlier rays stay with the caller and later slots are not
    // touched, so they may still hold what they held before.
    if (!rays[i]) return 0;
  }
  return 1;
}

// The match is exact, upper and lower case included. The pointer stays good while other fields are
// added, since the vector moves only the owning pointers, but not after RemoveForceField on that
// name.
TPhyForceFieldController* TPhyObject::FindForceField(const char* name) const {
  for (const auto& field : forceFields)
    if (std::strcmp(field->name, name) == 0) return field.get();
  return nullptr;
}

int TPhyObject::CreateForceField(const char* name, float force, float establishSpeed, int32_t central, float x,
                                 float y, float z) {
  // Names are the only handle on a field, so a second one of the same name is refused and the
  // first keeps its values.
  if (FindForceField(name)) return 0;
  auto field = std::make_unique<TPhyForceFieldController>(*parts.front(), force, establishSpeed, central,
                                                          phys::Vec3{x, y, z});
  std::strncpy(field->name, name, sizeof field->name - 1);
  forceFields.push_back(std::move(field));
  return 1;
}

int TPhyObject::RemoveForceField(const char* name) {
  for (auto it = forceFields.begin(); it != forceFields.end(); ++it)
    if ((*it)->kind == kControllerForceField && std::strcmp((*it)->name, name) == 0) {
      // Erasing invalidates the iterator, so the loop must end here; CreateForceField admits no
      // duplicates, so there is no second match to look for. The result is 1 whether or not a
      // field was found.
      forceFields.erase(it);
      break;
    }
  return 1;
}

int TPhyObject::SetForceFieldActive(const char* name, int32_t flag) {
  return ChangeForceField(FindForceField(name), [&](TPhyForceFieldController& f) { f.enabled = flag; });
}

int TPhyObject::SetForceFieldForce(const char* name, float force) {
  return ChangeForceField(FindForceField(name), [&](TPhyForceFieldController& f) { f.force = force; });
}

int TPhyObject::SetForceFieldEstablishSpeed(const char* name, float speed) {
  return ChangeForceField(FindForceField(name), [&](TPhyForceFieldController& f) { f.establishSpeed = speed; });
}

int TPhyObject::SetForceFieldCentral(const char* name, int32_t flag) {
  return ChangeForceField(FindForceField(name), [&](TPhyForceFieldController& f) { f.central = flag; });
}

int TPhyObject::SetForceFieldVector(const char* name, float x, float y, float z) {
  return ChangeForceField(FindForceField(name), [&](TPhyForceFieldController& f) { f.vector = {x, y, z}; });
}

// Replaces any earlier force controller and starts switched off: nothing is pushed until
// SetForceActive turns it on. The direction is stored as given, without being normalised here.
void TPhyObject::CreateForceController(const float direction[3], float strength) {
  forceController = std::make_unique<TPhyForceController>(*parts.front());
  forceController->kind = kControllerForce;
  forceController->magnitude = strength;
  forceController->direction = {direction[0], direction[1], direction[2]};
  forceController->enabled = 0;
}

int TPhyObject::IsForceActive() const { return forceController ? forceController->enabled : 0; }

// Does nothing before CreateForceController has been called, and IsForceActive then reads 0.
void TPhyObject::SetForceActive(int32_t flag) {
  if (forceController) forceController->enabled = flag;
}

void TPhyObject::AddVelocityChange(const float direction[3], float amount) {
  phys::Body& body = *parts.front();
  // The direction is in the body's own axes and its length does not count: (0, 2, 0) with amount 5
  // adds 5 units per second along the body's y. The amount is not in km/h, and mass plays no part.
  const phys::Vec3 local = phys::Normalized({direction[0], direction[1], direction[2]}) * amount;
  body.SetLinearVelocity(body.LinearVelocity() + phys::Rotate(body.StepPose().orientation, local));
}

// Reads entries 2 to 6: rotation factor, damping, stiffness, torque per unit of inertia and force
// per unit of mass. With a mass of 2 and s[6] of 100 the force limit is 200 on each axis. The
// limits are worked out once, so a later SetMass does not alter them until this is called again.
// No target is set here; the follower heads for the one it already holds.
void TPhyObject::StartMotionControl(const float s[7]) {
  phys::MotionSettings& m = motionController->settings;
  m.stiffness = s[4];
  m.damping = s[3];
  m.rotationFactor = s[2];
  m.maxForce = phys::Vec3{1, 1, 1} * (params.Masse * s[6]);
  m.maxTorque = phys::Vec3{1, 1, 1} * (MotionInertia() * s[5]);
  motionController->active = 1;
}

// Settings and target are kept; the follower's Step merely does nothing while active is not 1.
void TPhyObject::StopMotionControl() { motionController->active = 0; }

void TPhyObject::SetMotionTarget(const gfx::V3d& position) {
  motionController->targetPosition = {position.x, position.y, position.z};
  // The orientation of this moment becomes part of the target, so the body is moved without being
  // asked to turn, and is drawn back if it turns later.
  motionController->targetOrientation = parts.front()->StepPose().orientation;
}

int TPhyObject::UseRepulsionBonus(float radius, float strength, float duration) {
  if (!gTPhyRaceLink) return 0;
  std::vector<TEntity*> pods;
  gTPhyRaceLink->GetPods(&pods);
  gfx::V3d own;
  GetPosition(&own);
  int result = 0;
  for (TEntity* pod : pods) {
    TPhyObject* object = gTPhyRaceLink->GetPhysicalObject(pod);
    // The user is among the pods listed when it is one itself and must not repulse itself; pods
    // without a physical object are passed over.
    if (pod == entity || !object) continue;
    gfx::V3d position;
    object->GetPosition(&position);
    // Points from the user to the pod, which is the direction Repulse expects.
    const gfx::V3d v = position - own;
    if (gfx::Length(v) < radius) {
      object->Repulse(v, strength, duration);
      // Counts a pod in range, whatever its Repulse returned.
      result = 1;
    }
  }
  return result;
}

void TPhyObject::ConvertToPhantom() {
  // The entity's own event name wins; without an entity, a race link or such a name, the object's
  // name serves.
  const char* eventName = entity && gTPhyRaceLink ? gTPhyRaceLink->GetAlternateCollisionEventName(entity) : nullptr;
  // The bodies get a bare pointer, so the object keeps the listener. The listener copies the name,
  // so a later SetName does not change what it reports.
  phantomListener = std::make_unique<TPhyPhantomListener>(this, eventName ? eventName : params.name);
  for (phys::Body* body : parts) body->ConvertToPhantom(phantomListener.get());
}

int TPhyObject::GetNetworkState(float* out) const {
  if (!out) return 0;
  const phys::Body& body = *parts.front();
  // Without a physics world the elapsed time counts as 0 and the stepped position is sent as it
  // is. Otherwise a body at 100 units per second, 0.01 s past its step, is reported 1 unit further
  // on.
  const phys::Vec3 v = body.LinearVelocity();
  // The last stepped position carried on to the clock's time; the orientation interpolated.
  const float since = gTPhyWorld ? float(double(gTPhyWorld->GetTime()) - environment->StepTime()) : 0.0f;
  const phys::Vec3 p = body.StepPose().position + v * since;
  const phys::Quat q = body.Pose().orientation;
  const float state[10] = {p.x, p.y, p.z, v.x, v.y, v.z, q.x, q.y, q.z, q.w};
  // The caller's buffer must have room for ten floats.
  std::memcpy(out, state, sizeof state);
  return 1;
}

TPhyPhantomListener::TPhyPhantomListener(TPhyObject* owner, const char* phantomName) : owner(owner) {
  std::snprintf(name, sizeof name, "%s", phantomName);
}

// The newcomer itself is not looked at: each entry walks the phantom's whole list, so a pod still
// in it is reported again.
void TPhyPhantomListener::OnEnter(phys::Body& phantom, phys::Body&) { OnPhantomEvent(phantom); }

void TPhyPhantomListener::OnPhantomEvent(phys::Body& phantom) {
  if (!gTPhyRaceLink) return;
  const std::vector<phys::Body*> inside = phantom.Intruders();  // a handler may change the list
  // The index is tested before it is decremented, so three bodies are visited as 2, 1, 0 and an
  // empty list ends at once without the unsigned index being used.
  for (size_t i = inside.size(); i-- > 0;) {
    const phys::Body* body = inside[i];
    TEntity* found = gTPhyRaceLink->GetEntity(body->Name());
    TPhyObject* object = found ? gTPhyRaceLink->GetPhysicalObject(found) : nullptr;
    if (object && object->IsPod()) {
      std::memcpy(gPhantomEntered, name, sizeof gPhantomEntered);
      // A phantom whose owner has no entity still records its name above but notifies nobody.
      if (owner->entity) gTPhyRaceLink->NotifyWithPartner(owner->entity, found, 26, 0, 0);
    } else if (std::strstr(body->Name(), "_Object")) {
      gTPhyRaceLink->NotifyRaceEvent(3, phantom.Name());
    }
  }
}
