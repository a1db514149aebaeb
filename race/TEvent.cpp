/*
 * Keeps the registry of named events and the account of which events hold which entities. Hold
 * stamps each hold from one shared counter; when an event lets go, Unhold looks for the newest
 * other holder, strikes out the event's recorded writes and runs the undo only if no other
 * registered event holds the entity the same way. Destruction has two steps: DestroyEvent
 * unregisters the event and makes it let go, and DestroyDeletedEvents frees it later. Entities
 * being deleted must be reported through ForgetEntityInEvents, which reaches registered and
 * dropped events alike.
 */
#include "race/TEvent.h"

#include <algorithm>

#include "render/FrameHelpers.h"
#include "core/NameHash.h"
#include "core/TKeyedList.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "gfx/Matrix.h"
#include "physics/TPhyObject.h"
#include "race/TEntity.h"
#include "race/TEntityManager.h"

namespace {

TKeyedList<TEvent*>& Registry() {
  static TKeyedList<TEvent*> events;
  return events;
}

// Events out of the registry that their manager's DestroyDeleted has not destroyed yet.
std::vector<TEvent*>& Deleted() {
  static std::vector<TEvent*> events;
  return events;
}

// Grows with every hold: the newest holder of an entity has the greatest.
uint64_t gHolds = 0;

// The live event other than `except` that took the entity last (that way, or any way for kNone).
TEvent* NewestHolder(const TEntity* entity, TEvent::Holding holding, const TEvent* except) {
  TEvent* newest = nullptr;
  uint64_t since = 0;
  for (auto* n = Registry().head; n; n = n->next) {
    // Zero can stand for "not held" because Hold increments the counter before using it, so real
    // stamps start at 1. Dropped events are not in the registry and so cannot be chosen.
    const uint64_t held = n->value == except ? 0 : n->value->HeldSince(entity, holding);
    if (held > since) newest = n->value, since = held;
  }
  return newest;
}

// The values that a holding sets, which its holders write.
struct Values {
  const HeldValue* values;
  int count;
};

// Must agree with HoldingThatSets: a value that is recorded under a holding but not listed here
// would not be struck out when that holding ends.
Values ValuesOf(TEvent::Holding holding) {
  static constexpr HeldValue kSlab[] = {HeldValue::kCollisions, HeldValue::kActivation};
  static constexpr HeldValue kJump[] = {HeldValue::kJumpGravity, HeldValue::kCameraSetting};
  static constexpr HeldValue kMotion[] = {HeldValue::kCarrying};
  switch (holding) {
    case TEvent::Holding::kSlab:
      return {kSlab, 2};
    case TEvent::Holding::kJump:
      return {kJump, 2};
    case TEvent::Holding::kMotion:
      return {kMotion, 1};
    case TEvent::Holding::kNone:
      break;
  }
  return {nullptr, 0};
}

TEvent::Holding HoldingThatSets(HeldValue value) {
  switch (value) {
    case HeldValue::kCollisions:
    case HeldValue::kActivation:
      return TEvent::Holding::kSlab;
    case HeldValue::kJumpGravity:
    case HeldValue::kCameraSetting:
      return TEvent::Holding::kJump;
    case HeldValue::kCarrying:
      return TEvent::Holding::kMotion;
  }
  return TEvent::Holding::kNone;
}

}  // namespace

// The manager is copied at creation because Forget may clear the owner, while DeleteEventsOf and
// DestroyDeletedEvents still have to match the event to its manager.
TEvent::TEvent(const char* eventName, int32_t eventKind, TEntity* eventOwner)
    : name(eventName), kind(eventKind), owner(eventOwner), manager(eventOwner ? eventOwner->manager : nullptr) {
  Hold(owner);
}

TEvent::Held* TEvent::Find(const TEntity* entity) {
  const auto it = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.entity == entity; });
  return it == held_.end() ? nullptr : &*it;
}

