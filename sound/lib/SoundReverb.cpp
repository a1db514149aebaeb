#include "audio/Device.h"
#include "sound/lib/SoundBuffers.h"
#include "sound/lib/SoundManager.h"
#include "sound/lib/SoundRecords.h"

// Room reverb: the listener's values wait for the next commit, which sends them through the
// first 3D buffer's property set; each buffer's share of the reverb goes at once.

int32_t SoundManager::StoreEAXValue() {
  SetLastError(0, 0);
  if (!CheckOpen()) return 0;
  eaxPending_ = 1;
  return 1;
}

int32_t SoundManager::SetEAXReverb(const audio::ReverbProperties* reverb) {
  SetLastError(0, 0);
  if (!CheckOpen()) return 0;
  if (!reverb) {
    SetLastError(-1360, 1);
    return 0;
  }
  listener_.eax = *reverb;
  eaxPending_ = 1;
  return 1;
}

int32_t SoundManager::SetEAXEnvironment(uint32_t environment) {
  if (!StoreEAXValue()) return 0;
  listener_.eax.environment = environment;
  return 1;
}

int32_t SoundManager::SetEAXVolume(float volume) {
  if (!StoreEAXValue()) return 0;
  listener_.eax.volume = volume;
  return 1;
}

int32_t SoundManager::SetEAXDecayTime(float seconds) {
  if (!StoreEAXValue()) return 0;
  listener_.eax.decayTime = seconds;
  return 1;
}

int32_t SoundManager::SetEAXDamping(float damping) {
  if (!StoreEAXValue()) return 0;
  listener_.eax.damping = damping;
  return 1;
}

// Without the buffer reverb set the call does nothing and reports no error.
int32_t SoundManager::SetBufferReverbMix(SoundInstanceRecord* buffer, float mix) {
  SetLastError(0, 0);
  if (!CheckOpen()) return 0;
  if (!buffer || buffer->size != kSoundInstanceRecordSize) {
    SetLastError(-1360, 1);
    return 0;
  }
  if (!(eaxSupport_ & 0x4) || !buffer->propertySet) return 0;
  const audio::Result result =
      buffer->propertySet->Set(audio::PropertySetId::BufferReverb, audio::kBufferReverbMix, &mix, sizeof mix);
  if (audio::Failed(result)) {
    SetLastError(-1310, result);
    return 0;
  }
  return 1;
}

int32_t SoundManager::SetInstanceReverbMix(int32_t index, float mix) {
  SoundInstanceRecord* record = AvailableInstance(index);
  return record ? SetBufferReverbMix(record, mix) : 0;
}

int32_t SoundManager::SetSoundReverbMix(SoundRecord* sound, float mix) {
  if (!CheckSoundTarget(sound)) return 0;
  return ForEachBuffer(*this, sound, [this, mix](SoundInstanceRecord* r) { return SetBufferReverbMix(r, mix); });
}
