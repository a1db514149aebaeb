#include "audio/Device.h"
#include "sound/lib/SoundManager.h"
#include "sound/lib/SoundRecords.h"

namespace {

// Applies op to every buffer of the sound in slot order, stopping at the first failure.
template <class Op>
int32_t ForEachBuffer(const SoundManager& manager, SoundRecord* sound, Op op) {
  for (int32_t i = 0; i < sound->slotCount; ++i) {
    if (sound->slots[i] == -1) continue;
    if (SoundInstanceRecord* record = manager.GetInstance(sound->slots[i]); record && !op(record)) return 0;
  }
  return 1;
}

}  // namespace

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
  if (!(buffer->flags & kInstancePaused)) {
    SetLastError(-1470, 0);
    return 0;
  }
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
  return ForEachBuffer(*this, sound, [this](SoundInstanceRecord* r) { return !IsBufferPlaying(r); }) ? 0 : 1;
}

int32_t SoundManager::SetSoundVolume(SoundRecord* sound, int32_t volume) {
  if (!CheckSoundTarget(sound)) return 0;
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
  info->caps = audio::BufferCaps{};
  result = buffer->buffer->GetCaps(&info->caps);
  if (audio::Failed(result)) {
    SetLastError(-1500, result);
    return 0;
  }
  return 1;
}

int32_t SoundManager::GetInstanceInfo(int32_t index, SoundBufferInfo* info) {
  if (!info) {
    SetLastError(-1360, 2);
    return 0;
  }
  SoundInstanceRecord* record = AvailableInstance(index);
  return record ? GetBufferInfo(record, info) : 0;
}
