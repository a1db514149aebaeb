/*
 * Loads sounds into memory through caller-supplied reader callbacks, copies them into device
 * buffers and frees them again. A load asks the info callback for the format, checks it, builds a
 * PCM buffer description, then reads the data and closes the reader. Deferred sounds stop after
 * the description, and their data are read at each upload and dropped afterwards. Sounds with a
 * fill callback keep their source data, and the callback writes the buffer's contents from them.
 * Failures return 0 with the reason in the last-error pair, and a failed load leaves its record
 * empty.
 */
#include <cstring>

#include "core/DebugLog.h"
#include "core/Memory.h"
#include "audio/Device.h"
#include "sound/lib/SoundManager.h"
#include "sound/lib/SoundRecords.h"
#include "sound/lib/SoundText.h"

namespace {

// Whole sounds are kept in memory; anything longer than this is streamed, never loaded.
constexpr int32_t kMaxSoundBytes = 64 * 1024 * 1024;

// Static buffer with frequency, pan and volume control and the precise play cursor.
constexpr uint32_t kSoundBufferFlags = audio::kBufferStatic | audio::kBufferCtrlFrequency | audio::kBufferCtrlPan |
                                       audio::kBufferCtrlVolume | audio::kBufferPreciseCursor;

// Leaves a record whose loading failed empty.
void DropRecord(SoundRecord* sound) {
  // Sound data are not freed here, so a caller that has allocated them must release them first,
  // while the record still points to them.
  MemFree(sound->desc.format);
  sound->desc.format = nullptr;
  MemFree(sound->name);
  sound->name = nullptr;
  // Loading stamps size with kSoundRecordSize; zero takes that mark away again.
  sound->size = 0;
}

}  // namespace

// A reader that reports no data, no rate, no sample size or no channel has not understood its
// source; one that reports more than a sound may hold is refused before anything is allocated.
int32_t SoundManager::CheckSoundFormat(int32_t bytes, int32_t rate, int32_t bits, int32_t channels) {
  if (bytes <= 0 || rate <= 0 || bits <= 0 || channels <= 0) {
    SetLastError(-1370, 0);
    return 0;
  }
  // The limit itself is allowed: 67108864 bytes pass, 67108865 do not. It also keeps the later
  // conversions between signed and unsigned sizes free of loss.
  if (bytes > kMaxSoundBytes) {
    SetLastError(-1120, 1);
    return 0;
  }
  return 1;
}

// Expects values that have passed CheckSoundFormat, since it casts them without looking. The
// description is overwritten without freeing a format it may already hold. On success it owns the
// new format block, which DropRecord releases.
int32_t SoundManager::BuildBufferDesc(SoundBufferDesc* desc, int32_t bytes, int32_t rate, int32_t bits,
                                      int32_t channels) {
  if (!desc) {
    SetLastError(-1360, 1);
    return 0;
  }
  *desc = SoundBufferDesc{};
  desc->size = kSoundBufferDescSize;
  desc->flags = kSoundBufferFlags;
  desc->bufferBytes = static_cast<uint32_t>(bytes);
  auto* format = static_cast<audio::WaveFormat*>(MemAlloc(sizeof(audio::WaveFormat)));
  if (!format) {
    SetLastError(-1120, 1);
    return 0;
  }
  format->formatTag = audio::kFormatPcm;
  format->channels = static_cast<uint16_t>(channels);
  format->samplesPerSec = static_cast<uint32_t>(rate);
  // One frame holds a sample for every channel. 16-bit stereo gives 2 * (16 / 8) = 4 bytes, and at
  // 44100 frames a second the next line gives 176400 bytes a second.
  format->blockAlign = static_cast<uint16_t>(channels * (bits / 8));
  format->avgBytesPerSec = format->samplesPerSec * format->blockAlign;
  format->bitsPerSample = static_cast<uint16_t>(bits);
  format->extraSize = 18;
  desc->format = format;
  return 1;
}

