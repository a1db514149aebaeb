/*
 * Plays long sounds by keeping one looping ring buffer filled from caller-supplied read callbacks.
 * Opening validates the source, sizes the ring and either hands a short source to the plain sound
 * path or fills the whole ring, sets its notification points and starts it. From then on the
 * buffer's watcher thread drives the work: a segment point refills the segment just played, and
 * the end point counts passes until the data have run out. The stream record is shared by both
 * threads, so closing stops the watcher before the reader, ring and scratch memory go. The
 * controls at the end forward to whichever of sound or ring the stream has.
 */
#include "sound/lib/SoundStream.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/Memory.h"
#include "core/Timer.h"
#include "audio/Device.h"
#include "sound/lib/NotifyWatcher.h"
#include "sound/lib/SoundManager.h"
#include "sound/lib/SoundRecords.h"

namespace {

// The size field is a tag compared with a fixed constant, so it must be set to that constant and
// not to sizeof. Null is refused as well.
bool IsStream(const SoundStreamRecord* stream) { return stream && stream->size == kSoundStreamRecordSize; }

// The stream whose point the watcher is calling.
SoundStreamRecord* CurrentStream(SoundInstanceRecord* buffer) {
  // The index and the table it points into are read under one lock, so they belong together.
  std::lock_guard lock(buffer->lock);
  if (buffer->nextNotify >= buffer->notifyCount) return nullptr;
  return static_cast<SoundStreamRecord*>(buffer->notifyPositions[buffer->nextNotify].user);
}

// Ends the buffer's watcher from its own thread and silences the ring.
void StopFromWatcher(SoundInstanceRecord* buffer) {
  // The copy is taken under the lock and keeps the watcher alive while RequestStop runs without
  // the lock.
  std::shared_ptr<NotifyWatcher> watcher;
  {
    std::lock_guard lock(buffer->lock);
    watcher = buffer->watcher;
  }
  if (watcher) watcher->RequestStop();
  buffer->buffer->Stop();
}

}  // namespace

// A source that fits one buffer: loaded whole and played as a plain sound.
int32_t SoundManager::OpenShortStream(const char* path, const Sound3DParams* params, uint32_t flags,
                                      SoundStreamRecord* stream) {
  // The sound belongs to this function until the start succeeds, and to the stream from then on;
  // CloseStream deletes it.
  auto* sound = new (std::nothrow) SoundRecord;
  if (!sound) {
    SetLastError(-1120, 0);
    return 0;
  }
  if (!LoadSoundUser(path, sound, stream->info, stream->read, stream->close, stream->user, 0)) {
    delete sound;
    return 0;
  }
  if (flags & kStreamLooping) flags |= kPlayLooping;
  if (!(params ? StartSound3D(sound, params, flags) : StartSound2D(sound, flags))) {
    // The start's error is saved across the cleanup, so the caller sees why the start failed
    // whatever FreeSound leaves behind.
    const int32_t code = GetLastError(), detail = GetLastErrorDetail();
    FreeSound(sound);
    delete sound;
    SetLastError(code, detail);
    return 0;
  }
  stream->sound = sound;
  return 1;
}

int32_t SoundManager::OpenStream(const char* path, uint32_t flags, SoundStreamRecord** out, SoundInfoCallback info,
                                 SoundReadCallback read, SoundSeekCallback seek, SoundCloseCallback close,
                                 void* user) {
  return OpenStreamWith(path, nullptr, nullptr, flags, out, info, read, seek, close, user);
}

bool SoundManager::Check3DStreamParams(const Sound3DParams* params) {
  SetLastError(0, 0);
  if (!Check3DMode()) return false;
  if (!Is3DParams(params)) {
    SetLastError(-1360, 2);
    return false;
  }
  return true;
}

int32_t SoundManager::OpenStream3D(const char* path, const Sound3DParams* params, uint32_t flags,
                                   SoundStreamRecord** out, SoundInfoCallback info, SoundReadCallback read,
                                   SoundSeekCallback seek, SoundCloseCallback close, void* user) {
  if (!Check3DStreamParams(params)) return 0;
  return OpenStreamWith(path, params, nullptr, flags, out, info, read, seek, close, user);
}

