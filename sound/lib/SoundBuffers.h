#pragma once
#include "sound/lib/SoundManager.h"
#include "sound/lib/SoundTypes.h"

// Applies op to every buffer of the sound in slot order, stopping at the first failure: the
// sound forms of the controls.
template <class Op>
int32_t ForEachBuffer(const SoundManager& manager, SoundRecord* sound, Op op) {
  for (int32_t i = 0; i < sound->slotCount; ++i) {
    if (sound->slots[i] == -1) continue;
    if (SoundInstanceRecord* record = manager.GetInstance(sound->slots[i]); record && !op(record)) return 0;
  }
  return 1;
}