// The record is cleared without releasing earlier contents, so a loaded one must go through
// FreeSound before it is used again. The callbacks and user stay in the record, and a deferred
// sound needs them valid for as long as it may be uploaded.
int32_t SoundManager::LoadSoundUser(const char* path, SoundRecord* sound, SoundInfoCallback info,
                                    SoundReadCallback read, SoundCloseCallback close, void* user, uint32_t flags) {
  if (!path) {
    SetLastError(-1360, 1);
    return 0;
  }
  if (!sound) {
    SetLastError(-1360, 2);
    return 0;
  }
  if (!info || !read || !close) {
    // The detail is the position of the first missing argument, counted from 1.
    SetLastError(-1360, !info ? 3 : !read ? 4 : 5);
    return 0;
  }
  *sound = SoundRecord{};
  sound->size = kSoundRecordSize;
  sound->flags = flags;
  sound->info = info;
  sound->read = read;
  sound->close = close;
  sound->user = user;
  // The record keeps its own copy because a deferred sound hands the name to the info callback
  // again long after this call.
  sound->name = CopyText(path);
  if (!sound->name) {
    sound->size = 0;
    SetLastError(-1120, 2);
    return 0;
  }
  int32_t bytes = 0, rate = 0, bits = 0, channels = 0;
  // A failing info callback counts as a reader that never opened, so close is not called. From
  // here on every way out must close it exactly once.
  if (!info(sound->name, &bytes, &rate, &bits, &channels, user)) {
    DropRecord(sound);
    SetLastError(-1370, 0);
    return 0;
  }
  // The description comes last, so a refused format allocates nothing. Both calls set the error
  // themselves, which is why none is set below.
  if (!CheckSoundFormat(bytes, rate, bits, channels) || !BuildBufferDesc(&sound->desc, bytes, rate, bits, channels)) {
    close(user);
    DropRecord(sound);
    return 0;
  }
  // Only the format was needed now. UploadSound opens the reader again when the data are wanted.
  if (flags & kSoundDeferred) {
    close(user);
    return 1;
  }
  // The reader is still open from the info call, hence no reopening. LoadSoundData closes it and
  // frees its own block on failure, leaving just the record to drop.
  if (!LoadSoundData(sound, 0)) {
    DropRecord(sound);
    return 0;
  }
  return 1;
}

// Reads the data; the reader is closed whatever happens once it was open.
int32_t SoundManager::LoadSoundData(SoundRecord* sound, int32_t reopen) {
  if (!IsSound(sound)) {
    SetLastError(-1360, 1);
    return 0;
  }
  // LoadSoundUser passes 0 with the reader already open, UploadSound passes 1 after it was closed.
  // The values reported here are discarded: the size stays the one in the description, which the
  // device buffer is filled by.
  if (reopen) {
    int32_t bytes = 0, rate = 0, bits = 0, channels = 0;
    if (!sound->info(sound->name, &bytes, &rate, &bits, &channels, sound->user)) {
      SetLastError(-1370, 0);
      return 0;
    }
  }
  const uint32_t size = sound->desc.bufferBytes;
  sound->data = static_cast<uint8_t*>(MemAlloc(size + 16));
  if (!sound->data) {
    sound->close(sound->user);
    SetLastError(-1120, 1);
    return 0;
  }
  if (!sound->read(sound->data, static_cast<int32_t>(size), sound->user)) {
    MemFree(sound->data);
    // A cleared pointer keeps a later upload or free from touching the released block.
    sound->data = nullptr;
    sound->close(sound->user);
    SetLastError(-1380, 2);
    return 0;
  }
  sound->close(sound->user);
  return 1;
}

