#include "core/DebugLog.h"
#include "render/TRenderEngine.h"
#include "render/TextureHelpers.h"
#include "frontend/TInterfaceGame.h"

namespace {

constexpr const char* kIconFolder = "INTERFACES\\GAME\\TEXTURES\\";
constexpr const char* kBonusPointTextures[kBonusPointCount] = {"bp_loop", "bp_spin", "bp_dep", "bp_shoot",
                                                               "bp_shield"};
constexpr int32_t kNegIconLifetime = 4000;  // ms
constexpr int32_t kNegIconBlinkPeriod = 150;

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

// Slots live 4000 ms from their last refresh; the live ones move to the front in their order
// and, in the visible phase of the 150 ms blink, are shown with their numbers.
void TInterfaceGame::UpdateNegIcons() {
  int live = 0;
  for (TNegIconSlot& slot : negIconSlots) {
    if (slot.texture && slot.timer.Elapsed() > kNegIconLifetime) slot.texture = nullptr;
    if (!slot.texture) continue;
    if (&slot != &negIconSlots[live]) {
      negIconSlots[live] = slot;
      slot = TNegIconSlot{};
    }
    ++live;
  }
  if (negIconBlink.Elapsed() >= kNegIconBlinkPeriod) {
    negIconBlinkVisible = !negIconBlinkVisible;
    negIconBlink.Start();
  }
  shownSlotCount = 0;
  if (!negIconBlinkVisible) return;
  for (int i = 0; i < live; ++i) shownSlots[i] = &negIconSlots[i];
  shownSlotCount = static_cast<uint8_t>(live);
}
