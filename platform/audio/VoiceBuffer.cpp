/*
 * Plays PCM bytes through an OpenAL source by converting them to float chunks and keeping a short
 * queue ahead of the mixer. Play creates the source, sends its settings and calls StartVoice,
 * which fills the queue; Pump then recycles played chunks and refills until the data ends or the
 * voice is stopped. The feed position runs ahead of what is heard, so the cursor is worked out
 * from the queue, and position_ counts just while nothing plays. Public methods take AlMutex
 * before touching changing state, while the private helpers and Pump expect it held. Those that
 * reach OpenAL make the context current first.
 */
#include "audio/VoiceBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace audio::detail {
namespace {

// Each chunk holds about 20 ms; the voice is kept about 150 ms of playing time ahead of the mixer,
// so that a mixer catching up after a stall does not run dry.
constexpr uint32_t kChunkMs = 20;
constexpr uint32_t kAheadMs = 150;

// Maps a sample to the range from -1 up to just under 1. 8-bit data is unsigned with silence at
// 128, so 0 gives -1.0 and 255 gives about 0.992. 16-bit data is signed, low byte first, so the
// bytes 00 80 become -32768 and give -1.0.
float SampleAt(const uint8_t* p, uint16_t bits) {
  if (bits == 8) return (static_cast<int>(p[0]) - 128) / 128.0f;
  return static_cast<int16_t>(p[0] | (p[1] << 8)) / 32768.0f;
}

}  // namespace

// size_ is taken from bytes_ after the move, which holds because members are initialized in the
// order the class declares them. format_, flags_ and size_ do not change afterwards, so some
// methods read them without the lock.
VoiceBuffer::VoiceBuffer(std::shared_ptr<Context> context, std::shared_ptr<std::vector<uint8_t>> bytes,
                         const WaveFormat& format, uint32_t flags)
    : context_(std::move(context)),
      bytes_(std::move(bytes)),
      format_(format),
      flags_(flags),
      size_(static_cast<uint32_t>(bytes_->size())) {}

VoiceBuffer::~VoiceBuffer() {
  std::lock_guard lock(AlMutex());
  context_->MakeCurrent();
  // Feeding ends before the voice goes, so that the context no longer has this buffer to pump. The
  // buffers are deleted last: OpenAL refuses to delete one still queued on a source, and
  // ReleaseVoice is what detaches them and moves them to spareBuffers_.
  if (playing_) context_->StopFeeding(this);
  ReleaseVoice();
  if (!spareBuffers_.empty()) alDeleteBuffers(static_cast<ALsizei>(spareBuffers_.size()), spareBuffers_.data());
}

std::unique_ptr<VoiceBuffer> VoiceBuffer::Duplicate() {
  std::lock_guard lock(AlMutex());
  // The bytes are shared, so what Unlock writes through one buffer is also heard from the other.
  // The copy starts with its own cursor at 0 and without the notification offsets.
  auto copy = std::make_unique<VoiceBuffer>(context_, bytes_, format_, flags_);
  copy->volume_ = volume_;
  copy->pan_ = pan_;
  copy->frequency_ = frequency_;
  copy->params3D_ = params3D_;
  copy->reverbMix_ = reverbMix_;
  return copy;
}

// --- voice feeding -----------------------------------------------------------------------------

