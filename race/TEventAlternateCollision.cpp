/*
 * Switches a set of attached objects between solid and passable, using a phantom twin of each to
 * notice what is inside. AttachEntity makes the twin, Update collects the names of intruders from
 * the twins while the event is active, and EnableCollisions applies the selector and, on turning
 * solid, treats at most one intruder that is still inside. The entity and twin lists run in
 * parallel, so an index means the same pair in both. Nothing is collected or switched until Start
 * has been called.
 */
#include "race/TEventAlternateCollision.h"

#include <algorithm>

#include "core/SaturatedCast.h"
#include "gfx/Matrix.h"
#include "phys/Body.h"
#include "physics/TPhyObject.h"
#include "race/TEntity.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"

TEventAlternateCollision::TEventAlternateCollision(const char* eventName, TEntity* owner, uint8_t how)
    : TEvent(eventName, kEventAlternateCollision, owner), reaction(how) {}

// Called here because a virtual call from the base destructor would no longer reach this kind's
// LetGoOfKind.
TEventAlternateCollision::~TEventAlternateCollision() { LetGo(); }

void TEventAlternateCollision::LetGoOfKind() {
  while (!entities.empty()) {
    LetGoOf(entities.back());
    // The twin may be null after a Forget; LetGoOf accepts that.
    LetGoOf(twins.back());
    DeleteTwin(entities.size() - 1);
  }
}

void TEventAlternateCollision::ReInit() {
  while (!entities.empty()) DetachEntity(entities.back());
  // Has to run before Stop, because it does nothing while inactive. With the objects already
  // detached, all it does is set the selector back to 0.
  EnableCollisions(0);
  if (active) Stop();
}

void TEventAlternateCollision::Forget(TEntity* entity) {
  const int32_t index = IndexOf(entities, entity);
  if (index >= 0) DeleteTwin(static_cast<size_t>(index));
  // Searched only now, because deleting a pair above shifts the indices.
  const int32_t twin = IndexOf(twins, entity);
  if (twin >= 0) {
    // The slot is emptied, not erased, so that later twins stay level with their entities.
    twins[static_cast<size_t>(twin)] = nullptr;
  }
  TEvent::Forget(entity);
}

void TEventAlternateCollision::DeleteTwin(size_t index) {
  TEntity* twin = twins[index];
  const auto at = static_cast<std::ptrdiff_t>(index);
  entities.erase(entities.begin() + at);
  twins.erase(twins.begin() + at);
  // Out of both lists first: the twin may itself be attached here (a twin's twin), and its
  // deletion comes back through Forget.
  if (twin && twin->manager) twin->manager->DeleteEntity(twin->name.c_str());
}

int TEventAlternateCollision::AttachEntity(TEntity* entity) {
  TEntityManager* manager = entity->manager;
  if (!manager || !entity->phyObject) return 0;
  TEntity* twin = manager->CreateEntity(entity->kind, (entity->name + "_Phantom").c_str(),
                                        entity->modelFile.empty() ? nullptr : entity->modelFile.c_str(),
                                        entity->scriptName.empty() ? nullptr : entity->scriptName.c_str(),
                                        entity->flags);
  if (!twin || !twin->phyObject) return 0;
  gfx::Matrix place;
  entity->phyObject->GetMatrix(&place);
  twin->phyObject->SetMatrix(place);
  // The twin becomes a phantom before its collisions and simulation are turned on, so it does not
  // act as a second solid body in the same place.
  twin->phyObject->parts.front()->ConvertToPhantom(nullptr);
  twin->phyObject->EnableCollisions(1);
  twin->phyObject->EnableSimulation(1);
  Hold(twin);
  entities.push_back(entity);
  twins.push_back(twin);
  // The hold must come before SetCollisions: only then is the write recorded and open to being
  // struck out later. The object takes the current selector, so it joins in step with the others.
  Hold(entity, Holding::kSlab);
  SetCollisions(entity, selector);
  return 1;
}

int TEventAlternateCollision::DetachEntity(TEntity* entity) {
  const int32_t index = IndexOf(entities, entity);
  if (index < 0) return 0;
  Release(entity);
  DeleteTwin(static_cast<size_t>(index));
  return 1;
}

int TEventAlternateCollision::SwitchCollisions() { return active ? EnableCollisions(selector ? 0 : 1) : 0; }

int TEventAlternateCollision::EnableCollisions(int32_t on) {
  if (!active) return 0;
  selector = on;
  for (TEntity* entity : entities) SetCollisions(entity, on);
  // Turning passable treats nobody, and neither does a reaction above kAlternateDamage.
  if (!on || reaction > kAlternateDamage) return 0;
  TEntityManager* manager = owner ? owner->manager : nullptr;
  // Only what is caught inside an object as it turns solid: an entity that drove through while
  // it was passable and has gone on is out of its reach.
  std::erase_if(intruders, [this](const std::string& name) { return !InsideATwin(name); });
  for (auto it = intruders.begin(); manager && it != intruders.end(); ++it) {
    TEntity* caught = manager->GetEntity(it->c_str());
    // A name without an entity or a body is passed over and stays in the list.
    if (!caught || !caught->phyObject) continue;
    // Erasing invalidates the iterator, which does no harm because the function returns before the
    // loop would advance it.
    intruders.erase(it);
    if (reaction == kAlternateDeath) {
      caught->notify(kMsgDeath, 0, 0);
    } else if (reaction == kAlternateCrash) {
      caught->notify(kMsgCrash, 0, 0);
    } else {
      // Speed scaled by the entity's own multiplier plus its fixed damage: speed 30, damageMult 2
      // and damage 10 give 70.
      const float damage = caught->phyObject->GetSpeed() * static_cast<float>(caught->damageMult) +
                           static_cast<float>(caught->damage);
      caught->notify(kMsgImpact, SaturatedCast<int32_t>(damage), 0);
    }
    return 1;
  }
  return 0;
}

bool TEventAlternateCollision::InsideATwin(const std::string& name) const {
  for (const TEntity* twin : twins) {
    if (!twin || !twin->phyObject) continue;
    for (const phys::Body* body : twin->phyObject->parts.front()->Intruders())
      if (name == body->Name()) return true;
  }
  return false;
}

void TEventAlternateCollision::Update() {
  if (!active) return;
  TEntityManager* manager = owner ? owner->manager : nullptr;
  for (TEntity* twin : twins) {
    if (!twin || !twin->phyObject || !manager) continue;
    for (const phys::Body* body : twin->phyObject->parts.front()->Intruders()) {
      const TEntity* inside = manager->GetEntity(body->Name());
      // A name goes in once, however many frames or twins report it.
      if (inside && std::find(intruders.begin(), intruders.end(), inside->name) == intruders.end())
        intruders.push_back(inside->name);
    }
  }
}
