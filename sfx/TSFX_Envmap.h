#pragma once
#include "sfx/TSFXObject.h"

class TEntity;

// An environment map put once on the materials of an entity's clump (or of each of its level
// clumps); the effect lives as long as the entity.
class TSFX_Envmap : public TSFXObject {
 public:
  TSFX_Envmap(TEntity* entity, const char* textureName);
  int Update(int32_t near) override;

  TEntity* entity;
};
