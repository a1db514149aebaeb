/*
 * Turns the names that scripts use into entity pointers, keeps the selection list and matches
 * entities against group words and tokens. Each lookup hashes the name once or twice, compares the
 * hash with the reserved words, and then searches a keyed list of the popup, race or menu manager.
 * The per-kind lookups share InRaceList, while GetEntityByName has its own order of managers. The
 * selection stores plain pointers under the hash of the entity's name, so adding and removing must
 * see the same name.
 */
#include "script/EntityNames.h"

#include <cstring>

#include "render/ClumpFind.h"
#include "core/DebugLog.h"
#include "core/Memory.h"
#include "core/NameHash.h"
#include "frontend/TInterfaceMenu.h"
#include "gfx/Clump.h"
#include "race/TEntity.h"
#include "race/TEntityManager.h"

TKeyedList<TEntity*> gSelectedEntities;

namespace {
const uint64_t kCurrentHash = NameHash64("CURRENT");
const uint64_t kSelectedHash = NameHash64("SELECTED");
const uint64_t kPlayer1Hash = NameHash64("Player1");
const uint64_t kPlayerLocal2Hash = NameHash64("PlayerLocal2");

// The head is the earliest entity still selected; an empty selection gives null.
TEntity* FirstSelected() { return gSelectedEntities.head ? gSelectedEntities.head->value : nullptr; }

TEntity* ByKey(const TKeyedList<TEntity*>& list, uint64_t hash) {
  auto* node = list.Find(hash);
  return node ? node->value : nullptr;
}

TEntity* InManager(const TEntityManager& manager, uint64_t hash) {
  return hash == kCurrentHash ? manager.current : ByKey(manager.entities, hash);
}

// The race lookups shared by the per-kind variants: "CURRENT" and "SELECTED" as they are,
// other names in the given list.
TEntity* InRaceList(const char* name, const TKeyedList<TEntity*> TEntityManager::*list) {
  // Both tests come first because the name is hashed and the manager dereferenced below.
  if (!name || !gTEntityManager) return nullptr;
  const uint64_t hash = NameHash64(name);
  if (hash == kCurrentHash) return gTEntityManager->current;
  if (hash == kSelectedHash) return FirstSelected();
  // The list is a pointer to member, applied to the live manager only here, after the null test.
  return ByKey(gTEntityManager->*list, hash);
}
}  // namespace

TEntity* GetEntityByName(const char* name) {
  if (!name) return nullptr;
  const uint64_t hash = NameHash64(name);
  const TInterfaceMenu* menu = gTInterfaceMenu;
  // A popup miss isn't final: the search goes on in the race or the menu.
  if (menu && menu->popupManager && !menu->mainInterfaceBlocked)
    if (TEntity* entity = InManager(*menu->popupManager, hash)) return entity;
  // Without a race only "CURRENT" is special; "SELECTED" and the player names are looked up as
  // ordinary keys.
  if (!gTEntityManager) return menu && menu->interfaceManager ? InManager(*menu->interfaceManager, hash) : nullptr;
  if (hash == kCurrentHash) return gTEntityManager->current;
  if (hash == kSelectedHash) return FirstSelected();
  if (hash == kPlayer1Hash) return gTEntityManager->player1;
  if (hash == kPlayerLocal2Hash) return gTEntityManager->playerLocal2;
  return ByKey(gTEntityManager->entities, hash);
}

// The player words are answered before the pods list is searched, and a player pointer that is
// null is returned as null without a search.
TEntity* GetPodByName(const char* name) {
  if (name && gTEntityManager) {
    const uint64_t hash = NameHash64(name);
    if (hash == kPlayer1Hash) return gTEntityManager->player1;
    if (hash == kPlayerLocal2Hash) return gTEntityManager->playerLocal2;
  }
  return InRaceList(name, &TEntityManager::pods);
}

TEntity* GetTriggerByName(const char* name) { return InRaceList(name, &TEntityManager::triggers); }
TEntity* GetMissileByName(const char* name) { return InRaceList(name, &TEntityManager::missiles); }
TEntity* GetBonusByName(const char* name) { return InRaceList(name, &TEntityManager::bonuses); }

TEntity* GetObjectByName(const char* name) {
  if (!name || gTEntityManager) return InRaceList(name, &TEntityManager::objects);
  const TEntityManager* menu = gTInterfaceMenu ? gTInterfaceMenu->interfaceManager : nullptr;
  if (!menu) return nullptr;
  const uint64_t hash = NameHash64(name);
  return hash == kCurrentHash ? menu->current : ByKey(menu->objects, hash);
}

gfx::Frame* GetEntityFrame(TEntity* entity, const char* atomicName) {
  if (!entity) return nullptr;
  // A trigger returns here whatever atomicName says, and needs no clump.
  if (entity->kind == kEntityTrigger) return entity->triggerFrame;
  if (!entity->clump) return nullptr;
  return atomicName ? ClumpFindFrameByAtomicName(entity->clump, atomicName) : entity->clump->GetFrame();
}

int32_t AddSelectedEntity(TEntity* entity) {
  if (!entity) return 0;
  // InsertUnique refuses a key already present, so the entity selected first keeps the name.
  return gSelectedEntities.InsertUnique(NameHash64(entity->name.c_str()), entity) ? 1 : 0;
}

void RemoveSelectedEntity(TEntity* entity) {
  if (!entity) return;
  // Another entity may have taken the name since this one was deleted.
  const auto* node = gSelectedEntities.Find(NameHash64(entity->name.c_str()));
  if (node && node->value == entity) gSelectedEntities.Remove(node->key);
}

int32_t IsOkToken(TEntity* entity, const char* group, const char* tokens) {
  if (!entity) {
    DebugPrintf("Error in IsOkToken: pentity is NULL !\n");
    return 0;
  }
  if (!group && !tokens) return 0;
  if (!tokens || !*tokens) return entity->MatchGroup(group, nullptr);
  // strtok_r writes terminators into its input, so the caller's constant text has to be copied.
  // "A&B" is tested as "A", then "B".
  char* copy = MemCopyText(tokens);
  if (!copy) {
    DebugPrintf("Error in IsOkToken: the_string is NULL !\n");
    return 0;
  }
  int32_t result = 1;
  char* rest = copy;
  for (char* token = strtok_r(copy, "&", &rest); token; token = strtok_r(nullptr, "&", &rest)) {
    if (!entity->MatchGroup(group, token)) {
      result = 0;
      // Leaves by break, not return, so that the copy is still freed below.
      break;
    }
  }
  MemFree(copy);
  return result;
}
