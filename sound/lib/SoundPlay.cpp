/*
 * Plays, adjusts and stops sound buffers, either through a record or through its index in the
 * pool. PlayBuffer applies pan, volume, frequency and position with the setters here and then
 * starts the device buffer. StartSound2D gets a record from GetFreeBuffer, plays it and leaves its
 * index in lastInstance_, which PlaySound2D hands to the caller as a handle. Results are 1 or 0
 * with the reason in the last-error pair; nested calls overwrite that pair, so code that must keep
 * an error saves it first.
 */
#include <algorithm>

#include "core/Timer.h"
#include "audio/Device.h"
#include "sound/lib/SoundManager.h"
#include "sound/lib/SoundRecords.h"

// Takes a volume from 0 to 100 and sets a scaled attenuation. If VolumeToDecibels gives -2000 and
// masterVolume_ is 50, the buffer gets -1000.
int32_t SoundManager::SetBufferVolume(SoundInstanceRecord* buffer, int32_t volume) {
  SetLastError(0, 0);
  if (!CheckOpen()) return 0;
  if (!HasBuffer(buffer)) {
    SetLastError(-1360, 1);
    return 0;
  }
  if (volume < 0 || volume > 100) {
    SetLastError(-1360, 2);
    return 0;
  }
  // The master volume scales the attenuation: 0 plays everything at full level.
  const int32_t level = VolumeToDecibels(0, 100, volume) * masterVolume_ / 100;
  const audio::Result result = buffer->buffer->SetVolume(level);
  if (audio::Failed(result)) {
    SetLastError(-1220, result);
    return 0;
  }
  return 1;
}

int32_t SoundManager::SetBufferPan(SoundInstanceRecord* buffer, int32_t pan) {
  SetLastError(0, 0);
  if (!CheckOpen()) return 0;
  if (!HasBuffer(buffer)) {
    SetLastError(-1360, 1);
    return 0;
  }
  if (pan < -100 || pan > 100) {
    SetLastError(-1360, 2);
    return 0;
  }
  if (invertPan_) pan = -pan;
  // Moves -100..100 to 0..200 with the centre at 100, so both sides share one conversion. Pan -30
  // gives q 70 and converts 70; pan 30 gives q 130, converts 200 - 130 = 70 and negates the
  // result. The centre is plain 0.
  const int32_t q = pan + 100;
  const int32_t level = q > 100 ? -PanToDecibels(0, 100, 200 - q) : q < 100 ? PanToDecibels(0, 100, q) : 0;
  const audio::Result result = buffer->buffer->SetPan(level);
  if (audio::Failed(result)) {
    SetLastError(-1230, result);
    return 0;
  }
  return 1;
}

int32_t SoundManager::SetBufferFrequency(SoundInstanceRecord* buffer, int32_t frequency) {
  SetLastError(0, 0);
  if (!CheckOpen()) return 0;
  if (!HasBuffer(buffer)) {
    SetLastError(-1360, 1);
    return 0;
  }
  // Zero goes through untouched, as PlayBuffer sends it for a plain play. Other values are brought
  // into range: 50 becomes 100 and 200000 becomes 100000.
  if (frequency != 0) frequency = std::clamp(frequency, 100, 100000);
  const audio::Result result = buffer->buffer->SetFrequency(static_cast<uint32_t>(frequency));
  if (audio::Failed(result)) {
    SetLastError(-1240, result);
    return 0;
  }
  return 1;
}

int32_t SoundManager::SetBufferPosition(SoundInstanceRecord* buffer, uint32_t position) {
  SetLastError(0, 0);
  if (!CheckOpen()) return 0;
  if (!HasBuffer(buffer)) {
    SetLastError(-1360, 1);
    return 0;
  }
  // A position beyond the owner's size is pulled back to the last byte, so 5000 in a buffer of
  // 4000 becomes 3999. Without an owner the size is not known here and the position is passed on
  // as given.
  if (buffer->owner && buffer->owner->desc.bufferBytes < position) position = buffer->owner->desc.bufferBytes - 1;
  const audio::Result result = buffer->buffer->SetCurrentPosition(position);
  if (audio::Failed(result)) {
    SetLastError(-1250, result);
    return 0;
  }
  return 1;
}

int32_t SoundManager::GetBufferPosition(SoundInstanceRecord* buffer, uint32_t* position) {
  SetLastError(0, 0);
  if (!CheckOpen()) return 0;
  if (!HasBuffer(buffer)) {
    SetLastError(-1360, 1);
    return 0;
  }
  if (!position) {
    SetLastError(-1360, 2);
    return 0;
  }
  const audio::Result result = buffer->buffer->GetCurrentPosition(position, nullptr);
  if (audio::Failed(result)) {
    SetLastError(-1260, result);
    return 0;
  }
  return 1;
}

