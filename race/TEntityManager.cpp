/*
 * Keeps the entities of one world findable by name and governs how long they live. CreateEntity
 * files each new entity under its name hash in the common list and in the list of its kind, if
 * that kind has one. Removal has two stages: Unlink takes the entity out of the lists and makes
 * everything let go of it, while the object itself survives until DestroyDeleted. Scripts run
 * during the walks may delete entities, so those walks go over a copy and ask Holds before
 * touching an entry.
 */
#include "race/TEntityManager.h"

#include "race/TEvent.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <initializer_list>
#include <utility>
#include <vector>

#include "core/DebugLog.h"
#include "core/NameHash.h"
#include "frontend/TInterfaceGame.h"
#include "frontend/TInterfaceMenu.h"
#include "gfx/Frame.h"
#include "physics/TPhyObject.h"
#include "race/EntitySnapshot.h"
#include "race/TEntity.h"
#include "race/TEntityBonus.h"
#include "race/TEntityMissile.h"
#include "race/TEntityObject.h"
#include "race/TEntityPod.h"
#include "race/TEntityTrigger.h"
#include "race/TPodModule.h"
#include "race/TTrack.h"
#include "render/TRenderEngine.h"
#include "script/EntityNames.h"
#include "script/TScriptManager.h"
#include "script/TScriptObject.h"
#include "sfx/TCamera.h"
#include "sound/TSoundManager.h"

TEntityManager* gTEntityManager = nullptr;

namespace {
TEntity* Lookup(const TKeyedList<TEntity*>& list, uint32_t low, uint32_t high) {
  auto* node = list.Find(TNameKey{low, high});
  return node ? node->value : nullptr;
}

TEntity* LookupName(const TKeyedList<TEntity*>& list, const char* name) {
  return name ? Lookup(list, HashLow(NameHash64(name)), HashHigh(NameHash64(name))) : nullptr;
}

// The object of the class that the kind asks for.
TEntity* MakeEntity(uint8_t kind, const char* name, const char* model, const char* script, uint16_t flags) {
  switch (kind) {
    case kEntityObject:
    case kEntityInterface: return new TEntityObject(kind, name, model, script, flags);
    case kEntityPod: return new TEntityPod(kind, name, model, script, flags);
    case kEntityTrigger: return new TEntityTrigger(kind, name, nullptr, script, flags);
    case kEntityBonus: return new TEntityBonus(kind, name, model, script, flags);
    case kEntityMissile: return new TEntityMissile(kind, name, model, script, flags);
    default: return new TEntity(kind, name, model, script, flags);
  }
}
// The entity managers alive with this one, each once (null in the other places). While a popup's
// scripts run, names reach the popup's entities and then the race's or the menus': an entity of
// one manager may hold one of another (a pod sent to it, a missile's launcher).
std::array<TEntityManager*, 4> LiveManagers(TEntityManager* own) {
  const TInterfaceMenu* menu = gTInterfaceMenu;
  std::array<TEntityManager*, 4> managers = {own, gTEntityManager, menu ? menu->interfaceManager : nullptr,
                                            menu ? menu->popupManager : nullptr};
  // The search starts at the second place, so the own manager always stays. In a race manager's
  // own call, for instance, places 0 and 1 are equal and place 1 becomes null, which spares its
  // entities a second visit.
  for (auto m = managers.begin() + 1; m != managers.end(); ++m)
    if (std::find(managers.begin(), m, *m) != m) *m = nullptr;
  return managers;
}
}  // namespace

bool TEntityManager::Holds(const TEntity* entity) const {
  for (auto* n = entities.head; n; n = n->next)
    if (n->value == entity) return true;
  return false;
}

TEntityManager::~TEntityManager() {
  // Track events hold entities of their manager and may delete some.
  DeleteEventsOf(this);
  // An End script may delete entities of this manager: walk a copy, and skip those gone.
  for (TEntity* entity : Snapshot(entities)) {
    if (!Holds(entity)) continue;
    current = entity;
    // End runs only while the script manager exists and still owns the script object.
    if (gTScriptManager && gTScriptManager->Owns(entity->scriptObject)) entity->scriptObject->End();
  }
  // The head is read again each round, as a destructor may take further entities out of the list.
  // Unlink must come before the delete because it reads the entity's name, kind and frame.
  while (entities.head) {
    TEntity* entity = entities.head->value;
    Unlink(entity);
    delete entity;
  }
  // Entities that the End scripts or the destructors passed to DeleteEntity are still waiting
  // here, along with retired modules.
  DestroyDeleted();
}

