#pragma once
#include "sound/lib/SoundTypes.h"

// Validity of the records callers hand to the library: the size field holds the record's tag.
inline bool IsSound(const SoundRecord* sound) { return sound && sound->size == kSoundRecordSize; }
// A pool record that holds a device buffer.
inline bool HasBuffer(const SoundInstanceRecord* record) {
  return record && record->size == kSoundInstanceRecordSize && record->buffer;
}
inline bool Is3DParams(const Sound3DParams* params) { return params && params->size == kSound3DParamsSize; }
