/*
 * Puts a named force field on the body of each accepted entity and keeps those fields in step with
 * the event's settings. InsertEntity filters by kind, creates the field from the current settings
 * and holds the entity. The setters store a value for later insertions, then pass it to the fields
 * already out. Every call to a body finds the field by fieldName_.
 */
#include "race/TEventForceField.h"

#include <utility>

#include "physics/TPhyObject.h"
#include "race/TEntity.h"

TEventForceField::TEventForceField(const char* eventName, TEntity* owner, float fieldForce, float speed,
                                   int32_t isCentral, const float fieldVector[3], int32_t kinds)
    : TEvent(eventName, kEventForceField, owner),
      mask(kinds),
      force(fieldForce),
      establishSpeed(speed),
      central(isCentral),
      vector{fieldVector[0], fieldVector[1], fieldVector[2]},
      fieldName_(eventName) {}

// Let go here, while the list and this class's override still exist: in the base destructor a
// virtual call would no longer reach LetGoOfKind below.
TEventForceField::~TEventForceField() { LetGo(); }

void TEventForceField::LetGoOfKind() {
  for (TEntity* entity : std::exchange(entities, {})) {
    if (entity->phyObject) entity->phyObject->RemoveForceField(fieldName_.c_str());
    LetGoOf(entity);
  }
}

void TEventForceField::Start() {
  for (TEntity* entity : entities)
    if (entity->phyObject) entity->phyObject->SetForceFieldActive(fieldName_.c_str(), 1);
  // ReInit reads this to decide whether to call Stop.
  active = 1;
}

void TEventForceField::Stop() {
  for (TEntity* entity : entities)
    if (entity->phyObject) entity->phyObject->SetForceFieldActive(fieldName_.c_str(), 0);
  active = 0;
}

// Bit test by kind: a mask of 5 (1 + 4) takes pods and objects and gives 0 for a missile. Null and
// other kinds give 0.
int TEventForceField::ControlEntityWithMask(TEntity* entity) {
  if (!entity) return 0;
  switch (entity->kind) {
    case kEntityPod: return mask & kForceFieldPods ? 1 : 0;
    case kEntityMissile: return mask & kForceFieldMissiles ? 1 : 0;
    case kEntityObject: return mask & kForceFieldObjects ? 1 : 0;
    default: return 0;
  }
}

int TEventForceField::InsertEntity(TEntity* entity) {
  const int accepted = ControlEntityWithMask(entity);
  // A result of 1 means only that the mask takes the kind: a bodiless or already listed entity
  // also returns it, with nothing added.
  if (!accepted || !entity->phyObject || IndexOf(entities, entity) >= 0) return accepted;
  // The field pushes from the start, also while the event is stopped.
  entity->phyObject->CreateForceField(fieldName_.c_str(), force, establishSpeed, central, vector[0], vector[1],
                                      vector[2]);
  Hold(entity);
  entities.push_back(entity);
  return accepted;
}

int TEventForceField::RemoveEntity(TEntity* entity) {
  const int32_t index = IndexOf(entities, entity);
  if (index < 0) return 0;
  if (entity->phyObject) entity->phyObject->RemoveForceField(fieldName_.c_str());
  Release(entity);
  entities.erase(entities.begin() + index);
  return 1;
}

void TEventForceField::SetForceFieldMask(int32_t newMask) {
  mask = newMask;
  // Walks a copy, because RemoveEntity erases from entities and would invalidate the loop's
  // iterators. Kinds the new mask adds are not picked up here; they need InsertEntity.
  for (TEntity* entity : std::vector<TEntity*>(entities))
    if (!ControlEntityWithMask(entity)) RemoveEntity(entity);
}

void TEventForceField::SetForceValue(float value) {
  force = value;
  for (TEntity* entity : entities)
    if (entity->phyObject) entity->phyObject->SetForceFieldForce(fieldName_.c_str(), value);
}

void TEventForceField::SetEstablishSpeed(float value) {
  establishSpeed = value;
  for (TEntity* entity : entities)
    if (entity->phyObject) entity->phyObject->SetForceFieldEstablishSpeed(fieldName_.c_str(), value);
}

void TEventForceField::SetFlagDirectionCentral(int32_t flag) {
  central = flag;
  for (TEntity* entity : entities)
    if (entity->phyObject) entity->phyObject->SetForceFieldCentral(fieldName_.c_str(), flag);
}

void TEventForceField::SetForceFieldDirection(float x, float y, float z) {
  vector[0] = x, vector[1] = y, vector[2] = z;
  for (TEntity* entity : entities)
    if (entity->phyObject) entity->phyObject->SetForceFieldVector(fieldName_.c_str(), x, y, z);
}
