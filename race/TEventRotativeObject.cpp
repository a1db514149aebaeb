/*
 * Spins bodies by giving each a motorised hinge and switching the motors between a stored speed
 * and zero. Attaching builds the hinge with its motor at rest; starting wakes the pivot and the
 * bodies and drives each at its own value, and stopping undoes that without losing the values. The
 * list of attached objects owns the hinges, so dropping an entry ends its hinge too.
 */
#include "race/TEventRotativeObject.h"

#include <algorithm>
#include <utility>

#include "phys/Body.h"
#include "phys/Environment.h"
#include "phys/Joints.h"
#include "physics/TPhyObject.h"
#include "race/TEntity.h"

namespace {

// The motor's strength: the impulse it may give in one step.
constexpr float kMotorImpulse = 3000000.0f * phys::Environment::kStepSeconds;

}  // namespace

TEventRotativeObject::TEventRotativeObject(const char* eventName, TEntity* pivot, const float rotationAxis[3])
    : TEvent(eventName, kEventRotativeObject, pivot), axis{rotationAxis[0], rotationAxis[1], rotationAxis[2]} {
  Hold(pivot, Holding::kSlab);
  SetCollisions(pivot, 0);
  SetActivation(pivot, 1);
}

TEventRotativeObject::~TEventRotativeObject() { LetGo(); }

void TEventRotativeObject::LetGoOfKind() {
  // The list is emptied first, so LetGoOf runs with nothing attached any more, while the hinges
  // live on in the temporary until the loop ends.
  for (Attached& object : std::exchange(objects, {})) LetGoOf(object.entity);
}

TEventRotativeObject::Attached* TEventRotativeObject::Find(const TEntity* entity) {
  for (Attached& object : objects)
    if (entity && object.entity == entity) return &object;
  return nullptr;
}

void TEventRotativeObject::Forget(TEntity* entity) {
  std::erase_if(objects, [&](const Attached& object) { return object.entity == entity; });
  TEvent::Forget(entity);
}

// The motor turns at the value, in radians per second.
void TEventRotativeObject::Drive(Attached& object, float value) {
  if (object.hinge) object.hinge->EnableMotor(value, kMotorImpulse);
}

void TEventRotativeObject::WakePivot(int32_t on) {
  SetCollisions(owner, 0);
  SetActivation(owner, on);
}

int TEventRotativeObject::AttachEntity(TEntity* entity, float value) {
  if (!entity->phyObject || Find(entity)) return 0;
  TPhyObject& body = *entity->phyObject;
  gfx::V3d centre;
  body.GetPosition(&centre);
  // The axis goes in as stored, not turned by the body's rotation, so bodies attached at different
  // angles get parallel hinges.
  Attached object{entity, value,
                  body.environment->CreateHinge(*body.parts.front(), nullptr, {centre.x, centre.y, centre.z},
                                                {axis[0], axis[1], axis[2]})};
  // This must come before the move below: afterwards the local's hinge is null and Drive would do
  // nothing.
  Drive(object, 0);
  objects.push_back(std::move(object));
  Hold(entity, Holding::kSlab);
  body.parts.front()->SetCollisionGroup("up");
  SetActivation(entity, 1);
  return 1;
}

int TEventRotativeObject::DetachEntity(TEntity* entity) {
  const auto it = std::find_if(objects.begin(), objects.end(), [&](const Attached& o) { return o.entity == entity; });
  if (it == objects.end()) return 0;
  Release(entity);
  objects.erase(it);
  return 1;
}

void TEventRotativeObject::Start() {
  if (active) return;
  WakePivot(1);
  for (Attached& object : objects) {
    SetActivation(object.entity, 1);
    Drive(object, object.value);
  }
  active = 1;
}

void TEventRotativeObject::Stop() {
  // There is no test of active here: StartEntity leaves it at 0 when it sets an attached object
  // turning, and this still brings that object to rest.
  WakePivot(0);
  for (Attached& object : objects) {
    Drive(object, 0);
    SetActivation(object.entity, 0);
  }
  active = 0;
}

int TEventRotativeObject::StartEntity(TEntity* entity) {
  if (active) return 0;
  WakePivot(1);
  Attached* object = Find(entity);
  if (!object) {
    active = 1;
    return 0;
  }
  SetActivation(object->entity, 1);
  Drive(*object, object->value);
  return 1;
}

int TEventRotativeObject::StopEntity(TEntity* entity) {
  if (!active) return 0;
  Attached* object = Find(entity);
  if (!object) {
    active = 0;
    return 0;
  }
  Drive(*object, 0);
  SetActivation(object->entity, 0);
  return 1;
}

float TEventRotativeObject::GetForceValue(TEntity* entity) const {
  for (const Attached& object : objects)
    if (entity && object.entity == entity) return object.value;
  return 0.0f;
}

void TEventRotativeObject::SetForceValue(TEntity* entity, float value) {
  Attached* object = Find(entity);
  if (!object) return;
  // A value of 2 stored while active is 0 leaves the motor as it is; the next Start drives it at
  // 2.
  object->value = value;
  if (active) Drive(*object, value);
}
