/*
 * Pauses, continues, stops, queries and adjusts sounds at three levels: one buffer record, one
 * instance index, or a whole sound. The index forms resolve a record through AvailableInstance and
 * hand it to the buffer form. The sound forms pass CheckSoundTarget and then run the buffer form
 * on the sound's buffers through ForEachBuffer. Methods that act return 1 or 0, and the reason for
 * a 0 is left in the manager's last error.
 */
#include "audio/Device.h"
#include "sound/lib/SoundBuffers.h"
#include "sound/lib/SoundManager.h"
#include "sound/lib/SoundRecords.h"

// Clears the last error before checking, so what is found there afterwards belongs to this call.
// With -1360 the detail is the position of the bad argument: 1 for the sound here, 2 for the
// volume in SetSoundVolume.
bool SoundManager::CheckSoundTarget(SoundRecord* sound) {
  SetLastError(0, 0);
  if (!CheckOpen()) return false;
  if (!IsSound(sound)) {
    SetLastError(-1360, 1);
    return false;
  }
  return true;
}

SoundInstanceRecord* SoundManager::AvailableInstance(int32_t index) {
  SetLastError(0, 0);
  if (!CheckOpen()) return nullptr;
  SoundInstanceRecord* record = nullptr;
  return CheckInstanceAvailable(index, &record) ? record : nullptr;
}

int32_t SoundManager::PauseBuffer(SoundInstanceRecord* buffer) {
  SetLastError(0, 0);
  if (!CheckOpen()) return 0;
  if (!HasBuffer(buffer)) {
    SetLastError(-1360, 1);
    return 0;
  }
  const audio::Result result = buffer->buffer->Stop();  // keeps the position
  if (audio::Failed(result)) {
    SetLastError(-1480, result);
    return 0;
  }
  // Set only once the device has stopped, because ContinueBuffer takes this flag as its sole proof
  // that there is something to resume.
  buffer->flags |= kInstancePaused;
  return 1;
}

// Only a paused buffer continues: a stopped one has ended.
int32_t SoundManager::ContinueBuffer(SoundInstanceRecord* buffer) {
  SetLastError(0, 0);
  if (!CheckOpen()) return 0;
  if (!HasBuffer(buffer)) {
    SetLastError(-1360, 1);
    return 0;
  }
  // Detail 0 marks a buffer that was not paused, while a refused Play reports the same -1470 with
  // the device's result. Either one ends the walk in ContinueSound.
  if (!(buffer->flags & kInstancePaused)) {
    SetLastError(-1470, 0);
    return 0;
  }
  // Play must be told again to loop, since the pause was a device stop. A stream buffer loops even
  // without the looping flag.
  const bool looping = buffer->flags & (kInstanceLooping | kInstanceStream);
  const audio::Result result = buffer->buffer->Play(looping ? audio::kPlayLooping : 0);
  if (audio::Failed(result)) {
    SetLastError(-1470, result);
    return 0;
  }
  buffer->flags &= ~kInstancePaused;
  return 1;
}

int32_t SoundManager::PauseInstance(int32_t index) {
  SoundInstanceRecord* record = AvailableInstance(index);
  return record ? PauseBuffer(record) : 0;
}

int32_t SoundManager::ContinueInstance(int32_t index) {
  SoundInstanceRecord* record = AvailableInstance(index);
  return record ? ContinueBuffer(record) : 0;
}

int32_t SoundManager::SetInstanceFrequency(int32_t index, int32_t frequency) {
  SoundInstanceRecord* record = AvailableInstance(index);
  return record ? SetBufferFrequency(record, frequency) : 0;
}

int32_t SoundManager::StopSound(SoundRecord* sound) {
  if (!CheckSoundTarget(sound)) return 0;
  return ForEachBuffer(*this, sound, [this](SoundInstanceRecord* r) { return StopBuffer(r); });
}

int32_t SoundManager::PauseSound(SoundRecord* sound) {
  if (!CheckSoundTarget(sound)) return 0;
  return ForEachBuffer(*this, sound, [this](SoundInstanceRecord* r) { return PauseBuffer(r); });
}

int32_t SoundManager::ContinueSound(SoundRecord* sound) {
  if (!CheckSoundTarget(sound)) return 0;
  return ForEachBuffer(*this, sound, [this](SoundInstanceRecord* r) { return ContinueBuffer(r); });
}