bool VoiceBuffer::QueueChunk() {
  if (feedDone_) return false;
  // At the end of the data a looping voice wraps to the start, while a one-shot sets feedDone_.
  // That flag lets Pump tell a finished sound from a queue that merely ran dry.
  if (feedPos_ >= size_) {
    if (!looping_) {
      feedDone_ = true;
      return false;
    }
    feedPos_ = 0;
  }
  const uint32_t align = format_.blockAlign;
  // At 22050 Hz this is 22050 * 20 / 1000 = 441 frames. The floor of 64 frames keeps chunks from
  // becoming tiny at very low rates, and the last chunk before the end may be shorter.
  const uint32_t chunkFrames = std::max<uint32_t>(64, format_.samplesPerSec * kChunkMs / 1000);
  const uint32_t frames = std::min(chunkFrames, (size_ - feedPos_) / align);
  if (frames == 0) {  // a partial frame at the end is never heard
    // Moving to size_ sends the second call through the end-of-data branch above, which wraps or
    // finishes.
    feedPos_ = size_;
    return QueueChunk();
  }
  // OpenAL positions mono buffers in space but plays stereo ones as they are, so a 3D voice is fed
  // one channel, the first of each frame. A mono source on a 2D voice is doubled into both
  // channels so that the pan can act on it.
  const int outChannels = Is3D() ? 1 : 2;
  convert_.resize(static_cast<size_t>(frames) * outChannels);
  float left = 1, right = 1;
  if (!Is3D()) {
    // Panning turns down the opposite side and leaves the near side at full gain: a positive pan
    // lowers the left, a negative one the right.
    if (pan_ > 0) left = LevelToGain(-pan_);
    if (pan_ < 0) right = LevelToGain(pan_);
  }
  const uint8_t* src = bytes_->data() + feedPos_;
  const uint32_t sampleBytes = format_.bitsPerSample / 8;
  for (uint32_t i = 0; i < frames; ++i, src += align) {
    const float l = SampleAt(src, format_.bitsPerSample);
    const float r = format_.channels == 2 ? SampleAt(src + sampleBytes, format_.bitsPerSample) : l;
    if (outChannels == 1) {
      convert_[i] = l;
    } else {
      convert_[2 * i] = l * left;
      convert_[2 * i + 1] = r * right;
    }
  }
  ALuint buffer = 0;
  // A spare buffer is no longer attached to the source, so it can be refilled; OpenAL does not let
  // the data of a queued buffer be replaced.
  if (!spareBuffers_.empty()) {
    buffer = spareBuffers_.back();
    spareBuffers_.pop_back();
  } else {
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return false;
  }
  alBufferData(buffer, outChannels == 1 ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32, convert_.data(),
               static_cast<ALsizei>(convert_.size() * sizeof(float)), static_cast<ALsizei>(format_.samplesPerSec));
  alSourceQueueBuffers(source_, 1, &buffer);
  // queue_ mirrors the source's own queue in the same order. Pump and CursorLocked rely on that,
  // so each buffer queued on the source needs its entry here. The size is kept in source bytes,
  // not in bytes of the converted floats.
  queue_.push_back({feedPos_, frames * align, buffer});
  feedPos_ += frames * align;
  return true;
}

void VoiceBuffer::FillQueue() {
  // The target follows the playing rate, since a voice pitched up uses its bytes faster. For
  // 16-bit mono at 22050 Hz it is 3307 frames or 6614 bytes, reached with 8 chunks of 882 bytes;
  // played at 44100 Hz it is 13230 bytes, or 15 chunks.
  const uint32_t playRate = frequency_ == kFrequencyOriginal ? format_.samplesPerSec : frequency_;
  const uint32_t target = playRate * kAheadMs / 1000 * format_.blockAlign;
  ALint processed = 0;
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  uint32_t ahead = 0;
  // Processed buffers are the oldest entries of queue_ and have already been heard, so they do not
  // count as sound still ahead.
  for (size_t i = static_cast<size_t>(processed); i < queue_.size(); ++i) ahead += queue_[i].bytes;
  while (ahead < target && QueueChunk()) ahead += queue_.back().bytes;
}

bool VoiceBuffer::Pump() {
  if (!playing_) return false;
  ALint processed = 0, state = 0;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  // A stopped source alone proves nothing, because it also stops when it runs out of chunks. Once
  // feedDone_ is set too, nothing is left to play. position_ then becomes size_, which makes the
  // next Play start from 0.
  if (state == AL_STOPPED && feedDone_) {  // a one-shot played to its end
    playing_ = false;
    position_ = size_;
    ReleaseVoice();
    context_->StopFeeding(this);
    return true;
  }
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  // Played chunks leave before the refill, so their buffers can be used again at once. This also
  // matters for the restart below: alSourcePlay on a stopped source begins at the head of its
  // queue and would repeat chunks left there.
  for (; processed > 0 && !queue_.empty(); --processed) {
    ALuint done = queue_.front().buffer;
    alSourceUnqueueBuffers(source_, 1, &done);
    spareBuffers_.push_back(done);
    queue_.pop_front();
  }
  FillQueue();
  // The mixer ran dry before we came back: carry on from where it stopped.
  if (state == AL_STOPPED && !queue_.empty()) alSourcePlay(source_);
  return false;
}