int32_t SoundManager::OpenStreamWith(const char* path, const Sound3DParams* params, const StreamCallbacks* callbacks,
                                     uint32_t flags, SoundStreamRecord** out, SoundInfoCallback info,
                                     SoundReadCallback read, SoundSeekCallback seek, SoundCloseCallback close,
                                     void* user) {
  SetLastError(0, 0);
  if (!CheckOpen()) return 0;
  if (!path) {
    SetLastError(-1360, 1);
    return 0;
  }
  // Detail 4 stands for the output pointer and the four reader callbacks alike. Seek is required
  // even for a source that turns out short, since the length is not known yet.
  if (!out || !info || !read || !seek || !close) {
    SetLastError(-1360, 4);
    return 0;
  }
  *out = nullptr;
  // The record is owned here until release, so each early return deletes it. The callbacks hold
  // its raw pointer, which is why a failed ring must be gone before this function returns.
  auto stream = std::make_unique<SoundStreamRecord>();
  stream->size = kSoundStreamRecordSize;
  stream->info = info;
  stream->read = read;
  stream->seek = seek;
  stream->close = close;
  stream->user = user;
  if (callbacks) {
    stream->onEnd = callbacks->onEnd;
    stream->onLoop = callbacks->onLoop;
    stream->onRefill = callbacks->onRefill;
  }
  stream->flags = flags;
  int32_t bytes = 0, rate = 0, bits = 0, channels = 0;
  // A successful info call leaves the source open, so the failures handled below call close, while
  // a failed one does not.
  if (!info(path, &bytes, &rate, &bits, &channels, user)) {
    SetLastError(-1370, 0);
    return 0;
  }
  if (!CheckSoundFormat(1, rate, bits, channels) || bytes <= 0 || !SegmentStream(stream.get(), rate, bits, channels)) {
    close(user);
    // SegmentStream and the length test set no code of their own; an error already recorded by the
    // format check is kept.
    if (GetLastError() == 0) SetLastError(-1370, 0);
    return 0;
  }
  stream->totalBytes = bytes;
  // The product fits 32 bits because SegmentStream has refused larger rings.
  const int32_t bufferBytes = stream->segmentCount * stream->segmentSize;
  // A source exactly as long as the ring still streams. Past this branch totalBytes is at least
  // bufferBytes, which the full first read and the read after a loop rely on.
  if (bufferBytes > stream->totalBytes) {
    // The source is closed first because LoadSoundUser is given the path and the callbacks to load
    // it from the start.
    close(user);
    if (!OpenShortStream(path, params, flags, stream.get())) return 0;
    *out = stream.release();
    return 1;
  }
  if (!OpenRingBuffer(stream.get(), params, flags, bufferBytes, rate, bits, channels)) {
    close(user);
    return 0;
  }
  *out = stream.release();
  if (!params) DebugTrace("Streaming file %s : %p", path, static_cast<void*>((*out)->instance));
  return 1;
}

// Cuts the ring into the manager's segments, or into 32 segments of whole 32-bit words that hold
// about a second, and times it. A format without a whole byte per sample, or whose bytes per
// second or ring go beyond 32 bits (as a damaged header's rate or channels can make them), can be
// neither cut nor timed: false.
bool SoundManager::SegmentStream(SoundStreamRecord* stream, int32_t rate, int32_t bits, int32_t channels) const {
  const int64_t frame = int64_t{bits / 8} * channels;
  // Zero stands in for an oversized frame, so the multiplication by rate cannot overflow 64 bits
  // and the test below refuses it.
  const int64_t perSecond = frame > INT32_MAX ? 0 : frame * rate;
  if (perSecond == 0 || perSecond > INT32_MAX) return false;
  int64_t count = streamSegmentCount_, size = streamSegmentSize_;
  if (!(stream->flags & kStreamManagerSegments)) {
    count = 32;
    // Rounds up twice, to a 32nd of a second and then to 4 bytes. At 44100 Hz, 16 bits, stereo:
    // 176400 bytes a second give 5513, then 5516 a segment, a ring of 176512 bytes and a bufferMs
    // of 1000.
    size = ((perSecond + 31) / 32 + 3) / 4 * 4;
  }
  if (count * size > INT32_MAX) return false;
  stream->segmentCount = static_cast<int32_t>(count);
  stream->segmentSize = static_cast<int32_t>(size);
  stream->bufferMs = static_cast<uint32_t>(count * size * 1000 / perSecond);
  return true;
}

