/*
 * Keeps effect settings for each material in plugin memory inside the material, reached through
 * PluginSlot. MatFXDataPluginAttach registers the callbacks that build, copy and destroy this
 * data, so it must run before materials are expected to hold any. The setters then fill it, while
 * a separate flag on the atomic marks it for effects.
 */
#include "gfx/MatFX.h"

#include <new>

#include "gfx/Atomic.h"
#include "gfx/KitPlugins.h"
#include "gfx/Material.h"
#include "gfx/Plugin.h"
#include "gfx/Texture.h"

namespace gfx {
namespace {

PluginOffset gMatFX{PluginClass::Material, kMatFXPluginId};

MatFXData* MatFXOf(const Material* material) { return PluginSlot<MatFXData>(material, gMatFX); }

void SetTexture(MatFXData& d, Texture* texture) {
  // The new reference is taken before the old one is dropped, so setting the texture already held
  // cannot free it midway.
  if (texture) texture->AddRef();
  if (d.texture) Texture::Destroy(d.texture);
  d.texture = texture;
}

Extensible* ConstructMatFX(Extensible* object, int32_t offset, int32_t) {
  new (object->PluginData(offset)) MatFXData();
  return object;
}

Extensible* DestructMatFX(Extensible* object, int32_t offset, int32_t) {
  auto* d = static_cast<MatFXData*>(object->PluginData(offset));
  if (d->texture) Texture::Destroy(d->texture);
  d->~MatFXData();
  return object;
}

Extensible* CopyMatFX(Extensible* destination, const Extensible* source, int32_t offset, int32_t) {
  auto* to = static_cast<MatFXData*>(destination->PluginData(offset));
  const auto* from = static_cast<const MatFXData*>(source->PluginData(offset));
  // Goes through SetTexture so that source and copy each hold a reference; frame is copied as a
  // plain pointer.
  SetTexture(*to, from->texture);
  to->kind = from->kind;
  to->frame = from->frame;
  to->coefficient = from->coefficient;
  to->frameBufferAlpha = from->frameBufferAlpha;
  return destination;
}

}  // namespace

bool MatFXDataPluginAttach() {
  return RegisterPlugin(PluginClass::Material, sizeof(MatFXData), kMatFXPluginId, ConstructMatFX, DestructMatFX,
                        CopyMatFX) > 0;
}

void AtomicEnableMatFX(Atomic* atomic) {
  if (atomic) atomic->flags |= kAtomicMatFX;
}

bool AtomicMatFXEnabled(const Atomic* atomic) { return atomic && (atomic->flags & kAtomicMatFX); }

const MatFXData* MaterialGetMatFX(const Material* material) { return MatFXOf(material); }

void MaterialSetMatFXKind(Material* material, MatFXKind kind) {
  // Changes only the kind; a texture, frame or coefficient set earlier stays.
  if (MatFXData* d = MatFXOf(material)) d->kind = kind;
}

void MaterialSetEnvMap(Material* material, Texture* texture, Frame* frame, bool frameBufferAlpha, float coefficient) {
  MatFXData* d = MatFXOf(material);
  if (!d) return;
  d->kind = MatFXKind::kEnvMap;
  SetTexture(*d, texture);
  // No reference is taken, and DestructMatFX does not touch the frame, so it has to outlive its
  // use here.
  d->frame = frame;
  d->frameBufferAlpha = frameBufferAlpha;
  d->coefficient = coefficient;
}

void MaterialSetBumpMap(Material* material, Texture* texture, Frame* frame, float coefficient) {
  MatFXData* d = MatFXOf(material);
  if (!d) return;
  d->kind = MatFXKind::kBumpMap;
  SetTexture(*d, texture);
  d->frame = frame;
  d->coefficient = coefficient;
  d->frameBufferAlpha = false;
}

}  // namespace gfx