// Needs a live source_ with an empty queue. The position is rounded down to a whole frame, so 1001
// with 4-byte frames starts at 1000; starting inside a frame would mix up bytes of different
// samples or channels.
void VoiceBuffer::StartVoice(uint32_t position) {
  feedPos_ = position - position % format_.blockAlign;
  feedDone_ = false;
  FillQueue();
  alSourcePlay(source_);
}

// Frees the source and filter but keeps the buffers for the next Play. The source is stopped and
// its queue cleared with AL_BUFFER 0 before the buffers count as spare. playing_, position_ and
// the feeding are left to the caller, and a call without a voice does no harm.
void VoiceBuffer::ReleaseVoice() {
  if (source_) {
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    alDeleteSources(1, &source_);
    source_ = 0;
  }
  for (const Chunk& chunk : queue_) spareBuffers_.push_back(chunk.buffer);
  queue_.clear();
  if (filter_) {
    alDeleteFilters(1, &filter_);
    filter_ = 0;
  }
}

uint32_t VoiceBuffer::CursorLocked() {
  if (!playing_) return position_;
  ALint state = 0, offset = 0;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  if (state == AL_STOPPED && feedDone_) return size_;
  if (queue_.empty()) return feedPos_ % size_;
  // The offset counts frames from the head of the source's queue, including played chunks not yet
  // removed, so walking queue_ finds the place. Take 2-byte frames and 882-byte chunks starting at
  // 87318 and, after a loop, at 0: an offset of 500 frames is 1000 bytes, 118 into the second
  // chunk, so the cursor is 118.
  alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
  uint32_t bytes = static_cast<uint32_t>(std::max(offset, 0)) * format_.blockAlign;
  for (const Chunk& chunk : queue_) {
    if (bytes < chunk.bytes) return chunk.start + bytes;
    bytes -= chunk.bytes;
  }
  return feedDone_ ? size_ : feedPos_ % size_;
}

// --- control -----------------------------------------------------------------------------------

Result VoiceBuffer::Play(uint32_t flags) {
  std::lock_guard lock(AlMutex());
  context_->MakeCurrent();
  const bool looping = (flags & kPlayLooping) != 0;
  if (playing_) {
    // The one-shot had already queued its last chunk. Clearing feedDone_ lets the next QueueChunk
    // wrap to the start, so the sound goes on looping instead of ending.
    if (looping && !looping_ && feedDone_) feedDone_ = false;
    looping_ = looping;
    return kOk;
  }
  looping_ = looping;
  // Clears any earlier error, so that the check below reports on alGenSources alone.
  alGetError();
  alGenSources(1, &source_);
  if (alGetError() != AL_NO_ERROR) {
    source_ = 0;
    return kErrGeneric;
  }
  sentGain_ = -1;  // a new source, at the library's own gain
  if (Is3D()) {
    if (context_->HasReverb()) alGenFilters(1, &filter_);
    // Sends every 3D setting, as a new source knows none of them. It has to come before ApplySend
    // only in that both need source_; the gain is also sent on this path, so the ApplyGain below
    // finds nothing new for a 3D voice.
    Apply3D(nullptr);
    ApplySend();
  } else {
    // A 2D voice sits on the listener with no roll-off, so that listener movement does not change
    // it. Direct channels send left and right straight to their speakers instead of through
    // virtual positions.
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source_, AL_POSITION, 0, 0, 0);
    alSourcei(source_, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    alSourcef(source_, AL_ROLLOFF_FACTOR, 0);
  }
  ApplyGain();
  // The pitch is the ratio of the wanted rate to the data's own, so 22050 Hz data played at 44100
  // Hz gets 2.0.
  alSourcef(source_, AL_PITCH, frequency_ == kFrequencyOriginal
                                   ? 1.0f
                                   : static_cast<float>(frequency_) / static_cast<float>(format_.samplesPerSec));
  playing_ = true;
  StartVoice(position_ >= size_ ? 0 : position_);
  context_->StartFeeding(this);
  return kOk;
}

