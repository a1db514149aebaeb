/*
 * Adds to the base entity a bounding sphere, allocated on first use and recomputed from the model
 * on each call.
 */
#include "race/TEntityObject.h"

#include "render/ClumpHelpers.h"

TEntityObject::TEntityObject(uint8_t kind, const char* name, const char* modelFile, const char* scriptName,
                             uint16_t flags)
    : TEntity(kind, name, modelFile, scriptName, flags) {}

int32_t TEntityObject::ComputeBoundingSphere() {
  if (!clump) return 0;
  if (!boundingSphere) boundingSphere = new gfx::Sphere;
  return ClumpComputeBoundingSphere(clump, boundingSphere) ? 1 : 0;
}
