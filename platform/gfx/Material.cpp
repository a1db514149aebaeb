/*
 * Creates, copies and frees reference-counted materials, building each one's plugin data right
 * after the object itself.
 */
#include "gfx/Material.h"

#include "gfx/Texture.h"

namespace gfx {

Material* Material::Create() {
  auto* m = new Material();
  if (!m->ConstructPlugins()) {
    delete m;
    return nullptr;
  }
  return m;
}

Material::~Material() { Texture::Destroy(texture_); }

void Material::Destroy(Material* material) {
  if (material && --material->refCount_ <= 0) delete material;
}

Material* Material::Clone() const {
  Material* m = Create();
  if (!m) return nullptr;
  m->color = color;
  m->surface = surface;
  m->SetTexture(texture_);
  m->CopyPlugins(*this);
  return m;
}

void Material::SetTexture(Texture* texture) {
  // The new reference comes first: setting the texture already held could otherwise drop its last
  // one and free it.
  if (texture) texture->AddRef();
  Texture::Destroy(texture_);
  texture_ = texture;
}

}  // namespace gfx
