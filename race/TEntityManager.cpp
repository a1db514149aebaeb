#include "race/TEntityManager.h"

#include <initializer_list>
#include <vector>

#include "app/NameHash.h"
#include "race/TEntity.h"
#include "script/TScriptManager.h"
#include "script/TScriptObject.h"

TEntityManager* gTEntityManager = nullptr;

namespace {
TEntity* Lookup(const TKeyedList<TEntity*>& list, uint32_t low, uint32_t high) {
  auto* node = list.Find(TNameKey{low, high});
  return node ? node->value : nullptr;
}

void DestroyEntity(void* entity) { delete static_cast<TEntity*>(entity); }
}  // namespace

bool TEntityManager::Holds(const TEntity* entity) const {
  for (auto* n = entities.head; n; n = n->next)
    if (n->value == entity) return true;
  return false;
}

TEntityManager::~TEntityManager() {
  // An End script may delete entities of this manager: walk a copy, and skip those gone.
  std::vector<TEntity*> ending;
  for (auto* n = entities.head; n; n = n->next) ending.push_back(n->value);
  for (TEntity* entity : ending) {
    if (!Holds(entity)) continue;
    current = entity;
    if (gTScriptManager && gTScriptManager->Owns(entity->scriptObject)) entity->scriptObject->End();
  }
  while (entities.head) {
    TEntity* entity = entities.head->value;
    Unlink(entity);
    delete entity;
  }
}

TKeyedList<TEntity*>* TEntityManager::KindList(uint8_t kind) {
  switch (kind) {
    case kEntityPod: return &pods;
    case kEntityTrigger: return &triggers;
    case kEntityBonus: return &bonuses;
    case kEntityMissile: return &missiles;
    default: return &objects;
  }
}

TEntity* TEntityManager::CreateEntity(uint8_t kind, const char* name, const char* model, const char* script,
                                     uint32_t flags) {
  if (!name) return nullptr;
  const uint64_t key = NameHash64(name);
  if (entities.Find(key)) return nullptr;
  auto* entity = new TEntity(kind, name, model, script, static_cast<uint16_t>(flags));
  entity->manager = this;
  entities.InsertUnique(key, entity);
  KindList(kind)->InsertUnique(key, entity);
  return entity;
}

int TEntityManager::SetAllVisible(int visible) {
  for (auto* n = entities.head; n; n = n->next) {
    n->value->savedVisible = n->value->visible;
    n->value->SetVisible(visible);
  }
  return 1;
}

int TEntityManager::RestoreVisibility() {
  for (auto* n = entities.head; n; n = n->next) n->value->SetVisible(n->value->savedVisible);
  return 1;
}

void TEntityManager::Unlink(TEntity* entity) {
  const uint64_t key = NameHash64(entity->name.c_str());
  entities.Remove(key);
  KindList(entity->kind)->Remove(key);
  for (TEntity** special : {&current, &player1, &playerLocal2, &bonusUser})
    if (*special == entity) *special = nullptr;
  entity->manager = nullptr;
}

void TEntityManager::DeleteEntity(const char* name) {
  TEntity* entity = GetEntity(name);
  if (!entity) return;
  Unlink(entity);
  if (gTScriptManager) {
    gTScriptManager->DeleteWhenScriptsReturn(DestroyEntity, entity);
  } else {
    delete entity;
  }
}

// Only what plain entities have is run: the scripts of triggers, then of objects, each with
// CURRENT on its entity. A script may delete entities (even its own): the pass walks a copy of
// each list and skips those that left the manager.
int TEntityManager::Update(float) {
  std::vector<TEntity*> pass;
  for (TKeyedList<TEntity*>* list : {&triggers, &objects}) {
    pass.clear();
    for (auto* n = list->head; n; n = n->next) pass.push_back(n->value);
    for (TEntity* entity : pass) {
      if (!Holds(entity)) continue;
      current = entity;
      if (gTScriptManager && gTScriptManager->Owns(entity->scriptObject)) entity->scriptObject->Update();
    }
  }
  current = nullptr;
  return 1;
}

TEntity* TEntityManager::GetEntity(const char* name) const {
  return name ? GetEntityByKey(HashLow(NameHash64(name)), HashHigh(NameHash64(name))) : nullptr;
}
TEntity* TEntityManager::GetPod(const char* name) const {
  return name ? GetPodByKey(HashLow(NameHash64(name)), HashHigh(NameHash64(name))) : nullptr;
}
TEntity* TEntityManager::GetObject(const char* name) const {
  return name ? GetObjectByKey(HashLow(NameHash64(name)), HashHigh(NameHash64(name))) : nullptr;
}
TEntity* TEntityManager::GetEntityByKey(uint32_t low, uint32_t high) const { return Lookup(entities, low, high); }
TEntity* TEntityManager::GetPodByKey(uint32_t low, uint32_t high) const { return Lookup(pods, low, high); }
TEntity* TEntityManager::GetTriggerByKey(uint32_t low, uint32_t high) const { return Lookup(triggers, low, high); }
TEntity* TEntityManager::GetMissileByKey(uint32_t low, uint32_t high) const { return Lookup(missiles, low, high); }
TEntity* TEntityManager::GetBonusByKey(uint32_t low, uint32_t high) const { return Lookup(bonuses, low, high); }
TEntity* TEntityManager::GetObjectByKey(uint32_t low, uint32_t high) const { return Lookup(objects, low, high); }