Result VoiceBuffer::Stop() {
  std::lock_guard lock(AlMutex());
  context_->MakeCurrent();
  if (!playing_) return kOk;
  // The cursor must be read while playing_ is set and the queue still exists; after ReleaseVoice
  // there is nothing to compute it from.
  position_ = CursorLocked();
  playing_ = false;
  ReleaseVoice();
  context_->StopFeeding(this);
  return kOk;
}

Result VoiceBuffer::GetStatus(uint32_t* status) {
  if (!status) return kErrInvalidParam;
  std::lock_guard lock(AlMutex());
  context_->MakeCurrent();
  // Pumping first notices a one-shot that has just ended, so the status does not wait for the
  // feeder's next round.
  Pump();
  *status = playing_ ? (kStatusPlaying | (looping_ ? kStatusLooping : 0)) : 0;
  return kOk;
}

Result VoiceBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) {
  std::lock_guard lock(AlMutex());
  context_->MakeCurrent();
  const uint32_t cursor = CursorLocked();
  if (play) *play = cursor;
  // While playing, the write cursor is where the feeder will read next; bytes between the two
  // cursors are already queued. When idle, both are the same.
  if (write) *write = playing_ ? (feedDone_ ? size_ : feedPos_ % size_) : cursor;
  return kOk;
}

Result VoiceBuffer::SetCurrentPosition(uint32_t position) {
  if (position > size_) return kErrInvalidParam;
  std::lock_guard lock(AlMutex());
  context_->MakeCurrent();
  if (!playing_) {
    position_ = position;
    return kOk;
  }
  // The queued chunks belong to the old position, so they are dropped and the same source is
  // refilled from the new one. Its gain, pitch and 3D settings stay in place.
  alSourceStop(source_);
  alSourcei(source_, AL_BUFFER, 0);
  for (const Chunk& chunk : queue_) spareBuffers_.push_back(chunk.buffer);
  queue_.clear();
  StartVoice(position >= size_ ? 0 : position);
  return kOk;
}

void VoiceBuffer::ApplyGain() {
  if (!source_) return;
  float gain = LevelToGain(volume_);
  // A voice that is not in normal mode already holds its position relative to the listener, so the
  // listener is subtracted just in normal mode. With a maximum distance of 100, an offset of (60,
  // 80, 0) is exactly 100 away and still heard; anything farther is muted.
  if (Is3D() && (flags_ & kBufferMute3DAtMaxDistance) && params3D_.mode != kMode3DDisabled) {
    Vector3 d = params3D_.position;
    if (params3D_.mode == kMode3DNormal) {
      const Vector3& l = context_->GetListener().position;
      d = {d.x - l.x, d.y - l.y, d.z - l.z};
    }
    if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) > params3D_.maxDistance) gain = 0;
  }
  if (gain == sentGain_) return;
  alSourcef(source_, AL_GAIN, gain);
  sentGain_ = gain;
}

Result VoiceBuffer::SetVolume(int32_t volume) {
  if (!(flags_ & kBufferCtrlVolume)) return kErrInvalidCall;
  if (volume < kVolumeMin || volume > kVolumeMax) return kErrInvalidParam;
  std::lock_guard lock(AlMutex());
  context_->MakeCurrent();
  volume_ = volume;
  ApplyGain();
  return kOk;
}

Result VoiceBuffer::GetVolume(int32_t* volume) {
  if (!volume) return kErrInvalidParam;
  std::lock_guard lock(AlMutex());
  *volume = volume_;
  return kOk;
}