// Differs from LoadSoundUser in having two sizes: pcmBytes is what the device buffer holds,
// dataBytes what is read and kept. With 40000 data bytes and 160000 PCM bytes, the fill callback
// has to produce the 160000 from the 40000.
int32_t SoundManager::LoadSoundUserFill(const char* path, SoundRecord* sound, SoundFillInfoCallback info,
                                        SoundReadCallback read, SoundCloseCallback close, SoundFillCallback fill,
                                        void* user, uint32_t flags) {
  if (!path) {
    SetLastError(-1360, 1);
    return 0;
  }
  if (!sound) {
    SetLastError(-1360, 2);
    return 0;
  }
  if (!info || !read || !close || !fill) {
    SetLastError(-1360, !info ? 3 : !read ? 4 : !close ? 5 : 6);
    return 0;
  }
  *sound = SoundRecord{};
  sound->size = kSoundRecordSize;
  sound->flags = flags | kSoundUserFill;
  sound->fillInfo = info;
  sound->fillRead = read;
  sound->fillClose = close;
  sound->fill = fill;
  sound->user = user;
  sound->name = CopyText(path);
  if (!sound->name) {
    sound->size = 0;
    SetLastError(-1120, 2);
    return 0;
  }
  int32_t pcmBytes = 0, dataBytes = 0, rate = 0, bits = 0, channels = 0;
  if (!info(sound->name, &pcmBytes, &dataBytes, &rate, &bits, &channels, user)) {
    DropRecord(sound);
    SetLastError(-1370, 0);
    return 0;
  }
  // Both sizes must pass, as one sizes the device buffer and the other the memory block.
  if (!CheckSoundFormat(pcmBytes, rate, bits, channels) || !CheckSoundFormat(dataBytes, rate, bits, channels) ||
      !BuildBufferDesc(&sound->desc, pcmBytes, rate, bits, channels)) {
    close(user);
    DropRecord(sound);
    return 0;
  }
  sound->data = static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(dataBytes) + 16));
  if (!sound->data) {
    close(user);
    DropRecord(sound);
    SetLastError(-1120, 1);
    return 0;
  }
  if (!read(sound->data, dataBytes, user)) {
    MemFree(sound->data);
    sound->data = nullptr;
    close(user);
    DropRecord(sound);
    SetLastError(-1380, 2);
    return 0;
  }
  close(user);
  DebugTrace("\tSound (%s) just loaded...", path);
  return 1;
}

// Clearing the pointer matters: FillBuffer and FillBufferUser refuse null data with an error
// instead of reading freed memory.
int32_t SoundManager::FreeSoundData(SoundRecord* sound) {
  if (!IsSound(sound)) {
    SetLastError(-1360, 1);
    return 0;
  }
  MemFree(sound->data);
  sound->data = nullptr;
  return 1;
}

int32_t SoundManager::UploadSound(SoundInstanceRecord* buffer, SoundRecord* sound) {
  if (!CheckOpen()) return 0;
  if (!buffer || buffer->size != kSoundInstanceRecordSize) {
    SetLastError(-1360, 1);
    return 0;
  }
  if (!IsSound(sound)) {
    SetLastError(-1360, 2);
    return 0;
  }
  const uint32_t size = sound->desc.bufferBytes;
  if (sound->flags & kSoundUserFill) return FillBufferUser(buffer, sound->fill, size, sound->data, sound->user);
  // A deferred sound holds its data only between this load and the free below, so each upload
  // reads the source again.
  if ((sound->flags & kSoundDeferred) && !LoadSoundData(sound, 1)) return 0;
  const int32_t filled = FillBuffer(buffer, 0, size, sound->data);
  if (sound->flags & kSoundDeferred) FreeSoundData(sound);
  // The result was saved before the free, so a failed copy still reaches the caller.
  return filled;
}

// Does not check the record; callers make sure that it has a device buffer. A successful lock must
// be followed by Unlock with the same parts and sizes.
int32_t SoundManager::LockBuffer(SoundInstanceRecord* buffer, uint32_t offset, uint32_t bytes, void** part1,
                                 uint32_t* bytes1, void** part2, uint32_t* bytes2) {
  audio::Result result = buffer->buffer->Lock(offset, bytes, part1, bytes1, part2, bytes2);
  // A lost buffer is restored and locked once more. Failure of either step gives -1170, while a
  // lock that fails for another reason gives -1140.
  if (result == audio::kErrBufferLost) {
    result = buffer->buffer->Restore();
    if (!audio::Failed(result)) result = buffer->buffer->Lock(offset, bytes, part1, bytes1, part2, bytes2);
    if (audio::Failed(result)) {
      SetLastError(-1170, result);
      return 0;
    }
  }
  if (audio::Failed(result)) {
    SetLastError(-1140, result);
    return 0;
  }
  return 1;
}