// The looping ring buffer with a point at the end of every segment and one where the data end.
int32_t SoundManager::OpenRingBuffer(SoundStreamRecord* stream, const Sound3DParams* params, uint32_t flags,
                                     int32_t bufferBytes, int32_t rate, int32_t bits, int32_t channels) {
  const uint32_t kind = !params          ? kRequest2D | kRequestPrivate
                        : SoftwareMode() ? kRequest2D | kRequestPrivate | kRequestSoftware3D
                                         : kRequest3D | kRequestPrivate;
  SoundInstanceRecord* buffer = CreateRawBuffer(bufferBytes, rate, bits, channels, kind);
  if (!buffer) return 0;
  buffer->flags |= kInstanceStream | kInstanceReserved;
  buffer->stream = stream;
  // Once this link is set, failures must go through DropRingBuffer, which finds the buffer by it.
  stream->instance = buffer;
  std::vector<uint8_t> first;
  std::vector<NotifyPosition> points;
  try {
    first.resize(static_cast<size_t>(bufferBytes));
    points.resize(static_cast<size_t>(stream->segmentCount) + 1);
  } catch (const std::bad_alloc&) {
    SetLastError(-1120, 0);
    return DropRingBuffer(stream);
  }
  // The position is noted before the first read; a looping refill passes it back to seek to return
  // to the beginning.
  stream->dataStart = stream->seek(0, 2, stream->user);
  // The whole ring is filled before playing, so the first refill is due only when segment 0 has
  // been played.
  if (!stream->read(first.data(), bufferBytes, stream->user)) {
    SetLastError(-1110, 0);
    return DropRingBuffer(stream);
  }
  stream->deliveredBytes = bufferBytes;
  stream->scratch = static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(stream->segmentSize)));
  if (!stream->scratch) {
    SetLastError(-1120, 0);
    return DropRingBuffer(stream);
  }
  // Each point is the last byte of its segment, 5515 and 11031 for segments of 5516 bytes.
  // StreamRefillCallback works the segment's start back from it.
  for (int32_t i = 0; i < stream->segmentCount; ++i)
    points[static_cast<size_t>(i)] = {kNotifyBytes, (i + 1) * stream->segmentSize - 1, StreamRefillCallback, stream, 0};
  // With 400000 bytes in a ring of 176512, end is 46976 and passesLeft is 2: the end point is
  // passed twice during the data and stops the stream the third time, at byte 400000.
  int32_t end = stream->totalBytes % bufferBytes;
  stream->passesLeft = stream->totalBytes / bufferBytes;
  // The end point must not share a frame with a segment point, or the two would fire as one.
  const int32_t frame = bits / 8 * channels;
  for (int32_t i = 0; i < stream->segmentCount; ++i) {
    if (points[static_cast<size_t>(i)].position / frame == end / frame) {
      // With 4-byte frames and a segment point at 5515, an end of 5512 shares frame 1378 and moves
      // back to 5508.
      end = (end / frame - 1) * frame;
      break;
    }
  }
  points.back() = {kNotifyBytes, end, StreamEndCallback, stream, 0};
  if (!FillBuffer(buffer, 0, static_cast<uint32_t>(bufferBytes), first.data()) ||
      !SetNotificationPositions(buffer, static_cast<int32_t>(points.size()), points.data()))
    return DropRingBuffer(stream);
  // The request flag becomes the state flag that both callbacks test on the stream.
  if (flags & kStreamLoop) {
    stream->flags |= kStreamLooping;
    buffer->flags |= kStreamLooping;
  }
  if (params && (!CommitListener() || !Apply3DParamsToBuffer(buffer, params))) return DropRingBuffer(stream);
  // Starts the clock for the first refill's lateness test.
  stream->lastRefill = static_cast<uint32_t>(GetTimeMs());
  // The ring always loops; whether the data do is the stream's own flag. In software 3D the
  // volume and pan just computed from the position stay.
  const uint32_t keep = params && SoftwareMode() ? 0x3 : 0;
  if (!PlayBuffer(buffer, flags | kPlayLooping, keep)) return DropRingBuffer(stream);
  return 1;
}

