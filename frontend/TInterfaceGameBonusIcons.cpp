#include "app/DebugLog.h"
#include "app/TRenderEngine.h"
#include "app/TextureHelpers.h"
#include "frontend/TInterfaceGame.h"

namespace {

constexpr const char* kIconFolder = "INTERFACES\\GAME\\TEXTURES\\";
constexpr const char* kBonusPointTextures[kBonusPointCount] = {"bp_loop", "bp_spin", "bp_dep", "bp_shoot",
                                                               "bp_shield"};

}  // namespace

int TInterfaceGame::LoadBPTextures() {
  int loaded = 1;
  for (int i = 0; i < kBonusPointCount; ++i) {
    gfx::TexDictionary* dictionary = gTRenderEngine ? gTRenderEngine->texDictionary : nullptr;
    if (bonusPointIcons[i]) gfx::Texture::Destroy(bonusPointIcons[i]);
    bonusPointIcons[i] = TexDictionaryAcquire(kIconFolder, kBonusPointTextures[i], dictionary);
    if (bonusPointIcons[i]) continue;
    DebugPrintf("ERROR in TInterfaceGame::LoadBPTexture(): A problem occured loading the texture '%s' !",
                kBonusPointTextures[i]);
    loaded = 0;
  }
  return loaded;
}

int TInterfaceGame::AddBonusNegIcon(gfx::Texture* icon, uint8_t value) {
  // An icon that could not be loaded has nothing to show; an empty slot must not match it.
  if (!icon) return 0;
  TNegIconSlot* slot = nullptr;
  for (TNegIconSlot& s : negIconSlots)
    if (s.texture == icon) slot = &s;
  if (!slot)
    for (TNegIconSlot& s : negIconSlots)
      if (!slot && !s.texture) slot = &s;
  if (!slot) return 0;
  slot->texture = icon;
  slot->value = value;
  slot->timer.Start();
  negIconBlink.Start();
  negIconBlinkVisible = 1;
  return 1;
}