int32_t SoundManager::PlayBuffer(SoundInstanceRecord* buffer, uint32_t flags, uint32_t keepMask) {
  SetLastError(0, 0);
  if (!CheckOpen()) return 0;
  if (!HasBuffer(buffer)) {
    SetLastError(-1360, 1);
    return 0;
  }
  // The bits stay on the record after the play. This is how the reservation bits from PlaySound2D
  // reach the pool's searches.
  buffer->flags |= flags;
  uint32_t position = 0;
  // A refused value leaves its error in the pair; the play goes ahead.
  if (flags & kPlayStoredParameters) {
    SetBufferPan(buffer, playPan_);
    SetBufferVolume(buffer, playVolume_);
    SetBufferFrequency(buffer, playFrequency_);
    position = static_cast<uint32_t>(playPosition_);
  } else {
    // Bit 0x1 of keepMask keeps the buffer's present pan and bit 0x2 its volume. Frequency and
    // position start afresh either way, and stored parameters ignore the mask.
    if (!(keepMask & 0x1)) SetBufferPan(buffer, 0);
    if (!(keepMask & 0x2)) SetBufferVolume(buffer, 100);
    SetBufferFrequency(buffer, 0);
  }
  SetBufferPosition(buffer, position);
  // Nothing touches the buffer once it plays: a watcher's callback may free it from then on.
  buffer->startTime = static_cast<uint32_t>(GetTimeMs());
  const audio::Result result = buffer->buffer->Play((flags & kPlayLooping) ? audio::kPlayLooping : 0);
  if (audio::Failed(result)) {
    SetLastError(-1190, result);
    return 0;
  }
  return 1;
}

int32_t SoundManager::StartSound2D(SoundRecord* sound, uint32_t flags) {
  SetLastError(0, 0);
  if (!CheckOpen()) return 0;
  if (!IsSound(sound)) {
    SetLastError(-1360, 1);
    return 0;
  }
  DebugTrace("Playing 2D sound %s", sound->name);
  SoundInstanceRecord* buffer = GetFreeBuffer(sound, kRequest2D);
  if (!buffer || !PlayBuffer(buffer, flags, 0)) return 0;
  lastInstance_ = GetInstanceIndex(buffer);
  DebugTrace("Playing DS 2D sound buffer at %p. Sound instance=%d", static_cast<void*>(buffer->buffer.get()),
             lastInstance_);
  return 1;
}

int32_t SoundManager::PlaySound2D(SoundRecord* sound, uint32_t flags, int32_t* instance) {
  SetLastError(0, 0);
  if (!CheckOpen()) return 0;
  if (!IsSound(sound)) {
    SetLastError(-1360, 1);
    return 0;
  }
  if (!instance) {
    SetLastError(-1360, 3);
    return 0;
  }
  *instance = 0;
  // The reservation bits keep the pool from giving this buffer to another play, so the index goes
  // on naming this sound until ReleaseInstance. Index 0 is a valid slot, so the caller must judge
  // success by the return value and not by the index.
  if (!StartSound2D(sound, flags | kInstanceReserved | kInstanceInUse)) return 0;
  *instance = lastInstance_;
  return 1;
}

int32_t SoundManager::StopBuffer(SoundInstanceRecord* buffer) {
  SetLastError(0, 0);
  if (!CheckOpen()) return 0;
  if (!HasBuffer(buffer)) {
    SetLastError(-1360, 1);
    return 0;
  }
  const audio::Result result = buffer->buffer->Stop();
  if (audio::Failed(result)) {
    SetLastError(-1210, result);
    return 0;
  }
  // Searches pass over paused records, so a stopped one must lose this bit to be used again.
  buffer->flags &= ~kInstancePaused;
  bool watched;
  {
    std::lock_guard lock(buffer->lock);
    watched = buffer->watcher || buffer->notify;
  }
  // Called after the lock is released, since StopNotifyThread takes it too and may wait for a
  // watcher that needs it.
  if (watched) StopNotifyThread(buffer);
  return 1;
}

// IsBufferIdle gives 0 for a failed query as well as for a playing buffer, so a failure counts as
// playing here.
int32_t SoundManager::IsBufferPlaying(SoundInstanceRecord* buffer) { return IsBufferIdle(buffer) == 1 ? 0 : 1; }

int32_t SoundManager::StopInstance(int32_t index) {
  SetLastError(0, 0);
  if (!CheckOpen()) return 0;
  if (index < 0 || index >= GetInstanceCount()) {
    SetLastError(-1360, 1);
    return 0;
  }
  SoundInstanceRecord* record = GetInstance(index);
  if (!record) return 0;
  const int32_t stopped = StopBuffer(record);
  // ReleaseInstance clears the error pair, so the outcome of the stop is saved and put back. In
  // keep-instances mode the index stays reserved until FreeAllInstaces collects it.
  const int32_t code = GetLastError(), detail = GetLastErrorDetail();
  if (!(openFlags_ & kOpenKeepInstances)) ReleaseInstance(index);
  SetLastError(code, detail);
  return stopped;
}

int32_t SoundManager::IsInstancePlaying(int32_t index) {
  SetLastError(0, 0);
  if (!CheckOpen()) return 0;
  SoundInstanceRecord* record = nullptr;
  // Not a pure query: outside keep-instances mode, a finished sound has its index released here
  // and the call ends with 0 and error -1510.
  if (!CheckInstanceAvailable(index, &record)) return 0;
  return IsBufferIdle(record) == 1 ? 0 : 1;
}