// Frees what OpenRingBuffer made; 0 for its caller's failure.
int32_t SoundManager::DropRingBuffer(SoundStreamRecord* stream) {
  // FreeBuffer and the rest may change the last error, so the original failure is put back at the
  // end.
  const int32_t code = GetLastError(), detail = GetLastErrorDetail();
  if (SoundInstanceRecord* buffer = stream->instance) {
    FreeBuffer(buffer);
    // The pool slot is emptied under the pool's lock before the record is deleted, so no slot is
    // left pointing at freed memory.
    std::lock_guard lock(poolLock_);
    for (SoundInstanceRecord*& slot : instances_)
      if (slot == buffer) slot = nullptr;
    delete buffer;
    stream->instance = nullptr;
  }
  MemFree(stream->scratch);
  stream->scratch = nullptr;
  SetLastError(code, detail);
  return 0;
}

void SoundManager::StreamRefillCallback(SoundManager* manager, SoundInstanceRecord* buffer, int32_t position) {
  SoundStreamRecord* stream = CurrentStream(buffer);
  if (!stream) return;
  if (stream->onRefill) stream->onRefill(manager, stream, stream->user);
  const auto now = static_cast<uint32_t>(GetTimeMs());
  // Unsigned subtraction stays right when the 32-bit millisecond count wraps: from 0xFFFFFFF0 to
  // 0x10 is 32.
  const uint32_t elapsed = now - stream->lastRefill;
  stream->lastRefill = now;
  // Fallen behind by more than the whole ring: start again from this point.
  if (elapsed > stream->bufferMs) manager->SetBufferPosition(buffer, static_cast<uint32_t>(position));
  // For a point at 11031 and segments of 5516 bytes this is 5516, the start of segment 1.
  const int32_t start = position - stream->segmentSize + 1;
  const int32_t left = stream->totalBytes - stream->deliveredBytes;
  // At the end of the data n falls short of a segment, and it is 0 once a stream that does not
  // loop has delivered everything; the reader is then not called.
  const int32_t n = left < stream->segmentSize ? left : stream->segmentSize;
  if (n > 0 && !stream->read(stream->scratch, n, stream->user)) return StopFromWatcher(buffer);
  if (n < stream->segmentSize) {
    const int32_t rest = stream->segmentSize - (n > 0 ? n : 0);
    if (stream->flags & kStreamLooping) {
      // The segment holding the end is completed with the beginning.
      if (stream->onLoop) stream->onLoop(manager, stream, stream->user);
      stream->seek(stream->dataStart, 1, stream->user);
      if (!stream->read(stream->scratch + (stream->segmentSize - rest), rest, stream->user))
        return StopFromWatcher(buffer);
      // The count restarts with the new pass. If 2848 bytes were left for a 5516-byte segment, the
      // other 2668 came from the beginning and are already delivered.
      stream->deliveredBytes = rest;
    } else {
      stream->deliveredBytes += n > 0 ? n : 0;
      // The ring plays on until the end point stops it, so the remainder is zeroed to keep old
      // data from being heard again.
      std::memset(stream->scratch + (stream->segmentSize - rest), 0, static_cast<size_t>(rest));
    }
  } else {
    stream->deliveredBytes += n;
  }
  if (!manager->FillBuffer(buffer, static_cast<uint32_t>(start), static_cast<uint32_t>(stream->segmentSize),
                           stream->scratch))
    StopFromWatcher(buffer);
}

