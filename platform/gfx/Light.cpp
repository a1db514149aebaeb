/*
 * Creates, copies and destroys lights, with plugin data built and copied alongside the plain
 * fields.
 */
#include "gfx/Light.h"

#include "gfx/Clump.h"
#include "gfx/World.h"

namespace gfx {

Light* Light::Create(Type type) {
  auto* l = new Light(type);
  if (!l->ConstructPlugins()) {
    delete l;
    return nullptr;
  }
  return l;
}

void Light::Destroy(Light* light) {
  if (!light) return;
  // World and clump are left before the delete, so neither keeps a pointer to freed memory.
  if (light->world_) light->world_->RemoveLight(light);
  if (light->clump_) light->clump_->RemoveLight(light);
  delete light;
}

Light* Light::Clone() const {
  Light* l = Create(type_);
  if (!l) return nullptr;
  l->color = color;
  l->radius = radius;
  l->coneAngle = coneAngle;
  l->flags = flags;
  l->CopyPlugins(*this);
  return l;
}

}  // namespace gfx