TEvent::Holding TEvent::HoldingOf(const TEntity* entity) {
  const Held* held = Find(entity);
  return held ? held->holding : Holding::kNone;
}

uint64_t TEvent::HeldSince(const TEntity* entity, Holding holding) const {
  for (const Held& h : held_)
    if (h.entity == entity && (holding == Holding::kNone || h.holding == holding)) return h.since;
  return 0;
}

void TEvent::Hold(TEntity* entity, Holding holding) {
  if (!entity) return;
  entity->event = this;
  Held* held = Find(entity);
  // An entity has one record per event; holding it again only renews the stamp. If A takes an
  // entity at 5, B at 6 and A again at 7, A is the newest holder.
  if (!held) held = &held_.emplace_back(Held{entity, 0, Holding::kNone});
  held->since = ++gHolds;
  // An owner attached to its own event is held the attachment's way.
  if (holding != Holding::kNone) held->holding = holding;
}

void TEvent::Unhold(TEntity* entity, const std::function<void()>& undo, bool keepOwner) {
  if (!entity) return;
  // Read before the record is changed or erased, since it decides which values are struck out and
  // which other holders count.
  const Holding holding = HoldingOf(entity);
  if (keepOwner && entity == owner) {
    // The owner's record survives a Release, but no longer counts as a shared holding.
    if (Held* held = Find(entity)) held->holding = Holding::kNone;
  } else {
    std::erase_if(held_, [&](const Held& h) { return h.entity == entity; });
  }
  TEvent* other = holding != Holding::kNone ? NewestHolder(entity, holding, this) : nullptr;
  const Values values = ValuesOf(holding);
  // The last argument tells the record of writes whether another event still holds the entity the
  // same way.
  StrikeOutWrites(entity, this, values.values, values.count, other != nullptr);
  if (!other && undo) undo();
  // The field is changed only if it names this event; a newer holder that has already put itself
  // there is left alone.
  if (entity->event == this) entity->event = other ? other : NewestHolder(entity, Holding::kNone, this);
}

void TEvent::Release(TEntity* entity, const std::function<void()>& undo) { Unhold(entity, undo, true); }

void TEvent::LetGoOf(TEntity* entity, const std::function<void()>& undo) { Unhold(entity, undo, false); }

void TEvent::LetGo() {
  // The kind's own part runs first, while its lists still match the records. The loop after it
  // ends because LetGoOf erases a record each time, and Hold never stores a null entity.
  LetGoOfKind();
  // What is left: the owner, a template, a pivot.
  while (!held_.empty()) LetGoOf(held_.back().entity);
}

void TEvent::Forget(TEntity* entity) {
  if (owner == entity) owner = nullptr;
  // The record is just dropped: the entity is going away, so no value is restored and no undo
  // runs.
  std::erase_if(held_, [&](const Held& h) { return h.entity == entity; });
}

void TEvent::Write(TEntity* entity, HeldValue value, const HeldSetting& setting) {
  if (!entity) return;
  const Held* held = Find(entity);
  // Only a value that belongs to the current holding is recorded: a jump gravity written to an
  // entity held as a slab is set directly. Callers therefore have to Hold the entity before they
  // write.
  if (held && held->holding == HoldingThatSets(value)) RecordWrite(entity, value, this, setting);
  else SetHeld(entity, value, setting);
}

void TEvent::SetCollisions(TEntity* entity, int32_t on) {
  if (entity && entity->phyObject) Write(entity, HeldValue::kCollisions, {.flag = on});
}

void TEvent::SetActivation(TEntity* entity, int32_t on) {
  if (entity && entity->phyObject) Write(entity, HeldValue::kActivation, {.flag = on});
}

