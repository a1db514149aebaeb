/*
 * Looks an atomic up by the hash of its name in an effect's settings, writes the match into the
 * atomic's extras record and then picks its render mode.
 */
#include "render/ApplyEffectSettings.h"

#include "render/AtomicRenderModes.h"
#include "core/NameHash.h"
#include "render/RpAtomicExtInfos.h"
#include "render/RpNamePlugins.h"

gfx::Atomic* RpAtomicExtInfosApplyEffectSettings(gfx::Atomic* atomic, const TKeyedList<TAtomicEffectSettings>& settings,
                                                 bool effectOwnsClump) {
  RpAtomicExtInfos* record = RpAtomicExtInfosGetData(atomic);
  if (!record) return atomic;
  const TKeyedList<TAtomicEffectSettings>::Node* entry = nullptr;
  if (const char* name = RpAtomicGetName(atomic)) entry = settings.Find(TNameKey::From(NameHash64(name)));
  if (!entry) entry = settings.Find(TNameKey::From(NameHash64("all_atomics")));
  if (entry) {
    record->alpha = entry->value.alpha;
    record->userValue = entry->value.userValue;
    record->color[0] = entry->value.red;
    record->color[1] = entry->value.green;
    record->color[2] = entry->value.blue;
  }
  // This follows the copy because the test reads the alpha just written. Without an entry it reads
  // the record's earlier alpha, and 0 leaves the mode alone.
  if (effectOwnsClump) {
    AtomicSetRenderMode(atomic, kRenderModeEffect);
  } else if (record->alpha != 0) {
    AtomicSetRenderMode(atomic, kRenderModeTransparent);
  }
  return atomic;
}