// The pan is applied as the bytes go to the voice, so it reaches the ear after the queued part.
Result VoiceBuffer::SetPan(int32_t pan) {
  if (!(flags_ & kBufferCtrlPan)) return kErrInvalidCall;
  if (pan < kPanLeft || pan > kPanRight) return kErrInvalidParam;
  std::lock_guard lock(AlMutex());
  pan_ = pan;
  return kOk;
}

Result VoiceBuffer::GetPan(int32_t* pan) {
  if (!pan) return kErrInvalidParam;
  std::lock_guard lock(AlMutex());
  *pan = pan_;
  return kOk;
}

Result VoiceBuffer::SetFrequency(uint32_t frequency) {
  if (!(flags_ & kBufferCtrlFrequency)) return kErrInvalidCall;
  if (frequency != kFrequencyOriginal && (frequency < kFrequencyMin || frequency > kFrequencyMax))
    return kErrInvalidParam;
  std::lock_guard lock(AlMutex());
  context_->MakeCurrent();
  frequency_ = frequency;
  // The pitch acts on the source, so the chunks already queued change speed too, unlike with the
  // pan.
  if (source_)
    alSourcef(source_, AL_PITCH, frequency == kFrequencyOriginal
                                     ? 1.0f
                                     : static_cast<float>(frequency) / static_cast<float>(format_.samplesPerSec));
  return kOk;
}

Result VoiceBuffer::GetFrequency(uint32_t* frequency) {
  if (!frequency) return kErrInvalidParam;
  std::lock_guard lock(AlMutex());
  *frequency = frequency_ == kFrequencyOriginal ? format_.samplesPerSec : frequency_;
  return kOk;
}

Result VoiceBuffer::SetFormat(const WaveFormat&) { return kErrInvalidCall; }

Result VoiceBuffer::GetFormat(WaveFormat* format) {
  if (!format) return kErrInvalidParam;
  *format = format_;
  return kOk;
}

Result VoiceBuffer::GetCaps(BufferCaps* caps) {
  if (!caps) return kErrInvalidParam;
  *caps = BufferCaps{flags_ | kBufferLocSoftware, size_, 0, 0};
  return kOk;
}

// --- lock --------------------------------------------------------------------------------------

// The caller writes into a copy of the range; Unlock puts it into the shared bytes under the lock,
// so the feeder never reads a half-written sample.
Result VoiceBuffer::Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
                         uint32_t* bytes2) {
  if (!part1 || !bytes1 || offset >= size_ || bytes == 0 || bytes > size_) return kErrInvalidParam;
  std::lock_guard lock(AlMutex());
  // There is one area per buffer, so another Lock replaces it and pointers from the earlier one
  // may no longer be valid.
  lockArea_.resize(bytes);
  lockOffset_ = offset;
  // A range may run past the end and go on at the start. With 1000 bytes, locking 300 at offset
  // 900 gives a first part of 100 and a second part of 200, which lie one after the other in
  // lockArea_.
  const uint32_t first = std::min(bytes, size_ - offset);
  std::memcpy(lockArea_.data(), bytes_->data() + offset, first);
  std::memcpy(lockArea_.data() + first, bytes_->data(), bytes - first);
  *part1 = lockArea_.data();
  *bytes1 = first;
  if (part2) *part2 = first < bytes ? lockArea_.data() + first : nullptr;
  if (bytes2) *bytes2 = bytes - first;
  if (first < bytes && !(part2 && bytes2)) return kErrInvalidParam;
  return kOk;
}

Result VoiceBuffer::Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) {
  std::lock_guard lock(AlMutex());
  if (part1 != lockArea_.data() || bytes1 + bytes2 > lockArea_.size()) return kErrInvalidParam;
  const uint32_t first = std::min(bytes1, size_ - lockOffset_);
  // Chunks queued earlier hold converted copies, so new bytes are heard only where the feeder
  // reads after this.
  std::memcpy(bytes_->data() + lockOffset_, lockArea_.data(), first);
  if (part2 && bytes2) std::memcpy(bytes_->data(), lockArea_.data() + first, std::min(bytes2, lockOffset_));
  return kOk;
}

// Our bytes live in memory that nothing can take away.
Result VoiceBuffer::Restore() { return kOk; }

