// Script functions of the missiles: launches from the track's pools, the missiles' names and
// types, the extra missile classes a race needs, and what the missiles may hit.
#include <algorithm>
#include <cstring>
#include <optional>

#include "render/ClumpFind.h"
#include "core/NameHash.h"
#include "core/SaturatedCast.h"
#include "netgame/TNetworkManager.h"
#include "physics/TPhyMissile.h"
#include "race/PodScriptCalls.h"
#include "race/TEntityManager.h"
#include "race/TEntityMissile.h"
#include "race/TEntityPod.h"
#include "race/TNetRaceLink.h"
#include "race/TPodModule.h"
#include "race/TTrack.h"
#include "script/EntityNames.h"
#include "script/ScriptFncPods.h"
#include "script/ScriptFncMissiles.h"
#include "script/ScriptBinding.h"

namespace {

constexpr uint16_t kRequestedMissileCount = 5;

// The first missile of the class's pool that is not flying, or null.
TEntityMissile* FreeMissile(const char* missileClass) {
  if (!gTrack || !missileClass) return nullptr;
  auto* pool = gTrack->missilePools.Find(NameHash64(missileClass));
  if (!pool) return nullptr;
  for (auto* n = pool->value->head; n; n = n->next) {
    auto* missile = static_cast<TEntityMissile*>(n->value);
    TPhyMissile* body = missile ? missile->GetPhyMissile() : nullptr;
    if (body && body->state == kMissileIdle) return missile;
  }
  return nullptr;
}

// A free missile of the class launched from the launcher, its owner, with its life time in
// seconds (0: no limit) and the damage given (none: the missile keeps its own); once launched it
// is the last launched missile and its script's Update runs with it as CURRENT. The caller's
// script goes on with the missile as CURRENT, so that it can address it, unless the previous
// CURRENT is to be put back. Null when none was launched.
TEntityMissile* LaunchMissile(TEntity* launcher, const char* missileClass, float lifeTime,
                              std::optional<int32_t> damage, const char* atom, const char* bonusName,
                              bool restoreCurrent = false) {
  TEntityMissile* missile = launcher ? FreeMissile(missileClass) : nullptr;
  if (!missile) return nullptr;
  // The body counts its lifetime in milliseconds.
  missile->GetPhyMissile()->missileParams.TempsDeVieMaximum = lifeTime * 1000.0f;
  if (damage) missile->damage = *damage;
  missile->bonusName = bonusName ? bonusName : "";
  if (!missile->Launch(launcher, atom)) return nullptr;
  gLastMissileKey = NameHash64(missile->name.c_str());
  // A missile started for another station's shot is known under that shot's network key.
  RegisterNetMissile(gLastMissileKey);
  if (restoreCurrent) {
    TRaceCurrentScope scope(missile);
    missile->CallScriptUpdate();
  } else {
    if (gTEntityManager) gTEntityManager->current = missile;
    missile->CallScriptUpdate();
  }
  return missile;
}

}  // namespace

TEntity* LaunchMine(TEntity* owner, float lifeTime) {
  return LaunchMissile(owner, "MineMissile", lifeTime, std::nullopt, nullptr, nullptr, true);
}

