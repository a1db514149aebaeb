/*
 * Keeps the listener's position, motion and reverb as stored values and sends them to the device
 * on request. Setters write into listener_ and raise listenerPending_; CommitListener sends what
 * is pending and lowers the flags. The reverb has its own flag, eaxPending_, because it takes
 * another route and may have to wait. ProbeEAX narrows eaxSupport_, which decides whether the
 * reverb is sent at all.
 */
#include "audio/Device.h"
#include "sound/lib/SoundManager.h"

// Needs no open device and leaves the last error alone; both parts go out with a later commit.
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
  // The size field must match too, so a record that was not set up is refused like a missing
  // interface.
  if (listener_.size != kSoundListenerRecordSize || !listener_.listener) {
    SetLastError(-1390, 0);
    return false;
  }
  return true;
}

// Every listener setter: clears the error, needs the listener, and marks the values pending.
int32_t SoundManager::StoreListenerValue() {
  SetLastError(0, 0);
  if (!CheckListener()) return 0;
  listenerPending_ = 1;
  return 1;
}

// A vector argument that is missing: refused with its number.
int32_t SoundManager::MissingVector(const float* vector, int32_t argument) {
  if (vector) return 0;
  SetLastError(-1360, argument);
  return 1;
}

int32_t SoundManager::SetListenerPosition(const float* vector) {
  if (!StoreListenerValue() || MissingVector(vector, 1)) return 0;
  listener_.params.position = ConvertVector(vector);
  return 1;
}

int32_t SoundManager::SetListenerPositionXYZ(float x, float y, float z) {
  const float vector[3] = {x, y, z};
  return SetListenerPosition(vector);
}

int32_t SoundManager::SetListenerVelocity(const float* vector) {
  if (!StoreListenerValue() || MissingVector(vector, 1)) return 0;
  listener_.params.velocity = ConvertVector(vector);
  return 1;
}

int32_t SoundManager::SetListenerVelocityXYZ(float x, float y, float z) {
  const float vector[3] = {x, y, z};
  return SetListenerVelocity(vector);
}

int32_t SoundManager::SetListenerOrientation(const float* front, const float* top) {
  // Both vectors are tested before either is stored, so front and top cannot end up from different
  // calls.
  if (!StoreListenerValue() || MissingVector(front, 1) || MissingVector(top, 2)) return 0;
  listener_.params.front = ConvertVector(front);
  listener_.params.top = ConvertVector(top);
  return 1;
}

int32_t SoundManager::SetListenerOrientationXYZ(float frontX, float frontY, float frontZ, float topX, float topY,
                                                float topZ) {
  const float front[3] = {frontX, frontY, frontZ}, top[3] = {topX, topY, topZ};
  return SetListenerOrientation(front, top);
}

int32_t SoundManager::SetListenerDistanceFactor(float factor) {
  if (!StoreListenerValue()) return 0;
  listener_.params.distanceFactor = factor;
  return 1;
}

int32_t SoundManager::SetListenerRolloffFactor(float factor) {
  if (!StoreListenerValue()) return 0;
  listener_.params.rolloffFactor = factor;
  return 1;
}

int32_t SoundManager::SetListenerDopplerFactor(float factor) {
  if (!StoreListenerValue()) return 0;
  listener_.params.dopplerFactor = factor;
  return 1;
}

int32_t SoundManager::CommitListener() {
  SetLastError(0, 0);
  if (!CheckListener()) return 0;
  if (SoftwareMode()) return ComputeAllSoftware3D();  // nothing goes to the device
  if (listenerPending_) {
    listener_.listener->SetAllParameters(listener_.params);
    listenerPending_ = 0;
  }
  // The reverb reaches the device through a 3D buffer's property set, once one exists.
  if (!(eaxSupport_ & 0x1) && (eaxSupport_ & 0x2) && eaxPending_) {
    // Any 3D buffer will do, since it merely provides access to the listener's property. Without
    // one the flag stays up and a later commit tries again.
    SoundInstanceRecord* buffer = FindBufferOfKind(kRequest3D);
    if (buffer && buffer->propertySet) {
      const audio::Result result = buffer->propertySet->Set(audio::PropertySetId::ListenerReverb,
                                                            audio::kListenerReverbAll, &listener_.eax,
                                                            sizeof listener_.eax);
      if (audio::Failed(result)) {
        SetLastError(-1310, result);
        return 0;
      }
      // Reached after a successful write; a failure returns earlier and leaves the reverb pending.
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
  // Clearing bit 0 marks support as probed. The other bits are only taken away here, so they must
  // have been set beforehand.
  eaxSupport_ &= ~0x1u;
  // A buffer without a property set is a valid answer, no support, and not an error.
  if (!buffer->propertySet) {
    eaxSupport_ &= ~0x6u;
    return 1;
  }
  // A property counts when it can be both read and written; one of the two is not enough.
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
  // With bits 1 and 2 set, the value 6 gives 1 + 1 = 2; the value 2 gives 1.
  return ((eaxSupport_ >> 1) & 1) + ((eaxSupport_ >> 2) & 1);
}
