#pragma once
#include "sfx/TSFXObject.h"

class TEntity;

// An environment map put once on the materials of an entity's clump (or of each of its level
// clumps); the effect lives as long as the entity.
class TSFX_Envmap : public TSFXObject {
 public:
  TSFX_Envmap(TEntity* entity, const char* textureName);
  int Update(int32_t near) override;
  bool Follows(const TEntity& followed) const override { return &followed == entity || TSFXObject::Follows(followed); }
  void LetGo(const TEntity& followed) override {
    entity = nullptr;
    TSFXObject::LetGo(followed);
  }

  TEntity* entity;
};
