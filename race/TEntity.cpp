#include "race/TEntity.h"

#include <cstring>

#include "app/ClumpHelpers.h"
#include "app/NameHash.h"
#include "frontend/TText.h"
#include "race/TEntityManager.h"
#include "script/EntityNames.h"
#include "script/TScriptManager.h"

TEntity::TEntity(uint8_t kind, const char* name, uint32_t flags) : name(name ? name : ""), kind(kind), flags(flags) {}

TEntity::~TEntity() {
  if (gTText) gTText->RemoveEntityTexts(this);
  if (gTScriptManager) gTScriptManager->RemoveClocks(this);
  RemoveSelectedEntity(this);
}

namespace {
const TKeyedList<TEntity*>* GroupList(const TEntityManager& manager, const char* group) {
  if (std::strcmp(group, "ALL_ENTITIES") == 0) return &manager.entities;
  if (std::strcmp(group, "ALL_PODS") == 0) return &manager.pods;
  if (std::strcmp(group, "ALL_BONUS") == 0) return &manager.bonuses;
  if (std::strcmp(group, "ALL_TRIGGERS") == 0) return &manager.triggers;
  if (std::strcmp(group, "ALL_OBJETS") == 0) return &manager.objects;
  return nullptr;
}
}  // namespace

bool TEntity::MatchGroup(const TEntity* entity, const char* group, const char* namePart) {
  if (!entity || !group || !entity->manager) return false;
  const TKeyedList<TEntity*>* list = GroupList(*entity->manager, group);
  if (!list || !list->Find(NameHash64(entity->name.c_str()))) return false;
  return !namePart || std::strstr(entity->name.c_str(), namePart) != nullptr;
}

void TEntity::SetVisible(int on) {
  const int32_t wanted = on ? 1 : 0;
  if (wanted == visible) return;
  visible = wanted;
  if (!clump || !world) return;
  if (wanted) {
    WorldAddClumpAtomics(world, clump);
  } else {
    WorldRemoveClumpAtomics(world, clump);
  }
}
