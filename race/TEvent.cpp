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

}  // namespace

TEvent::TEvent(const char* eventName, int32_t eventKind, TEntity* eventOwner)
    : name(eventName), kind(eventKind), owner(eventOwner), manager(eventOwner ? eventOwner->manager : nullptr) {
  Hold(owner);
}

TEvent::~TEvent() { Release(owner); }

void TEvent::Hold(TEntity* entity) {
  if (entity) entity->event = this;
}

void TEvent::Release(TEntity* entity) {
  if (entity && entity->event == this) entity->event = nullptr;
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

int DestroyEvent(const char* name, TEntityManager* manager) {
  auto* node = name ? Registry().Find(NameHash64(name)) : nullptr;
  if (!node) return 0;
  TEvent* event = node->value;
  Registry().Remove(node->key);
  if (manager)
    for (auto* n = manager->entities.head; n; n = n->next)
      if (n->value->event == event) n->value->event = nullptr;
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
