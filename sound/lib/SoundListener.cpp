#include "audio/Device.h"
#include "sound/lib/SoundManager.h"

int32_t SoundManager::ResetListener() {
  listener_.params = audio::ListenerParams{};
  // The room preset: environment 2 at its own level, decay and damping.
  listener_.eax = audio::ReverbProperties{2, 0.417f, 0.4f, 0.666f};
  listenerPending_ = 1;
  eaxPending_ = 1;
  return 1;
}

// The listener exists only on a device opened in 3D mode.
bool SoundManager::CheckListener() {
  if (!Check3DMode()) return false;
  if (listener_.size != kSoundListenerRecordSize || !listener_.listener) {
    SetLastError(-1390, 0);
    return false;
  }
  return true;
}

namespace {
audio::Vector3 ToVector(const float* v) { return {v[0], v[1], v[2]}; }
}  // namespace

int32_t SoundManager::SetListenerPosition(const float* vector) {
  SetLastError(0, 0);
  if (!CheckListener()) return 0;
  listener_.params.position = ToVector(vector);
  listenerPending_ = 1;
  return 1;
}

int32_t SoundManager::SetListenerVelocity(const float* vector) {
  SetLastError(0, 0);
  if (!CheckListener()) return 0;
  listener_.params.velocity = ToVector(vector);
  listenerPending_ = 1;
  return 1;
}

int32_t SoundManager::SetListenerOrientation(const float* front, const float* top) {
  SetLastError(0, 0);
  if (!CheckListener()) return 0;
  listener_.params.front = ToVector(front);
  listener_.params.top = ToVector(top);
  listenerPending_ = 1;
  return 1;
}

int32_t SoundManager::CommitListener() {
  SetLastError(0, 0);
  if (!CheckListener()) return 0;
  if (openFlags_ & kOpenSoftware3D) return 1;  // software 3D works from the stored values
  if (listenerPending_) {
    listener_.listener->SetAllParameters(listener_.params);
    listenerPending_ = 0;
  }
  // The reverb reaches the device through a 3D buffer's property set, once one exists.
  if (!(eaxSupport_ & 0x1) && (eaxSupport_ & 0x2) && eaxPending_) {
    SoundInstanceRecord* buffer = FindBufferOfKind(kRequest3D);
    if (buffer && buffer->propertySet) {
      const audio::Result result = buffer->propertySet->Set(audio::PropertySetId::ListenerReverb,
                                                            audio::kListenerReverbAll, &listener_.eax,
                                                            sizeof listener_.eax);
      if (audio::Failed(result)) {
        SetLastError(-1310, result);
        return 0;
      }
      eaxPending_ = 0;
    }
  }
  return 1;
}

int32_t SoundManager::ProbeEAX(SoundInstanceRecord* buffer) {
  if (!CheckOpen()) return 0;
  if (!buffer || buffer->size != kSoundInstanceRecordSize) {
    SetLastError(-1360, 1);
    return 0;
  }
  eaxSupport_ &= ~0x1u;
  if (!buffer->propertySet) {
    eaxSupport_ &= ~0x6u;
    return 1;
  }
  const auto usable = [&](audio::PropertySetId set, uint32_t property) {
    uint32_t support = 0;
    return !audio::Failed(buffer->propertySet->QuerySupport(set, property, &support)) &&
           (support & (audio::kSupportGet | audio::kSupportSet)) == (audio::kSupportGet | audio::kSupportSet);
  };
  if (!usable(audio::PropertySetId::ListenerReverb, audio::kListenerReverbAll)) eaxSupport_ &= ~0x2u;
  if (!usable(audio::PropertySetId::BufferReverb, audio::kBufferReverbMix)) eaxSupport_ &= ~0x4u;
  return 1;
}

int32_t SoundManager::GetEAXLevel() const {
  if (eaxSupport_ & 0x1) return -1;
  return ((eaxSupport_ >> 1) & 1) + ((eaxSupport_ >> 2) & 1);
}
