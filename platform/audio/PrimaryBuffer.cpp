/*
 * Answers for the mixer's output as a whole. Volume and listener settings go through the shared
 * Context to OpenAL, after its context is made current; format and play state are merely stored
 * and reported back. Calls that need sample data, a cursor, a pan or a rate of its own are refused
 * with kErrInvalidCall.
 */
#include "audio/PrimaryBuffer.h"

namespace audio::detail {

// The block must be exactly one frame: 16-bit stereo needs 2 * 16 / 8 = 4 bytes. avgBytesPerSec
// and extraSize are not looked at.
bool IsUsableFormat(const WaveFormat& f) {
  return f.formatTag == kFormatPcm && (f.channels == 1 || f.channels == 2) &&
         (f.bitsPerSample == 8 || f.bitsPerSample == 16) && f.blockAlign == f.channels * f.bitsPerSample / 8 &&
         f.samplesPerSec >= kFrequencyMin && f.samplesPerSec <= kFrequencyMax;
}

PrimaryBuffer::PrimaryBuffer(std::shared_ptr<Context> context, uint32_t flags)
    : context_(std::move(context)), flags_(flags) {
  // Until SetFormat is called, reports 16-bit stereo at 22050 Hz: 4 bytes a frame, 88200 a second.
  format_ = WaveFormat{kFormatPcm, 2, 22050, 22050 * 4, 4, 16, 0};
}

// The mixer runs as long as the device is open.
Result PrimaryBuffer::Play(uint32_t flags) {
  // Only endless play makes sense for the mixer, so a call without the looping flag is refused.
  if (!(flags & kPlayLooping)) return kErrInvalidParam;
  std::lock_guard lock(AlMutex());
  playing_ = true;
  return kOk;
}

Result PrimaryBuffer::Stop() {
  std::lock_guard lock(AlMutex());
  // Changes what GetStatus reports; the voices go on sounding.
  playing_ = false;
  return kOk;
}

Result PrimaryBuffer::GetStatus(uint32_t* status) {
  if (!status) return kErrInvalidParam;
  std::lock_guard lock(AlMutex());
  *status = playing_ ? (kStatusPlaying | kStatusLooping) : 0;
  return kOk;
}

Result PrimaryBuffer::GetCurrentPosition(uint32_t*, uint32_t*) { return kErrInvalidCall; }
Result PrimaryBuffer::SetCurrentPosition(uint32_t) { return kErrInvalidCall; }

Result PrimaryBuffer::SetVolume(int32_t volume) {
  if (volume < kVolumeMin || volume > kVolumeMax) return kErrInvalidParam;
  std::lock_guard lock(AlMutex());
  // Listener gain applies to whichever context is current, which may belong to another device.
  context_->MakeCurrent();
  volume_ = volume;
  // 0 gives gain 1, -2000 (20 dB down) gives 0.1, and kVolumeMin gives exact silence.
  context_->SetListenerGain(LevelToGain(volume));
  return kOk;
}

Result PrimaryBuffer::GetVolume(int32_t* volume) {
  if (!volume) return kErrInvalidParam;
  std::lock_guard lock(AlMutex());
  *volume = volume_;
  return kOk;
}

Result PrimaryBuffer::SetPan(int32_t) { return kErrInvalidCall; }
Result PrimaryBuffer::GetPan(int32_t*) { return kErrInvalidCall; }
Result PrimaryBuffer::SetFrequency(uint32_t) { return kErrInvalidCall; }
Result PrimaryBuffer::GetFrequency(uint32_t*) { return kErrInvalidCall; }

Result PrimaryBuffer::SetFormat(const WaveFormat& format) {
  if (!IsUsableFormat(format)) return kErrInvalidParam;
  std::lock_guard lock(AlMutex());
  format_ = format;
  return kOk;
}

Result PrimaryBuffer::GetFormat(WaveFormat* format) {
  if (!format) return kErrInvalidParam;
  std::lock_guard lock(AlMutex());
  *format = format_;
  return kOk;
}

Result PrimaryBuffer::GetCaps(BufferCaps* caps) {
  // Needs no lock, since flags_ does not change after construction.
  if (!caps) return kErrInvalidParam;
  *caps = BufferCaps{flags_, 0, 0, 0};
  return kOk;
}

Result PrimaryBuffer::Lock(uint32_t, uint32_t, void**, uint32_t*, void**, uint32_t*) { return kErrInvalidCall; }
Result PrimaryBuffer::Unlock(void*, uint32_t, void*, uint32_t) { return kErrInvalidCall; }
// There are no bytes here that could be lost, so this succeeds without doing anything.
Result PrimaryBuffer::Restore() { return kOk; }

Result PrimaryBuffer::Get3D(Buffer3D** out) {
  if (out) *out = nullptr;
  return kErrUnsupported;
}
Result PrimaryBuffer::GetNotify(Notify** out) {
  if (out) *out = nullptr;
  return kErrUnsupported;
}
Result PrimaryBuffer::GetPropertySet(PropertySet** out) {
  if (out) *out = nullptr;
  return kErrUnsupported;
}

// The listener is this same object, so the pointer is good only while the buffer lives.
Result PrimaryBuffer::GetListener(Listener** out) {
  if (!out) return kErrInvalidParam;
  *out = (flags_ & kBufferCtrl3D) ? this : nullptr;
  return *out ? kOk : kErrUnsupported;
}

Result PrimaryBuffer::SetAllParameters(const ListenerParams& params) {
  std::lock_guard lock(AlMutex());
  context_->MakeCurrent();
  // The Context compares with the last values and sends only what changed, so calling this every
  // frame is cheap.
  context_->SetListener(params);
  return kOk;
}

// Gives back the values as they were set: a negative dopplerFactor reads back negative, though
// OpenAL was sent 0.
Result PrimaryBuffer::GetAllParameters(ListenerParams* params) {
  if (!params) return kErrInvalidParam;
  std::lock_guard lock(AlMutex());
  *params = context_->GetListener();
  return kOk;
}

}  // namespace audio::detail