// --- views -------------------------------------------------------------------------------------

Result VoiceBuffer::Get3D(Buffer3D** out) {
  // The view is this same object, so it lives no longer than the buffer.
  if (!out) return kErrInvalidParam;
  *out = Is3D() ? this : nullptr;
  return *out ? kOk : kErrUnsupported;
}

Result VoiceBuffer::GetNotify(Notify** out) {
  if (!out) return kErrInvalidParam;
  *out = (flags_ & kBufferCtrlPositionNotify) ? this : nullptr;
  return *out ? kOk : kErrUnsupported;
}

Result VoiceBuffer::GetPropertySet(PropertySet** out) {
  if (!out) return kErrInvalidParam;
  *out = Is3D() ? this : nullptr;
  return *out ? kOk : kErrUnsupported;
}

Result VoiceBuffer::GetListener(Listener** out) {
  if (out) *out = nullptr;
  return kErrUnsupported;
}

Result VoiceBuffer::SetNotificationPositions(uint32_t count, const uint32_t* offsets) {
  if (count && !offsets) return kErrInvalidParam;
  for (uint32_t i = 0; i < count; ++i)
    if (offsets[i] >= size_) return kErrInvalidParam;
  std::lock_guard lock(AlMutex());
  if (playing_) return kErrInvalidCall;
  notifyOffsets_.assign(offsets, offsets + count);
  return kOk;
}

// --- 3D and reverb -----------------------------------------------------------------------------

// A moving voice changes its position and velocity frame after frame and little else: only what
// changed goes to the library.
void VoiceBuffer::Apply3D(const Buffer3DParams* sent) {
  if (!source_) return;
  const Buffer3DParams& p = params3D_;
  ALfloat v[3];
  const bool all = !sent;
  // A null sent makes mode true as well, and the tests below rely on that to stop before they read
  // through sent. A mode change sends position and velocity again, because a disabled voice is
  // given zero vectors in their place.
  const bool mode = all || sent->mode != p.mode;
  const bool relative = p.mode != kMode3DNormal;
  if (mode) alSourcei(source_, AL_SOURCE_RELATIVE, relative ? AL_TRUE : AL_FALSE);
  if (mode || !SameVector(sent->position, p.position)) {
    ToAl(p.mode == kMode3DDisabled ? Vector3{} : p.position, v);
    alSourcefv(source_, AL_POSITION, v);
  }
  if (mode || !SameVector(sent->velocity, p.velocity)) {
    ToAl(p.mode == kMode3DDisabled ? Vector3{} : p.velocity, v);
    alSourcefv(source_, AL_VELOCITY, v);
  }
  if (all || !SameVector(sent->coneOrientation, p.coneOrientation)) {
    ToAl(p.coneOrientation, v);
    alSourcefv(source_, AL_DIRECTION, v);
  }
  if (all || sent->insideConeAngle != p.insideConeAngle)
    alSourcef(source_, AL_CONE_INNER_ANGLE, static_cast<float>(std::min<uint32_t>(p.insideConeAngle, 360)));
  if (all || sent->outsideConeAngle != p.outsideConeAngle)
    alSourcef(source_, AL_CONE_OUTER_ANGLE, static_cast<float>(std::min<uint32_t>(p.outsideConeAngle, 360)));
  if (all || sent->coneOutsideVolume != p.coneOutsideVolume)
    alSourcef(source_, AL_CONE_OUTER_GAIN, LevelToGain(p.coneOutsideVolume));
  if (all || sent->minDistance != p.minDistance) alSourcef(source_, AL_REFERENCE_DISTANCE, p.minDistance);
  if (all || sent->maxDistance != p.maxDistance) alSourcef(source_, AL_MAX_DISTANCE, p.maxDistance);
  // The gain mutes a voice beyond its maximum distance from the listener.
  if (all) {
    ApplyListener(true);
  } else if (mode || !SameVector(sent->position, p.position) || sent->maxDistance != p.maxDistance) {
    ApplyListener(false);
  }
}

