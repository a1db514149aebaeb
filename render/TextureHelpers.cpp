/*
 * Changes textures and texture coordinates across a clump, and finds or reads textures through a
 * dictionary. TexDictionaryAcquire builds on TexDictionaryFindOrLoad and differs from it only in
 * the references it counts.
 */
#include "render/TextureHelpers.h"

#include <string>

#include "gfx/Atomic.h"
#include "gfx/Geometry.h"
#include "gfx/Image.h"

int ClumpSetTexture(gfx::Clump* clump, gfx::Texture* texture) {
  if (!clump || !texture) return 0;
  for (gfx::Atomic* a : clump->Atomics())
    if (gfx::Geometry* g = a->GetGeometry())
      for (gfx::Material* m : g->Materials()) m->SetTexture(texture);
  return 1;
}

int ClumpTranslateUV(gfx::Clump* clump, float du, float dv) {
  if (!clump) return 0;
  for (gfx::Atomic* a : clump->Atomics()) {
    gfx::Geometry* g = a->GetGeometry();
    if (!g || g->texCoords.empty()) continue;
    // The lock names the data about to change and Unlock ends the edit, so the writes belong
    // between them. Offsets add up from call to call and are not wrapped: two calls with 0.25 move
    // u by 0.5.
    g->Lock(gfx::kLockTexCoords);
    for (gfx::V2d& uv : g->texCoords[0]) uv = {uv.x + du, uv.y + dv};
    g->Unlock();
  }
  return 1;
}

gfx::Texture* TexDictionaryFindOrLoad(const char* folder, const char* name, gfx::TexDictionary* dictionary) {
  if (!folder || !name || !dictionary) return nullptr;
  const std::string saved = gfx::GetImagePath();
  gfx::SetImagePath(folder);
  // With no dictionary current, the Add below alone decides where a texture just read is kept.
  gfx::TexDictionary::SetCurrent(nullptr);
  gfx::Texture* texture = dictionary->Find(name);
  if (!texture) {
    texture = gfx::ReadTexture(name, nullptr);
    if (texture) {
      dictionary->Add(texture);
      texture->SetRefCount(2);
    }
  }
  gfx::SetImagePath(saved.c_str());
  return texture;
}

gfx::Texture* TexDictionaryAcquire(const char* folder, const char* name, gfx::TexDictionary* dictionary) {
  // Looked up beforehand to tell a found texture from one just read. The latter already has the
  // caller's reference in its count of 2, so only a texture known earlier gets AddRef.
  const gfx::Texture* known = dictionary && name ? dictionary->Find(name) : nullptr;
  gfx::Texture* texture = TexDictionaryFindOrLoad(folder, name, dictionary);
  if (texture && texture == known) texture->AddRef();
  return texture;
}

int MaterialIsTransparent(const gfx::Material* material) {
  if (!material) return 0;
  const gfx::Texture* t = material->GetTexture();
  // An alpha of 254 is enough to count as transparent.
  return material->color.alpha != 255 || (t && !t->MaskName().empty()) ? 1 : 0;
}