namespace {

void StartMissile(const char* missileClass, float lifeTime, const char* atom) {
  if (!gCurrentModule) return;
  LaunchMissile(gCurrentModule->pod, missileClass, lifeTime, gCurrentModule->shotValue, atom, nullptr);
}

void EntityStartMissile(const char* launcher, const char* missileClass, float lifeTime, float damage,
                        const char* atom) {
  LaunchMissile(GetEntityByName(launcher), missileClass, lifeTime, SaturatedCast<int32_t>(damage), atom, nullptr);
}

void StartBonusMissile(const char* bonus, const char* launcher, const char* missileClass, float lifeTime,
                       const char*) {
  LaunchMissile(gTEntityManager ? gTEntityManager->GetEntity(launcher) : nullptr, missileClass, lifeTime, 0, nullptr,
                bonus);
}

void InitMines(const char* name, float lifeTime, int32_t count, int32_t interval) {
  TEntityPod* pod = RacePod(name);
  if (!pod) return;
  TMineLayer& layer = pod->mineLayer;
  layer.clock.Start();
  layer.count = static_cast<uint8_t>(count);
  layer.laid = 0;
  layer.lifeTime = lifeTime;
  layer.interval = static_cast<uint16_t>(interval);
  layer.layingValue = layer.count * layer.interval * 10;
}

// Called every frame while the mines bonus runs: one more mine each time an interval has passed.
void StartMine(const char* name) {
  TEntityPod* pod = RacePod(name);
  if (!pod || pod->remote) return;
  TMineLayer& layer = pod->mineLayer;
  if (layer.laid >= layer.count) {
    layer.layingValue = 0;
    return;
  }
  const int32_t elapsed = layer.clock.Elapsed();
  int32_t due = layer.interval ? elapsed / layer.interval : layer.count;
  due = std::min(due, layer.laid + 1);
  // The mine belongs to the pod that lays it: the pod whose module has its turn while its bonus
  // runs. The current module is not asked: outside that turn it is whichever pod's module was
  // updated last, and a mine of that pod's would be no danger to it and one to the layer.
  while (layer.laid < due && layer.laid < layer.count) {
    // A mine the pool cannot give is lost, as a missile would be; one laid is laid on the other
    // stations too.
    if (LaunchMine(pod, layer.lifeTime) && TNetworkManager::isInitialized()) {
      TGameEvent event;
      event.kind = kGameEventMineLaid;
      event.values[0] = SaturatedCast<int32_t>(layer.lifeTime * 1000.0f);
      event.values[2] = static_cast<int32_t>(HashLow(gLastMissileKey));
      event.values[3] = static_cast<int32_t>(HashHigh(gLastMissileKey));
      TNetworkManager::addEvent(event);
    }
    ++layer.laid;
  }
  if (layer.laid >= layer.count) layer.layingValue = 0;
}

TEntityMissile* MissileNamed(const char* name) {
  TEntity* entity = GetMissileByName(name);
  return entity && entity->kind == kEntityMissile ? static_cast<TEntityMissile*>(entity) : nullptr;
}

const char* GetMissileBonusName(const char* name) {
  TEntityMissile* missile = MissileNamed(name);
  return missile ? missile->bonusName.c_str() : nullptr;
}

const char* GetNameParentMissile(const char* name) {
  TEntityMissile* missile = MissileNamed(name);
  TPhyMissile* body = missile ? missile->GetPhyMissile() : nullptr;
  return body && body->owner ? body->owner->name.c_str() : nullptr;
}

void SetMissileType(const char* name, int32_t flag1, int32_t flag2) {
  TEntityMissile* missile = MissileNamed(name);
  if (TPhyMissile* body = missile ? missile->GetPhyMissile() : nullptr)
    body->typeValue = static_cast<uint16_t>(flag1 | SaturatedCast<int32_t>(flag2 * 2.0));
}

void CreatUsedMissileType(const char* name) {
  if (!name || !*name) return;  // no type to pool
  for (auto* n = gRequestedMissileTypes.head; n; n = n->next)
    if (std::strcmp(n->value.name, name) == 0) {
      n->value.count = static_cast<uint16_t>(n->value.count + kRequestedMissileCount);
      return;
    }
  TRequestedMissileType type{};
  std::strncpy(type.name, name, sizeof type.name - 1);
  type.count = kRequestedMissileCount;
  gRequestedMissileTypes.Append(type);
}

// Applies the operation to every missile of the race for the entity's atomic of that name; 1,
// or 0 when the entity or its atomic does not exist.
template <class Operation>
int8_t ForEveryMissile(const char* entityName, const char* atomName, Operation operation) {
  TEntity* entity = GetEntityByName(entityName);
  gfx::Atomic* atomic = entity && entity->clump ? ClumpFindAtomicByName(entity->clump, atomName) : nullptr;
  if (!atomic) return 0;
  if (gTEntityManager)
    for (auto* n = gTEntityManager->missiles.head; n; n = n->next)
      if (TPhyMissile* body = static_cast<TEntityMissile*>(n->value)->GetPhyMissile()) operation(*body, entity, atomic);
  return 1;
}

int8_t InsertAtomicHitMissile(const char* entity, const char* atom) {
  return ForEveryMissile(entity, atom, [](TPhyMissile& m, TEntity* e, gfx::Atomic* a) { m.InsertAtomicHit(e, a); });
}

int8_t RemoveAtomicHitMissile(const char* entity, const char* atom) {
  return ForEveryMissile(entity, atom, [](TPhyMissile& m, TEntity* e, gfx::Atomic* a) { m.RemoveAtomicHit(e, a); });
}

int8_t ActivateAtomicHitMissile(const char* entity, const char* atom, int32_t flag) {
  const auto active = static_cast<int8_t>(flag);
  return ForEveryMissile(entity, atom, [active](TPhyMissile& m, TEntity* e, gfx::Atomic* a) {
    m.ActivateAtomicHit(e, a, active);
  });
}

int8_t SetFlagTestPhysicallyOnMissile(const char* name, int32_t value) {
  TEntity* entity = GetEntityByName(name);
  if (!entity || !entity->phyObject) return 0;
  entity->phyObject->testedByMissiles = static_cast<int8_t>(value);
  return 1;
}

}  // namespace

void AttachScriptFncMissiles() {
  SV_ATTACH_SCRIPT_BODY(StartMissile);
  SV_ATTACH_SCRIPT_BODY(EntityStartMissile);
  SV_ATTACH_SCRIPT_BODY(StartBonusMissile);
  SV_ATTACH_SCRIPT_BODY(GetMissileBonusName);
  SV_ATTACH_SCRIPT_BODY(GetNameParentMissile);
  SV_ATTACH_SCRIPT_BODY(SetMissileType);
  SV_ATTACH_SCRIPT_BODY(CreatUsedMissileType);
  SV_ATTACH_SCRIPT_BODY(InsertAtomicHitMissile);
  SV_ATTACH_SCRIPT_BODY(RemoveAtomicHitMissile);
  SV_ATTACH_SCRIPT_BODY(ActivateAtomicHitMissile);
  SV_ATTACH_SCRIPT_BODY(SetFlagTestPhysicallyOnMissile);
  SV_ATTACH_SCRIPT_BODY(InitMines);
  SV_ATTACH_SCRIPT_BODY(StartMine);
}
