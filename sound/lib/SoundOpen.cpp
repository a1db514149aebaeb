// Opening and closing the sound device: cooperative level, primary buffer and its format.
#include "sound/lib/SoundManager.h"

#include "audio/Device.h"

int32_t SoundManager::Open(void* window, SoundDeviceInfo* device, uint32_t flags) {
  SetLastError(0, 0);
  if (opened_) {
    SetLastError(-1010, 0);
    return 0;
  }
  const uint32_t mode = flags & (kOpen3D | kOpen2D);
  // Exactly one of the two mode bits must be set; none or both is refused.
  if (!device || device->size != kSoundDeviceInfoSize || (mode != kOpen3D && mode != kOpen2D)) {
    SetLastError(-1360, 0);
    return 0;
  }
  ResetState();
  DebugTrace("Selected device = %s", device->description);
  const audio::Result result = audio::CreateDevice(device->guid, &directSound_);
  if (audio::Failed(result)) {
    SetLastError(-1030, result);
    return 0;
  }
  window_ = window;
  // Set before the remaining steps. If one of them fails, ReleaseDevice puts it back to 0 and
  // drops what was created so far.
  opened_ = 1;
  openFlags_ = flags;
  bool ready = SetCooperativeLevel(window, audio::kLevelExclusive) && CreatePrimaryBuffer(flags);
  if (ready) {
    primaryBuffer_->Play(audio::kPlayLooping);
    if (flags & kOpen3D) {
      // The listener comes from the primary buffer, which CreatePrimaryBuffer gave 3D control for
      // this same flag.
      ready = !audio::Failed(primaryBuffer_->GetListener(&listener_.listener));
      if (ready) CommitListener();
    }
  }
  if (ready) ready = SetPrimaryFormat(22050, 16, 2);
  if (!ready) {
    ReleaseDevice();
    return 0;
  }
  // On when the device reports hardware mixing buffers but none for streaming, such as 32 and 0;
  // missing caps turn it off. CreateBuffer then forces software buffers, and DuplicateBuffer works
  // only in this mode.
  duplicateMode_ = device->caps && device->caps->hwMixingAllBuffers > 0 && device->caps->hwMixingStreamingBuffers == 0;
  return 1;
}

// Lets go in the reverse order of creation: the listener taken from the primary buffer, that
// buffer, then the device that made it.
void SoundManager::ReleaseDevice() {
  listener_.listener = nullptr;
  primaryBuffer_.reset();
  directSound_.reset();
  window_ = nullptr;
  opened_ = 0;
}

int32_t SoundManager::Close() {
  SetLastError(0, 0);
  if (!opened_) {
    SetLastError(-1020, 0);
    return 0;
  }
  std::vector<SoundInstanceRecord*> records;
  {
    std::lock_guard lock(poolLock_);
    // The pool is emptied under the lock but freed outside it: FreeBuffer may join a watcher whose
    // callback needs poolLock_, and with the lock held that join would never end.
    records.swap(instances_);
  }
  for (SoundInstanceRecord* record : records) {
    if (!record) continue;
    FreeBuffer(record);
    // Its stream stays with its owner, who closes it later without this ring.
    if (record->stream) record->stream->instance = nullptr;
    delete record;
  }
  // This comes last because FreeBuffer begins with CheckOpen, so the device has to count as open
  // until the records are gone.
  ReleaseDevice();
  return 1;
}

int32_t SoundManager::SetCooperativeLevel(void* window, int32_t level) {
  SetLastError(0, 0);
  if (!window) {
    SetLastError(-1360, 1);
    return 0;
  }
  if (level < 1 || level > 4) {
    SetLastError(-1360, 2);
    return 0;
  }
  if (!directSound_) {
    SetLastError(-1350, 0);
    return 0;
  }
  const audio::Result result = directSound_->SetCooperativeLevel(window, static_cast<uint32_t>(level));
  if (audio::Failed(result)) {
    SetLastError(-1040, result);
    return 0;
  }
  return 1;
}

int32_t SoundManager::CreatePrimaryBuffer(uint32_t flags) {
  // An existing primary buffer is kept as it is, whatever the flags ask for.
  if (primaryBuffer_) return 1;
  const audio::BufferDesc desc{audio::kBufferPrimary | ((flags & kOpen3D) ? audio::kBufferCtrl3D : 0u), 0, nullptr};
  const audio::Result result = directSound_->CreateBuffer(desc, &primaryBuffer_);
  if (audio::Failed(result)) {
    SetLastError(-1090, result);
    return 0;
  }
  return 1;
}

int32_t SoundManager::SetPrimaryFormat(int32_t rate, int32_t bits, int32_t channels) {
  SetLastError(0, 0);
  if (!primaryBuffer_) {
    SetLastError(-1070, 0);
    return 0;
  }
  audio::WaveFormat format;
  format.formatTag = audio::kFormatPcm;
  format.channels = static_cast<uint16_t>(channels);
  format.samplesPerSec = static_cast<uint16_t>(rate);
  // Stereo at 16 bits gives 2 * 16 / 8 = 4 bytes a frame, and at 22050 Hz that makes 88200 bytes a
  // second.
  format.blockAlign = static_cast<uint16_t>(channels * bits / 8);
  format.avgBytesPerSec = format.samplesPerSec * format.blockAlign;
  format.bitsPerSample = static_cast<uint16_t>(bits);
  const audio::Result result = primaryBuffer_->SetFormat(format);
  if (audio::Failed(result)) {
    SetLastError(-1050, result);
    return 0;
  }
  return 1;
}