void SoundManager::StreamEndCallback(SoundManager* manager, SoundInstanceRecord* buffer, int32_t) {
  SoundStreamRecord* stream = CurrentStream(buffer);
  if (!stream || (stream->flags & kStreamLooping)) return;
  // The count goes below zero only on the pass in which the data end; earlier passes return here.
  if (--stream->passesLeft >= 0) return;
  StopFromWatcher(buffer);
  if (stream->onEnd) stream->onEnd(manager, stream, stream->user);
}

int32_t SoundManager::CloseStream(SoundStreamRecord* stream) {
  SetLastError(0, 0);
  if (!IsStream(stream)) {
    SetLastError(-1360, 1);
    return 0;
  }
  // The result is ignored: closing must go on even when the device is no longer open.
  StopStream(stream);
  // The reader's close is not called for a short source, because LoadSoundUser received that
  // callback along with the source.
  if (stream->sound) {
    FreeSound(stream->sound);
    delete stream->sound;
  } else {
    // A device closed under the stream has freed its ring already and let go of it.
    if (stream->instance) StopNotifyThread(stream->instance);
    stream->close(stream->user);
    DropRingBuffer(stream);
  }
  // Freed after close, which still receives the pointer. With this flag the caller's memory must
  // be of the kind MemFree accepts.
  if ((stream->flags & kSoundOwnsUser) && stream->user) MemFree(stream->user);
  delete stream;
  SetLastError(0, 0);
  return 1;
}

// --- the stream forms of the controls ----------------------------------------------------------

bool SoundManager::CheckStreamTarget(SoundStreamRecord* stream) {
  // Clears the previous error, so a code found after a control call comes from that call.
  SetLastError(0, 0);
  if (!CheckOpen()) return false;
  if (!IsStream(stream)) {
    SetLastError(-1360, 1);
    return false;
  }
  return true;
}

int32_t SoundManager::StopStream(SoundStreamRecord* stream) {
  if (!CheckStreamTarget(stream)) return 0;
  return stream->sound ? StopSound(stream->sound) : StopBuffer(stream->instance);
}

int32_t SoundManager::PauseStream(SoundStreamRecord* stream) {
  if (!CheckStreamTarget(stream)) return 0;
  return stream->sound ? PauseSound(stream->sound) : PauseBuffer(stream->instance);
}

int32_t SoundManager::ContinueStream(SoundStreamRecord* stream) {
  if (!CheckStreamTarget(stream)) return 0;
  return stream->sound ? ContinueSound(stream->sound) : ContinueBuffer(stream->instance);
}

// A refused record also gives 0; the last error, -1360, tells it from a stream that is not
// playing.
int32_t SoundManager::IsStreamPlaying(SoundStreamRecord* stream) {
  if (!CheckStreamTarget(stream)) return 0;
  return stream->sound ? IsSoundPlaying(stream->sound) : IsBufferPlaying(stream->instance);
}

// On a ring flagged for software 3D the value lasts until the next ComputeSoftware3D, which sets
// volume and pan from the position.
int32_t SoundManager::SetStreamVolume(SoundStreamRecord* stream, int32_t volume) {
  if (!CheckStreamTarget(stream)) return 0;
  return stream->sound ? SetSoundVolume(stream->sound, volume) : SetBufferVolume(stream->instance, volume);
}

int32_t SoundManager::SetStreamFrequency(SoundStreamRecord* stream, int32_t frequency) {
  if (!CheckStreamTarget(stream)) return 0;
  return stream->sound ? SetSoundFrequency(stream->sound, frequency) : SetBufferFrequency(stream->instance, frequency);
}

int32_t SoundManager::SetStreamPan(SoundStreamRecord* stream, int32_t pan) {
  if (!CheckStreamTarget(stream)) return 0;
  return stream->sound ? SetSoundPan(stream->sound, pan) : SetBufferPan(stream->instance, pan);
}