int32_t SoundManager::FillBuffer(SoundInstanceRecord* buffer, uint32_t offset, uint32_t bytes, const void* source) {
  SetLastError(0, 0);
  if (!CheckOpen()) return 0;
  if (!buffer || buffer->size != kSoundInstanceRecordSize || !buffer->buffer) {
    SetLastError(-1360, 1);
    return 0;
  }
  if (!source) {
    SetLastError(-1360, 4);
    return 0;
  }
  void *part1 = nullptr, *part2 = nullptr;
  uint32_t bytes1 = 0, bytes2 = 0;
  if (!LockBuffer(buffer, offset, bytes, &part1, &bytes1, &part2, &bytes2)) return 0;
  std::memcpy(part1, source, bytes1);
  // A range running past the buffer's end comes back in two parts. If 300 bytes split into 200 and
  // 100, the second copy starts at source + 200.
  if (part2) std::memcpy(part2, static_cast<const uint8_t*>(source) + bytes1, bytes2);
  const audio::Result result = buffer->buffer->Unlock(part1, bytes1, part2, bytes2);
  if (audio::Failed(result)) {
    SetLastError(-1150, result);
    return 0;
  }
  return 1;
}

// Locks from offset 0. UploadSound asks for the sound's whole buffer size, so the range is
// expected in one part, and the callback gets that part's size.
int32_t SoundManager::FillBufferUser(SoundInstanceRecord* buffer, SoundFillCallback fill, uint32_t bytes,
                                     const void* data, void* user) {
  SetLastError(0, 0);
  if (!CheckOpen()) return 0;
  if (!buffer || buffer->size != kSoundInstanceRecordSize || !buffer->buffer) {
    SetLastError(-1360, 1);
    return 0;
  }
  if (!data) {
    SetLastError(-1360, 4);
    return 0;
  }
  void *part1 = nullptr, *part2 = nullptr;
  uint32_t bytes1 = 0, bytes2 = 0;
  if (!LockBuffer(buffer, 0, bytes, &part1, &bytes1, &part2, &bytes2)) return 0;
  fill(part1, data, static_cast<int32_t>(bytes1), user);
  if (part2) DebugTrace("Problem : should not have two buffers portions");
  const audio::Result result = buffer->buffer->Unlock(part1, bytes1, part2, bytes2);
  if (audio::Failed(result)) {
    SetLastError(-1150, result);
    return 0;
  }
  return 1;
}

int32_t SoundManager::FreeSound(SoundRecord* sound) {
  if (!IsSound(sound)) {
    SetLastError(-1360, 1);
    return 0;
  }
  // Out of the table first, so that nobody else finds them while they go.
  std::vector<SoundInstanceRecord*> owned;
  {
    std::lock_guard lock(poolLock_);
    for (SoundInstanceRecord*& record : instances_) {
      if (record && record->owner == sound) {
        owned.push_back(record);
        // The slot is emptied, not erased, so the indices of the other instances stay valid.
        record = nullptr;
      }
    }
  }
  // The lock is already released here; the local list alone still refers to these records.
  for (SoundInstanceRecord* record : owned) {
    FreeBuffer(record);
    delete record;
  }
  MemFree(sound->slots);
  sound->slots = nullptr;
  sound->slotCount = 0;
  sound->bufferCount = 0;
  // User data are freed only when the record is flagged as owning them; otherwise they remain the
  // caller's.
  if ((sound->flags & kSoundOwnsUser) && sound->user) {
    MemFree(sound->user);
    sound->user = nullptr;
  }
  if (!(sound->flags & kSoundDeferred)) FreeSoundData(sound);
  // Comes last because the steps above still read the record's flags and FreeSoundData checks it
  // with IsSound.
  DropRecord(sound);
  return 1;
}
