// The race's missiles: entities made once at the race start, in pools by missile class, and
// launched again and again by the scripts.
#include <cstdio>
#include <string>

#include "core/GameState.h"
#include "core/NameHash.h"
#include "race/TEntityBonus.h"
#include "race/TEntityManager.h"
#include "race/TEntityMissile.h"
#include "race/TTrack.h"

TList<TRequestedMissileType> gRequestedMissileTypes;

namespace {

constexpr int8_t kCatastropheState = 3;
constexpr uint16_t kPlacedFlags = 4;
constexpr uint32_t kMissileFlags = kEntityPhysicsFrame;

// The missiles the bonuses of a track need, pool by pool; some bonuses also need the entity
// that carries their malus.
struct BonusMissiles {
  int8_t bonusType;
  int32_t count;
  const char* missileClass;
  const char* effect;
};
constexpr BonusMissiles kBonusMissiles[] = {
    {7, 20, "MineMissile", nullptr},
    {8, 4, "StealMissile", nullptr},
    {4, 4, "NoTurnMissile", "noturn_Effect"},
    {10, 8, "SmokeMissile", nullptr},
    {11, 4, "TopSpeedMissile", "topspeed_Effect"},
    {15, 4, "BlindMissile", "blind_Effect"},
    {14, 4, "BlockModuleMissile", "blockmodule_Effect"},
    {13, 4, "InverseCommandMissile", "inversecommand_Effect"},
};
constexpr int32_t kCatastrophePool = 8;
constexpr int32_t kCatastropheCount = 10;
constexpr int32_t kFirstRequestedPool = 9;

}  // namespace

int TTrack::HasBonusType(int8_t type) const {
  if (!gTEntityManager) return 0;
  for (auto* n = gTEntityManager->bonuses.head; n; n = n->next)
    if (static_cast<const TEntityBonus*>(n->value)->type == type) return 1;
  return 0;
}

void TTrack::CreateMissilePool(int32_t pool, int32_t count, const char* missileClass) {
  if (!missileClass || !gTEntityManager) return;
  const uint64_t key = NameHash64(missileClass);
  auto* node = missilePools.Find(key);
  TList<TEntity*>* list = node ? node->value : nullptr;
  if (!list) {
    list = new TList<TEntity*>;
    missilePools.InsertUnique(key, list);
  }
  const std::string model = std::string(missileClass) + ".dff";
  for (int32_t i = 0; i < count; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "MISSILE%d_%d", pool, i);
    // A missile that cannot be made keeps its place in the pool, empty.
    list->Append(gTEntityManager->CreateEntity(kEntityMissile, name, model.c_str(), missileClass, kMissileFlags));
  }
}

void TTrack::CreateMissilePools() {
  for (int32_t pool = 0; pool < static_cast<int32_t>(std::size(kBonusMissiles)); ++pool) {
    const BonusMissiles& m = kBonusMissiles[pool];
    if (!HasBonusType(m.bonusType)) continue;
    CreateMissilePool(pool, m.count, m.missileClass);
    if (m.effect && gTEntityManager) gTEntityManager->CreateEntity(kEntityBonus, m.effect, nullptr, m.effect, kPlacedFlags);
  }
  if (gGameState == kCatastropheState) CreateMissilePool(kCatastrophePool, kCatastropheCount, "MissileCata");
  int32_t pool = kFirstRequestedPool;
  for (auto* n = gRequestedMissileTypes.head; n; n = n->next) CreateMissilePool(pool++, n->value.count, n->value.name);
  gRequestedMissileTypes.Clear();
}

void TTrack::ReleaseMissilePools() {
  for (auto* n = missilePools.head; n; n = n->next) delete n->value;
  missilePools.Clear();
  gLaunchedMissiles.Clear();
}