void VoiceBuffer::ApplyListener(bool rolloff) {
  if (!source_ || !Is3D()) return;
  if (rolloff) alSourcef(source_, AL_ROLLOFF_FACTOR, context_->GetListener().rolloffFactor);
  ApplyGain();
}

void VoiceBuffer::ApplySend() {
  if (!source_ || !filter_) return;
  // The low-pass filter serves as a plain level for the reverb send, with no extra cut of the high
  // frequencies. OpenAL copies a filter's settings when it is attached, so it must be attached
  // again after each change.
  alFilteri(filter_, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
  alFilterf(filter_, AL_LOWPASS_GAIN, std::clamp(reverbMix_, 0.0f, 1.0f));
  alFilterf(filter_, AL_LOWPASS_GAINHF, 1.0f);
  alSource3i(source_, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(context_->ReverbSlot()), 0,
             static_cast<ALint>(filter_));
}

Result VoiceBuffer::SetAllParameters(const Buffer3DParams& params) {
  if (params.minDistance <= 0 || params.maxDistance <= 0 || params.mode > kMode3DDisabled) return kErrInvalidParam;
  std::lock_guard lock(AlMutex());
  context_->MakeCurrent();
  // The old settings are kept for Apply3D to compare against. Without a voice they are just
  // stored, and Play sends them all.
  const Buffer3DParams sent = params3D_;
  params3D_ = params;
  Apply3D(&sent);
  return kOk;
}

Result VoiceBuffer::GetAllParameters(Buffer3DParams* params) {
  if (!params) return kErrInvalidParam;
  std::lock_guard lock(AlMutex());
  *params = params3D_;
  return kOk;
}

Result VoiceBuffer::QuerySupport(PropertySetId set, uint32_t property, uint32_t* support) {
  if (!support) return kErrInvalidParam;
  std::lock_guard lock(AlMutex());
  const bool known = (set == PropertySetId::ListenerReverb && property == kListenerReverbAll) ||
                     (set == PropertySetId::BufferReverb && property == kBufferReverbMix);
  *support = known && context_->HasReverb() ? (kSupportGet | kSupportSet) : 0;
  return *support ? kOk : kErrUnsupported;
}

Result VoiceBuffer::Set(PropertySetId set, uint32_t property, const void* data, uint32_t size) {
  if (!data) return kErrInvalidParam;
  std::lock_guard lock(AlMutex());
  if (!context_->HasReverb()) return kErrUnsupported;
  context_->MakeCurrent();
  if (set == PropertySetId::ListenerReverb && property == kListenerReverbAll) {
    if (size < sizeof(ReverbProperties)) return kErrInvalidParam;
    ReverbProperties reverb;
    std::memcpy(&reverb, data, sizeof reverb);
    if (reverb.environment >= kEnvironmentCount) return kErrInvalidParam;
    // The reverb belongs to the context, so setting it here is not limited to this buffer, unlike
    // the mix below.
    context_->SetReverb(reverb);
    return kOk;
  }
  if (set == PropertySetId::BufferReverb && property == kBufferReverbMix) {
    if (size < sizeof(float)) return kErrInvalidParam;
    // The mix is stored as given and limited to 0..1 in ApplySend, so 1.5 is sent as 1.0 while Get
    // still returns 1.5.
    std::memcpy(&reverbMix_, data, sizeof(float));
    ApplySend();
    return kOk;
  }
  return kErrUnsupported;
}

Result VoiceBuffer::Get(PropertySetId set, uint32_t property, void* data, uint32_t size) {
  if (!data) return kErrInvalidParam;
  std::lock_guard lock(AlMutex());
  if (set == PropertySetId::ListenerReverb && property == kListenerReverbAll && size >= sizeof(ReverbProperties)) {
    std::memcpy(data, &context_->GetReverb(), sizeof(ReverbProperties));
    return kOk;
  }
  if (set == PropertySetId::BufferReverb && property == kBufferReverbMix && size >= sizeof(float)) {
    std::memcpy(data, &reverbMix_, sizeof(float));
    return kOk;
  }
  return kErrUnsupported;
}

}  // namespace audio::detail
