/*
 * Puts bump or environment maps on the materials of a clump, and can remember, switch off and put
 * back such an effect. The Apply functions take a texture reference from EffectTexture, set the
 * materials through ForAllMaterials and then give the reference back. SaveRestoreMatFX keeps its
 * memory in file-wide variables shared by all clumps: mode 1 remembers, mode 0 switches off and
 * mode 2 puts back, so mode 1 has to come before mode 0.
 */
#include "sfx/SFXMaterialEffects.h"

#include <functional>
#include <string>

#include "core/DebugLog.h"
#include "core/PlainName.h"
#include "render/TRenderEngine.h"
#include "render/TextureHelpers.h"
#include "gfx/Atomic.h"
#include "gfx/Clump.h"
#include "gfx/Geometry.h"
#include "gfx/Light.h"
#include "gfx/MatFX.h"
#include "gfx/Material.h"
#include "gfx/Texture.h"
#include "sfx/TCamera.h"

namespace {

// SaveRestoreMatFX's one remembered effect. Its texture is kept by name and found again at the
// restore, so that nothing outlives the kit.
gfx::MatFXData gRemembered;
std::string gRememberedTexture;

// The texture with a reference of the caller's, or null (logged).
gfx::Texture* EffectTexture(const char* name) {
  gfx::TexDictionary* dictionary = gTRenderEngine ? gTRenderEngine->texDictionary : nullptr;
  gfx::Texture* texture = IsPlainName(name) ? TexDictionaryAcquire("SFX\\TEXTURES\\", name, dictionary) : nullptr;
  if (!texture) DebugPrintf("Texture %s not found.", name ? name : "(null)");
  return texture;
}

void ForAllMaterials(gfx::Clump* clump, bool enable, const std::function<void(gfx::Material*)>& apply) {
  if (!clump) return;
  for (gfx::Atomic* atomic : clump->Atomics()) {
    // Done per atomic, before its materials are changed. SaveRestoreMatFX passes false and leaves
    // the atomics as they are.
    if (enable) gfx::AtomicEnableMatFX(atomic);
    if (gfx::Geometry* g = atomic->GetGeometry())
      for (gfx::Material* m : g->Materials()) apply(m);
  }
}

}  // namespace

void ApplyBumpMap(gfx::Clump* clump, const char* textureName) {
  gfx::Texture* texture = EffectTexture(textureName);
  if (!texture) return;
  gfx::Frame* light = gTRenderEngine && gTRenderEngine->raceCamera ? gTRenderEngine->raceCamera->GetFrame() : nullptr;
  ForAllMaterials(clump, true, [&](gfx::Material* m) { gfx::MaterialSetBumpMap(m, texture, light, 5.0f); });
  // Given back after the last material is set, as the lambda uses the texture until then.
  gfx::Texture::Destroy(texture);
}

void ApplyEnvMap(gfx::Clump* clump, const char* textureName) {
  gfx::Texture* texture = EffectTexture(textureName);
  if (!texture) return;
  // The filter belongs to the texture, so it applies wherever this same texture is used.
  texture->filter = gfx::TextureFilter::Linear;
  gfx::Light* light = gTRenderEngine ? gTRenderEngine->directionalLight : nullptr;
  gfx::Frame* frame = light ? light->GetFrame() : nullptr;
  ForAllMaterials(clump, true, [&](gfx::Material* m) {
    // Materials without a base texture get no environment map.
    if (m->GetTexture()) gfx::MaterialSetEnvMap(m, texture, frame, false, 0.5f);
  });
  gfx::Texture::Destroy(texture);
}

void SaveRestoreMatFX(gfx::Clump* clump, int32_t mode) {
  ForAllMaterials(clump, false, [&](gfx::Material* m) {
    const gfx::MatFXData* fx = gfx::MaterialGetMatFX(m);
    // Applies to all modes: mode 2 does not add an effect to a material that has no effect data.
    if (!fx) return;
    if (mode == 0) {
      gfx::MaterialSetMatFXKind(m, gfx::MatFXKind::kNone);
    } else if (mode == 1) {
      // Each material overwrites the one before, so with several the last one visited is
      // remembered, and mode 2 gives its effect to them all.
      gRemembered.kind = fx->kind;
      gRememberedTexture = fx->texture ? fx->texture->Name() : std::string();
      gRemembered.frame = fx->frame;
      gRemembered.coefficient = fx->coefficient;
    } else if (mode == 2) {
      // Acquired and released once per material. If the name is no longer found, the effect is set
      // with a null texture.
      gfx::Texture* texture =
          gRememberedTexture.empty() ? nullptr : EffectTexture(gRememberedTexture.c_str());
      if (gRemembered.kind == gfx::MatFXKind::kBumpMap)
        gfx::MaterialSetBumpMap(m, texture, gRemembered.frame, gRemembered.coefficient);
      else if (gRemembered.kind == gfx::MatFXKind::kEnvMap)
        gfx::MaterialSetEnvMap(m, texture, gRemembered.frame, false, gRemembered.coefficient);
      else
        gfx::MaterialSetMatFXKind(m, gfx::MatFXKind::kNone);
      if (texture) gfx::Texture::Destroy(texture);
    }
  });
}
