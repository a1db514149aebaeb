/*
 * Puts an environment map on an entity's materials once, in the constructor; afterwards the update
 * only reports whether the entity is still there and not dead.
 */
#include "sfx/TSFX_Envmap.h"

#include "race/TEntity.h"
#include "sfx/SFXMaterialEffects.h"

TSFX_Envmap::TSFX_Envmap(TEntity* target, const char* textureName) : TSFXObject(nullptr), entity(target) {
  if (!entity) {
    enabled = 0;
    return;
  }
  SetName(entity->name + "_envmap");
  if (entity->levelCount < 2) {
    ApplyEnvMap(entity->clump, textureName);
  } else {
    for (int i = 0; i < entity->levelCount; ++i) ApplyEnvMap(entity->levels[i], textureName);
  }
}

int TSFX_Envmap::Update(int32_t) { return entity && !entity->dead ? 1 : 0; }