TKeyedList<TEntity*>* TEntityManager::KindList(uint8_t kind) {
  switch (kind) {
    case kEntityObject:
    case kEntityInterface: return &objects;
    case kEntityPod: return &pods;
    case kEntityTrigger: return &triggers;
    case kEntityBonus: return &bonuses;
    case kEntityMissile: return &missiles;
    default: return nullptr;
  }
}

TEntity* TEntityManager::CreateEntity(uint8_t kind, const char* name, const char* model, const char* script,
                                      uint32_t flags) {
  if (!name) return nullptr;
  const uint64_t key = NameHash64(name);
  // Names are unique across all kinds: a trigger cannot share its name with a pod.
  if (entities.Find(key)) {
    DebugPrintf("Erreur TEntityManager::CreateEntity(%s) , l'entitée existe déja", name);
    return nullptr;
  }
  TEntity* entity = MakeEntity(kind, name, model, script, static_cast<uint16_t>(flags));
  // Set only once the constructor is through, and the entity joins the lists later still, so
  // during construction no finder returns it.
  entity->manager = this;
  if (TKeyedList<TEntity*>* list = KindList(kind)) list->InsertUnique(key, entity);
  entities.InsertUnique(key, entity);
  entitySetVersion = NextEntitySetVersion();
  return entity;
}

uint64_t TEntityManager::NextEntitySetVersion() {
  // One counter serves the managers together, so a new manager never repeats the version of an
  // earlier one, even at the same address. The first value handed out is 1.
  static std::atomic<uint64_t> last{0};
  return ++last;
}

void TEntityManager::Unlink(TEntity* entity) {
  // The key is hashed again from the name, and the list is chosen from the kind: both must be
  // unchanged since CreateEntity, or the entity would stay listed.
  const uint64_t key = NameHash64(entity->name.c_str());
  if (TKeyedList<TEntity*>* list = KindList(entity->kind)) list->Remove(key);
  entities.Remove(key);
  entitySetVersion = NextEntitySetVersion();
  for (TEntity** special : {&current, &player1, &playerLocal2, &bonusUser})
    if (*special == entity) *special = nullptr;
  // The entity is already out of the lists, so the walk over this manager's entities does not
  // visit it. Its frame must still exist for UnhangLinked, which looks for what hangs below it.
  ForgetEverywhere(*entity);
  UnhangLinked(*entity);
  entity->manager = nullptr;
  entity->deleted = true;
}

void TEntityManager::UnhangLinked(TEntity& gone) {
  gfx::Frame* model = GetEntityFrame(&gone, nullptr);
  if (!model) return;
  // The entities still to be destroyed count too: one may hang under an entity deleted later.
  std::vector<gfx::Frame*> frames;
  for (auto* n = entities.head; n; n = n->next)
    if (gfx::Frame* frame = GetEntityFrame(n->value, nullptr)) frames.push_back(frame);
  for (TEntity* entity : deleted)
    if (gfx::Frame* frame = GetEntityFrame(entity, nullptr)) frames.push_back(frame);
  const auto isEntityFrame = [&frames](const gfx::Frame* f) {
    return std::find(frames.begin(), frames.end(), f) != frames.end();
  };
  // The climb stops at the nearest entity frame above. If B hangs under the model of A, and C
  // under B, removing A detaches B, while the climb from C stops at B and leaves C there.
  for (gfx::Frame* frame : frames) {
    gfx::Frame* above = frame->Parent();
    while (above && above != model && !isEntityFrame(above)) above = above->Parent();
    if (above != model || frame == model) continue;
    // The world matrix is copied before the frame loses its parent. With no parent left, it can
    // serve as the frame's own matrix and the entity does not jump.
    const gfx::Matrix world = frame->GetLTM();
    frame->RemoveFromParent();
    frame->Transform(world, gfx::CombineOp::Replace);
  }
}

// Runs twice for an entity removed through DeleteEntity: when it is unlinked and again just before
// its destruction. Places of LiveManagers that are null are passed over.
void TEntityManager::ForgetEverywhere(TEntity& gone) {
  gone.LetGoOfFollowers();
  for (TEntityManager* manager : LiveManagers(this))
    for (auto* n = manager ? manager->entities.head : nullptr; n; n = n->next) n->value->ForgetEntity(gone);
  if (gTrack) gTrack->ForgetEntity(gone);
  if (gTInterfaceGame) gTInterfaceGame->ForgetEntity(gone);
  if (gTInterfaceMenu) gTInterfaceMenu->ForgetEntity(gone);
  if (TCamera* camera = gTRenderEngine ? gTRenderEngine->raceCamera : nullptr) camera->ForgetEntity(gone);
  if (gTSoundManager) gTSoundManager->ForgetEntity(&gone);
}

