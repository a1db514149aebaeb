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
    const uint64_t held = n->value == except ? 0 : n->value->HeldSince(entity, holding);
    if (held > since) newest = n->value, since = held;
  }
  return newest;
}

}  // namespace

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
  if (!held) held = &held_.emplace_back(Held{entity, 0, Holding::kNone, 0, 0});
  held->since = ++gHolds;
  // What the slab has when taken is the holder's until it sets its own: a holder that takes it back
  // gives it both, where it set only one of them (a rotation its activation, an alternating
  // collision its collisions) over another's that switched both off (a translation's).
  if (holding == Holding::kSlab && held->holding != Holding::kSlab && entity->phyObject) {
    held->collisions = entity->phyObject->IsCollisionDetectionEnabled();
    held->activation = entity->phyObject->IsSimulated();
  }
  // An owner attached to its own event is held the attachment's way.
  if (holding != Holding::kNone) held->holding = holding;
}

void TEvent::Release(TEntity* entity) {
  if (!entity) return;
  if (entity->event == this) entity->event = nullptr;
  // The owner stays the event's own.
  if (entity == owner) {
    if (Held* held = Find(entity)) *held = Held{entity, held->since, Holding::kNone, 0, 0};
    return;
  }
  std::erase_if(held_, [&](const Held& h) { return h.entity == entity; });
}

void TEvent::Release(TEntity* entity, const std::function<void()>& undo) {
  if (!entity) return;
  const Holding holding = HoldingOf(entity);
  const bool named = entity->event == this;
  Release(entity);
  TEvent* taker = HandOver(entity, holding, undo);
  if (named && taker) entity->event = taker;
}

TEvent* TEvent::HandOver(TEntity* entity, Holding holding, const std::function<void()>& undo) {
  TEvent* taker = holding != Holding::kNone ? NewestHolder(entity, holding, this) : nullptr;
  if (taker) taker->Retake(entity);
  else if (undo) undo();
  return taker;
}

void TEvent::LetGoOf(TEntity* entity, const std::function<void()>& undo) {
  if (!entity) return;
  const Holding holding = HoldingOf(entity);
  std::erase_if(held_, [&](const Held& h) { return h.entity == entity; });
  TEvent* taker = HandOver(entity, holding, undo);
  if (entity->event == this) entity->event = taker ? taker : NewestHolder(entity, Holding::kNone, this);
}

void TEvent::LetGo() {
  LetGoOfKind();
  // What is left: the owner, a template, a pivot.
  while (!held_.empty()) LetGoOf(held_.back().entity);
}

void TEvent::Retake(TEntity* entity) {
  const Held* held = Find(entity);
  if (!held || !entity->phyObject) return;
  entity->phyObject->EnableCollisions(held->collisions);
  entity->phyObject->EnableSimulation(held->activation);
}

void TEvent::Forget(TEntity* entity) {
  if (owner == entity) owner = nullptr;
  std::erase_if(held_, [&](const Held& h) { return h.entity == entity; });
}

void TEvent::SetCollisions(TEntity* entity, int32_t on) {
  if (!entity || !entity->phyObject) return;
  entity->phyObject->EnableCollisions(on);
  if (Held* held = Find(entity)) held->collisions = on;
}

void TEvent::SetActivation(TEntity* entity, int32_t on) {
  if (!entity || !entity->phyObject) return;
  entity->phyObject->EnableSimulation(on);
  if (Held* held = Find(entity)) held->activation = on;
}

gfx::Matrix EntityWorldMatrix(TEntity* entity) {
  gfx::Matrix m = gfx::IdentityMatrix();
  if (!entity) return m;
  if (entity->kind == kEntityTrigger && entity->triggerFrame) return *FrameGetWorldMatrix(entity->triggerFrame);
  if (entity->phyObject && entity->phyObject->GetMatrix(&m)) return m;
  if (entity->clump && entity->clump->GetFrame()) return *FrameGetWorldMatrix(entity->clump->GetFrame());
  m.pos = entity->position[0];
  return m;
}

void PlaceEntity(TEntity* entity, const gfx::Matrix& matrix) {
  if (!entity) return;
  if (entity->phyObject) {
    entity->phyObject->SetMatrix(matrix);
  } else if (entity->kind == kEntityTrigger && entity->triggerFrame) {
    entity->triggerFrame->Transform(matrix, gfx::CombineOp::Replace);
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
  if (Registry().InsertUnique(NameHash64(event->name.c_str()), event)) return 1;
  delete event;
  return 0;
}

int DestroyEvent(const char* name) {
  auto* node = name ? Registry().Find(NameHash64(name)) : nullptr;
  if (!node) return 0;
  TEvent* event = node->value;
  Registry().Remove(node->key);
  // The script that deletes it may run inside one of its own methods (a jumper's release): only
  // the freeing waits. Listed first, so that it lets go of an entity that its letting go deletes.
  Deleted().push_back(event);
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
      node = Registry().Remove(node->key);
      delete event;
    } else {
      node = node->next;
    }
  }
}

void ForgetEntityInEvents(TEntity* entity) {
  for (auto* n = Registry().head; n; n = n->next) n->value->Forget(entity);
  for (TEvent* event : Deleted()) event->Forget(entity);
}

std::vector<TEvent*> RegisteredEvents() {
  std::vector<TEvent*> events;
  for (auto* n = Registry().head; n; n = n->next) events.push_back(n->value);
  return events;
}