// 1 as soon as one buffer of the sound plays.
int32_t SoundManager::IsSoundPlaying(SoundRecord* sound) {
  if (!CheckSoundTarget(sound)) return 0;
  // The test is inverted so that a playing buffer counts as the failure that ends the walk. With
  // slots idle, playing, idle, the second gives false, ForEachBuffer returns 0 and the result is
  // 1; the third is not asked. A sound without buffers walks through to 1 and so reports 0.
  return ForEachBuffer(*this, sound, [this](SoundInstanceRecord* r) { return !IsBufferPlaying(r); }) ? 0 : 1;
}

int32_t SoundManager::SetSoundVolume(SoundRecord* sound, int32_t volume) {
  if (!CheckSoundTarget(sound)) return 0;
  // Checked before the walk, so a volume out of range changes no buffer; 0 and 100 are both
  // accepted.
  if (volume < 0 || volume > 100) {
    SetLastError(-1360, 2);
    return 0;
  }
  return ForEachBuffer(*this, sound, [this, volume](SoundInstanceRecord* r) { return SetBufferVolume(r, volume); });
}

int32_t SoundManager::GetBufferInfo(SoundInstanceRecord* buffer, SoundBufferInfo* info) {
  SetLastError(0, 0);
  if (!CheckOpen()) return 0;
  if (!HasBuffer(buffer)) {
    SetLastError(-1360, 1);
    return 0;
  }
  if (!info) {
    SetLastError(-1360, 2);
    return 0;
  }
  audio::Result result = buffer->buffer->GetFormat(&info->format);
  if (audio::Failed(result)) {
    SetLastError(-1490, result);
    return 0;
  }
  // By now the format is already written, so a failing GetCaps leaves info half filled; it is
  // complete only when 1 is returned.
  info->caps = audio::BufferCaps{};
  result = buffer->buffer->GetCaps(&info->caps);
  if (audio::Failed(result)) {
    SetLastError(-1500, result);
    return 0;
  }
  return 1;
}

int32_t SoundManager::GetInstanceInfo(int32_t index, SoundBufferInfo* info) {
  // Tested ahead of the index, so a null info gives -1360 with detail 2 even if the index is bad
  // too. GetInstancePosition checks in the opposite order.
  if (!info) {
    SetLastError(-1360, 2);
    return 0;
  }
  SoundInstanceRecord* record = AvailableInstance(index);
  return record ? GetBufferInfo(record, info) : 0;
}

int32_t SoundManager::SetSoundFrequency(SoundRecord* sound, int32_t frequency) {
  if (!CheckSoundTarget(sound)) return 0;
  return ForEachBuffer(*this, sound,
                       [this, frequency](SoundInstanceRecord* r) { return SetBufferFrequency(r, frequency); });
}

int32_t SoundManager::SetSoundPan(SoundRecord* sound, int32_t pan) {
  if (!CheckSoundTarget(sound)) return 0;
  if (pan < -100 || pan > 100) {
    SetLastError(-1360, 2);
    return 0;
  }
  return ForEachBuffer(*this, sound, [this, pan](SoundInstanceRecord* r) { return SetBufferPan(r, pan); });
}

int32_t SoundManager::SetSoundPosition(SoundRecord* sound, uint32_t position) {
  if (!CheckSoundTarget(sound)) return 0;
  return ForEachBuffer(*this, sound,
                       [this, position](SoundInstanceRecord* r) { return SetBufferPosition(r, position); });
}

int32_t SoundManager::SetInstanceVolume(int32_t index, int32_t volume) {
  SoundInstanceRecord* record = AvailableInstance(index);
  return record ? SetBufferVolume(record, volume) : 0;
}

int32_t SoundManager::SetInstancePan(int32_t index, int32_t pan) {
  SoundInstanceRecord* record = AvailableInstance(index);
  return record ? SetBufferPan(record, pan) : 0;
}

int32_t SoundManager::SetInstancePosition(int32_t index, uint32_t position) {
  SoundInstanceRecord* record = AvailableInstance(index);
  return record ? SetBufferPosition(record, position) : 0;
}

int32_t SoundManager::GetInstancePosition(int32_t index, uint32_t* position) {
  SoundInstanceRecord* record = AvailableInstance(index);
  if (!record) return 0;
  if (!position) {
    SetLastError(-1360, 2);
    return 0;
  }
  return GetBufferPosition(record, position);
}