int TEntityManager::DeleteEntity(const char* name) {
  TEntity* entity = GetEntity(name);
  if (!entity) {
    DebugPrintf("Erreur TEntityManager::DeleteEntity(%s) , l'entitée n'existe pas", name ? name : "(null)");
    return 0;
  }
  Unlink(entity);
  // Its body would go on touching what is there, and its contacts would reach whatever entity
  // takes its name next.
  if (entity->phyObject) {
    entity->phyObject->EnableCollisions(0);
    entity->phyObject->EnableSimulation(0);
  }
  // The frame's picture comes before the destruction: a pod made again would show twice.
  entity->LeaveWorld();
  // From here the list owns the entity; pointers to it stay valid until DestroyDeleted, but no
  // finder returns it any more.
  deleted.push_back(entity);
  return 1;
}

void TEntityManager::RetireModule(TPodModule* module) {
  module->retired = true;
  retiredModules.push_back(module);
}

void TEntityManager::DestroyDeleted() {
  DestroyDeletedEvents(this);
  // The member list is emptied before the modules are destroyed, so one retired meanwhile goes
  // into the fresh list and waits for the next call.
  for (TPodModule* module : std::exchange(retiredModules, {})) delete module;
  // A destructor may delete more entities (a falling-objects event's): they join the list.
  while (!deleted.empty()) {
    TEntity* entity = deleted.back();
    // Taken off the list before its destructor runs, because that may append to the same vector;
    // the loop holds no iterator and simply looks at the end again.
    deleted.pop_back();
    ForgetEverywhere(*entity);
    delete entity;
  }
}

int TEntityManager::InitScripts() {
  // An Init script may create or delete entities. Those deleted are skipped, and those created
  // during the walk are not in the copy, so this pass does not initialise them.
  for (TEntity* entity : Snapshot(entities)) {
    if (!Holds(entity)) continue;
    current = entity;
    entity->CallScriptInit();
  }
  return 1;
}

int TEntityManager::SetAllVisible(int visible) {
  for (auto* n = entities.head; n; n = n->next) {
    // A second call before RestoreVisibility overwrites the saved values with the visibility the
    // first call left.
    n->value->savedVisible = n->value->visible;
    n->value->SetVisible(visible);
  }
  return 1;
}

int TEntityManager::RestoreVisibility() {
  // An entity that joined after SetAllVisible had nothing saved by it and takes its savedVisible
  // as it stands.
  for (auto* n = entities.head; n; n = n->next) n->value->SetVisible(n->value->savedVisible);
  return 1;
}

int IsPlayerPod(const TEntity* entity) {
  // The null check matters beyond the lookup: with no second local player, a null entity would
  // equal playerLocal2 and pass for a player's pod. The comparison is with the race's manager,
  // whichever manager holds the entity.
  if (!entity || !gTEntityManager) return 0;
  return entity == gTEntityManager->player1 || entity == gTEntityManager->playerLocal2 ? 1 : 0;
}

// The finders by kind return null for a name held by an entity of another kind. A deleted entity
// is not found, even before it is destroyed.
TEntity* TEntityManager::GetEntity(const char* name) const { return LookupName(entities, name); }
TEntity* TEntityManager::GetPod(const char* name) const { return LookupName(pods, name); }
TEntity* TEntityManager::GetBonus(const char* name) const { return LookupName(bonuses, name); }
TEntity* TEntityManager::GetMissile(const char* name) const { return LookupName(missiles, name); }
TEntity* TEntityManager::GetTrigger(const char* name) const { return LookupName(triggers, name); }
TEntity* TEntityManager::GetObject(const char* name) const { return LookupName(objects, name); }
TEntity* TEntityManager::GetEntityByKey(uint32_t low, uint32_t high) const { return Lookup(entities, low, high); }
TEntity* TEntityManager::GetPodByKey(uint32_t low, uint32_t high) const { return Lookup(pods, low, high); }
TEntity* TEntityManager::GetTriggerByKey(uint32_t low, uint32_t high) const { return Lookup(triggers, low, high); }
TEntity* TEntityManager::GetMissileByKey(uint32_t low, uint32_t high) const { return Lookup(missiles, low, high); }
TEntity* TEntityManager::GetBonusByKey(uint32_t low, uint32_t high) const { return Lookup(bonuses, low, high); }
TEntity* TEntityManager::GetObjectByKey(uint32_t low, uint32_t high) const { return Lookup(objects, low, high); }