gfx::Matrix EntityWorldMatrix(TEntity* entity) {
  gfx::Matrix m = gfx::IdentityMatrix();
  if (!entity) return m;
  if (entity->kind == kEntityTrigger && entity->triggerFrame) return *FrameGetWorldMatrix(entity->triggerFrame);
  // The physical pose comes before the model's frame; when GetMatrix fails, the search goes on to
  // the next source.
  if (entity->phyObject && entity->phyObject->GetMatrix(&m)) return m;
  if (entity->clump && entity->clump->GetFrame()) return *FrameGetWorldMatrix(entity->clump->GetFrame());
  // Only the place is known here, so the rotation stays the identity.
  m.pos = entity->position[0];
  return m;
}

void PlaceEntity(TEntity* entity, const gfx::Matrix& matrix) {
  if (!entity) return;
  if (entity->phyObject) {
    entity->phyObject->SetMatrix(matrix);
  } else if (entity->kind == kEntityTrigger && entity->triggerFrame) {
    entity->triggerFrame->Transform(matrix, gfx::CombineOp::Replace);
    // The inverse matrices have to follow the frame, or tests against the trigger would still use
    // its old place.
    entity->UpdateInvLtm();
  }
  entity->position[0] = matrix.pos;
}

int32_t IndexOf(const std::vector<TEntity*>& list, const TEntity* entity) {
  const auto it = std::find(list.begin(), list.end(), entity);
  return it == list.end() ? -1 : static_cast<int32_t>(it - list.begin());
}

TEvent* FindEvent(const char* name) {
  auto* node = name ? Registry().Find(NameHash64(name)) : nullptr;
  return node ? node->value : nullptr;
}

TEvent* FindEvent(const char* name, int32_t kind) {
  TEvent* event = FindEvent(name);
  return event && event->kind == kind ? event : nullptr;
}

int RegisterEvent(TEvent* event) {
  // Ownership passes in either case: after a return of 0 the event has been deleted and the
  // caller's pointer must not be used.
  if (Registry().InsertUnique(NameHash64(event->name.c_str()), event)) return 1;
  delete event;
  return 0;
}

int DestroyEvent(const char* name) {
  auto* node = name ? Registry().Find(NameHash64(name)) : nullptr;
  if (!node) return 0;
  // Taken out before Remove, which drops the node that holds it.
  TEvent* event = node->value;
  Registry().Remove(node->key);
  // The script that deletes it may run inside one of its own methods (a jumper's release): only
  // the freeing waits. Listed first, so that it lets go of an entity that its letting go deletes.
  Deleted().push_back(event);
  // Comes after the removal from the registry, so a name lookup made while entities are let go no
  // longer finds this event.
  event->LetGo();
  return 1;
}

void DestroyDeletedEvents(const TEntityManager* manager) {
  // Taken out first: a destructor may delete entities, which the events left here let go of.
  std::vector<TEvent*> gone;
  std::erase_if(Deleted(), [&](TEvent* event) {
    if (event->manager != manager) return false;
    gone.push_back(event);
    return true;
  });
  for (TEvent* event : gone) delete event;
}

void DeleteEventsOf(const TEntityManager* manager) {
  DestroyDeletedEvents(manager);
  for (auto* node = Registry().head; node;) {
    TEvent* event = node->value;
    if (event->manager == manager) {
      // Remove gives the next node before the event is deleted, and the event's destructor, which
      // may search the registry for other holders, no longer meets it there.
      node = Registry().Remove(node->key);
      delete event;
    } else {
      node = node->next;
    }
  }
}

void ForgetEntityInEvents(TEntity* entity) {
  ForgetWrites(entity);
  for (auto* n = Registry().head; n; n = n->next) n->value->Forget(entity);
  // Dropped events are reached too, as they may still have pointers to the entity until they are
  // freed.
  for (TEvent* event : Deleted()) event->Forget(entity);
}

std::vector<TEvent*> RegisteredEvents() {
  std::vector<TEvent*> events;
  for (auto* n = Registry().head; n; n = n->next) events.push_back(n->value);
  return events;
}
