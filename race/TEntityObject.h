#pragma once
#include <cstdint>

#include "race/TEntity.h"

// A placed object of the race world (kind 0) or an element of the interface world (kind 3):
// the base entity's behaviour, plus the bounding sphere that placed race objects carry.
class TEntityObject : public TEntity {
 public:
  // Made by the entity manager only.
  TEntityObject(uint8_t kind, const char* name, const char* modelFile, const char* scriptName, uint16_t flags);

  // Fills the bounding sphere (made when missing) from the model; 1, or 0 without a model.
  int32_t ComputeBoundingSphere();
};
