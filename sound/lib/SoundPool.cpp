/*
 * Keeps the pool of instance records and finds or makes a buffer for a play. A record's slot in
 * instances_ is its index, which sounds list in their slots array and callers hold as a handle.
 * GetFreeBuffer tries an idle buffer of the same sound, then a duplicate, then, when memory is
 * short, the idle buffer started longest ago, and last a new record. Flags on the record decide
 * whether a search may return it. poolLock_ guards the list and is taken again by nested calls, so
 * it has to be recursive.
 */
#include <new>

#include "core/DebugLog.h"
#include "core/Memory.h"
#include "core/Timer.h"
#include "audio/Device.h"
#include "sound/lib/SoundManager.h"
#include "sound/lib/SoundRecords.h"
#include "sound/lib/NotifyWatcher.h"

// Exactly one of the 3D and 2D bits must be set; other bits, such as kRequestPrivate, do not
// matter here.
bool SoundManager::ValidKind(uint32_t kind) {
  const uint32_t mode = kind & (kRequest3D | kRequest2D);
  return mode == kRequest3D || mode == kRequest2D;
}

// InitInstanceRecord writes the size, so a record that never went through it is refused along with
// null.
static bool IsInstance(const SoundInstanceRecord* record) {
  return record && record->size == kSoundInstanceRecordSize;
}

// An index outside the pool gives null, which includes the -1 that marks an empty entry in a
// sound's slots. The lock covers the lookup only, not later use of the record.
SoundInstanceRecord* SoundManager::GetInstance(int32_t index) const {
  std::lock_guard lock(poolLock_);
  if (index < 0 || index >= static_cast<int32_t>(instances_.size())) return nullptr;
  return instances_[static_cast<size_t>(index)];
}

audio::Buffer* SoundManager::GetInstanceBuffer(int32_t index) const {
  SoundInstanceRecord* record = GetInstance(index);
  return record ? record->buffer.get() : nullptr;
}

audio::Buffer3D* SoundManager::GetInstance3DBuffer(int32_t index) const {
  SoundInstanceRecord* record = GetInstance(index);
  return record ? record->buffer3D : nullptr;
}

audio::Notify* SoundManager::GetInstanceNotify(int32_t index) const {
  SoundInstanceRecord* record = GetInstance(index);
  if (!record) return nullptr;
  // The watcher thread clears notify under this lock when a one-shot ends.
  std::lock_guard lock(record->lock);
  return record->notify;
}

audio::PropertySet* SoundManager::GetInstancePropertySet(int32_t index) const {
  SoundInstanceRecord* record = GetInstance(index);
  return record ? record->propertySet : nullptr;
}

int32_t SoundManager::GetInstanceCount() const {
  std::lock_guard lock(poolLock_);
  return static_cast<int32_t>(instances_.size());
}

// Meant for a fresh record: notifyPositions is overwritten without being freed and no watcher is
// stopped. A record in use goes through FreeBuffer instead.
void SoundManager::InitInstanceRecord(SoundInstanceRecord* record) {
  record->size = kSoundInstanceRecordSize;
  record->buffer.reset();
  record->flags = 0;
  record->owner = nullptr;
  record->buffer3D = nullptr;
  record->propertySet = nullptr;
  record->notify = nullptr;
  record->nextNotify = 0;
  record->notifyCount = 0;
  record->notifyPositions = nullptr;
  record->watcher.reset();
  record->params3D = Sound3DParams{};
  record->startTime = 0;
  record->countedBytes = 0;
  record->stream = nullptr;
}

// Compares pointers only and never reads the record. A record outside the pool gives -1.
int32_t SoundManager::GetInstanceIndex(const SoundInstanceRecord* record) const {
  std::lock_guard lock(poolLock_);
  for (size_t i = 0; i < instances_.size(); ++i)
    if (instances_[i] == record) return static_cast<int32_t>(i);
  return -1;
}

// Puts the given record, or a new one when it is null, into the first empty slot or at the end.
// Records already placed do not move, so indices held by sounds and callers stay good. On success
// the pool owns the record; on failure a record passed in still belongs to the caller.
SoundInstanceRecord* SoundManager::AllocInstanceSlot(SoundInstanceRecord* record) {
  SetLastError(0, 0);
  if (!CheckOpen()) return nullptr;
  std::lock_guard lock(poolLock_);
  size_t slot = 0;
  while (slot < instances_.size() && instances_[slot]) ++slot;
  if (slot == instances_.size()) {
    try {
      // The list grows before the record is made. If that allocation then fails, the empty slot
      // stays behind for the next call.
      instances_.push_back(nullptr);
    } catch (const std::bad_alloc&) {
      SetLastError(-1130, 1);
      return nullptr;
    }
  }
  if (!record) {
    record = new (std::nothrow) SoundInstanceRecord;
    if (!record) {
      SetLastError(-1130, 2);
      return nullptr;
    }
    InitInstanceRecord(record);
  }
  instances_[slot] = record;
  return record;
}

// The record must already have its pool slot, because the sound stores its index and -1 would read
// as an empty entry. With slots {4, -1, 7}, adding index 9 gives {4, 9, 7}: slotCount stays 3 and
// bufferCount goes from 2 to 3.
int32_t SoundManager::AddBufferToSound(SoundInstanceRecord* record, SoundRecord* sound) {
  SetLastError(0, 0);
  if (!CheckOpen()) return 0;
  if (!IsInstance(record)) {
    SetLastError(-1360, 1);
    return 0;
  }
  if (!IsSound(sound)) {
    SetLastError(-1360, 2);
    return 0;
  }
  int32_t entry = 0;
  while (entry < sound->slotCount && sound->slots[entry] != -1) ++entry;
  if (entry == sound->slotCount) {
    // With no hole left, the array grows by one entry. The old array is freed only after the copy,
    // so a failed allocation leaves the sound as it was.
    auto* grown = static_cast<int32_t*>(MemAlloc(sizeof(int32_t) * static_cast<size_t>(sound->slotCount + 1)));
    if (!grown) {
      SetLastError(-1130, 2);
      return 0;
    }
    for (int32_t i = 0; i < sound->slotCount; ++i) grown[i] = sound->slots[i];
    MemFree(sound->slots);
    sound->slots = grown;
    ++sound->slotCount;
  }
  sound->slots[entry] = GetInstanceIndex(record);
  ++sound->bufferCount;
  DebugTrace("Adding buffer %d for sound %s (current=%d,max=%d)", sound->slots[entry], sound->name,
             sound->bufferCount, sound->slotCount);
  return 1;
}

int32_t SoundManager::RemoveBufferFromSound(SoundInstanceRecord* record, SoundRecord* sound) {
  SetLastError(0, 0);
  if (!CheckOpen()) return 0;
  if (!IsInstance(record)) {
    SetLastError(-1360, 1);
    return 0;
  }
  if (!IsSound(sound)) {
    SetLastError(-1360, 2);
    return 0;
  }
  const int32_t index = GetInstanceIndex(record);
  for (int32_t i = 0; i < sound->slotCount; ++i) {
    if (sound->slots[i] != index) continue;
    // The entry becomes a hole for AddBufferToSound to fill, and slotCount does not shrink. A
    // record that the sound does not list changes nothing and still returns 1.
    sound->slots[i] = -1;
    --sound->bufferCount;
    DebugTrace("Suppressing buffer %d for sound %s (current=%d,max=%d)", index, sound->name, sound->bufferCount,
               sound->slotCount);
    break;
  }
  return 1;
}

// A paused or reserved buffer is never handed out; private buffers only go to private requests;
// a plain 2D request may take a software-3D buffer, not the other way round.
bool SoundManager::MatchesRequest(SoundInstanceRecord* record, uint32_t kind) {
  const uint32_t flags = record->flags;
  if (flags & (kInstancePaused | kInstanceReserved)) return false;
  if (((flags & kInstancePrivate) != 0) != ((kind & kRequestPrivate) != 0)) return false;
  // AttachInterfaces asks for buffer3D only on a kRequest3D, so a null here means a 2D buffer,
  // possibly one marked as software 3D.
  if (!record->buffer3D) {
    if (!(kind & kRequest2D)) return false;
    return !(kind & kRequestSoftware3D) || (flags & kInstanceSoftware3D);
  }
  return (kind & kRequest3D) != 0;
}

// Walks the sound's own buffers in list order and returns the first that fits the request. With
// idleOnly off, a buffer that is still playing will do as well.
SoundInstanceRecord* SoundManager::FindSoundBuffer(SoundRecord* sound, uint32_t kind, bool idleOnly) {
  SetLastError(0, 0);
  if (!CheckOpen()) return nullptr;
  std::lock_guard lock(poolLock_);
  for (int32_t i = 0; i < sound->slotCount; ++i) {
    SoundInstanceRecord* record = GetInstance(sound->slots[i]);
    if (!record || !record->buffer || !MatchesRequest(record, kind)) continue;
    // Compared with 1 because a failed status query gives 0, which keeps such a buffer from being
    // handed out as idle.
    if (!idleOnly || IsBufferIdle(record) == 1) return record;
  }
  return nullptr;
}

SoundInstanceRecord* SoundManager::FindReadyBuffer(SoundRecord* sound, uint32_t kind) {
  return FindSoundBuffer(sound, kind, true);
}

// The result may be playing at this moment, so GetFreeBuffer uses it only as the source of a
// duplicate.
SoundInstanceRecord* SoundManager::FindSimilarBuffer(SoundRecord* sound, uint32_t kind) {
  return FindSoundBuffer(sound, kind, false);
}

SoundInstanceRecord* SoundManager::FindOldestIdleBuffer() {
  const auto now = static_cast<uint32_t>(GetTimeMs());
  SetLastError(0, 0);
  if (!CheckOpen()) return nullptr;
  std::lock_guard lock(poolLock_);
  SoundInstanceRecord* oldest = nullptr;
  uint32_t oldestAge = 0;
  for (SoundInstanceRecord* record : instances_) {
    if (!record || !record->buffer || (record->flags & (kInstancePaused | kInstanceReserved))) continue;
    if (IsBufferIdle(record) != 1) continue;
    // Unsigned subtraction stays right when the 32-bit clock wraps: a start at 0xFFFFFF00 and a
    // present time of 0x100 give 0x200, or 512 ms.
    const uint32_t age = now - record->startTime;
    // Of equal ages the first in the pool wins. A buffer started in this same millisecond has age
    // 0 and is not chosen.
    if (age > oldestAge) {
      oldest = record;
      oldestAge = age;
    }
  }
  return oldest;
}

// Looks only at whether a 3D interface is present. The record returned may be playing, reserved or
// without a device buffer.
SoundInstanceRecord* SoundManager::FindBufferOfKind(uint32_t kind) {
  SetLastError(0, 0);
  if (!CheckOpen()) return nullptr;
  std::lock_guard lock(poolLock_);
  for (SoundInstanceRecord* record : instances_) {
    if (!record) continue;
    if ((kind == kRequest3D) == (record->buffer3D != nullptr)) return record;
  }
  return nullptr;
}

// Returns 1 only when the device reports neither playing nor looping. A failure returns 0 as a
// busy buffer does, and only the error pair tells them apart. Each call overwrites that pair,
// which callers with an error to keep must allow for.
int32_t SoundManager::IsBufferIdle(SoundInstanceRecord* record) {
  SetLastError(0, 0);
  if (!CheckOpen()) return 0;
  if (!IsInstance(record)) {
    SetLastError(-1360, 1);
    return 0;
  }
  uint32_t status = 0;
  const audio::Result result = record->buffer ? record->buffer->GetStatus(&status) : audio::kErrInvalidCall;
  if (audio::Failed(result)) {
    SetLastError(-1160, result);
    return 0;
  }
  return (status & (audio::kStatusPlaying | audio::kStatusLooping)) ? 0 : 1;
}

// A software-3D buffer counts as 3D here although its buffer3D is null.
int32_t SoundManager::IsBuffer3D(const SoundInstanceRecord* record) const {
  if (!record) return 0;
  return record->buffer3D || (record->flags & kInstanceSoftware3D) ? 1 : 0;
}

// --- creating and freeing buffers --------------------------------------------------------------

int32_t SoundManager::AttachInterfaces(SoundInstanceRecord* record, uint32_t kind) {
  if (kind & kRequest3D) {
    const audio::Result result = record->buffer->Get3D(&record->buffer3D);
    // A 3D request without its interface gives up the whole buffer, so a record does not pass for
    // a 2D buffer by having buffer3D null. The property set below is optional, and its absence is
    // no failure.
    if (audio::Failed(result)) {
      record->buffer3D = nullptr;
      record->buffer.reset();
      SetLastError(-1290, result);
      return 0;
    }
    if (audio::Failed(record->buffer->GetPropertySet(&record->propertySet))) record->propertySet = nullptr;
    if (eaxSupport_ & 0x1) ProbeEAX(record);
  }
  // MatchesRequest compares these bits with later requests; FreeBuffer clears them with the
  // buffer.
  if (kind & kRequestPrivate) record->flags |= kInstancePrivate;
  if (kind & kRequestSoftware3D) record->flags |= kInstanceSoftware3D;
  return 1;
}

int32_t SoundManager::CreateBuffer(SoundBufferDesc* desc, SoundInstanceRecord* record, uint32_t kind) {
  SetLastError(0, 0);
  if (!desc) {
    SetLastError(-1360, 1);
    return 0;
  }
  if (!IsInstance(record)) {
    SetLastError(-1360, 2);
    return 0;
  }
  if (!ValidKind(kind)) {
    SetLastError(-1360, 3);
    return 0;
  }
  if (!directSound_) {
    SetLastError(-1350, 0);
    return 0;
  }
  // Works on a copy, so the sound's description stays unchanged and can serve for a buffer of
  // another kind later.
  uint32_t flags = desc->flags;
  if (kind & kRequest3D) flags |= audio::kBufferCtrl3D | audio::kBufferMute3DAtMaxDistance;
  if (duplicateMode_) flags = (flags & ~audio::kBufferStatic) | audio::kBufferLocSoftware;
  // Private buffers get position notification, which PlayOnce needs for the point at the sound's
  // end.
  if (kind & kRequestPrivate) flags |= audio::kBufferCtrlPositionNotify;
  const audio::BufferDesc creation{flags, desc->bufferBytes, desc->format};
  const audio::Result result = directSound_->CreateBuffer(creation, &record->buffer);
  if (audio::Failed(result)) {
    SetLastError(-1180, result);
    return 0;
  }
  if (!AttachInterfaces(record, kind)) return 0;
  // Counted only after the interfaces are attached, so a failed creation adds nothing. The record
  // remembers its share for FreeBuffer to subtract.
  allocatedBytes_ += desc->bufferBytes;
  record->countedBytes = desc->bufferBytes;
  return 1;
}

int32_t SoundManager::CreateBufferForSound(SoundRecord* sound, SoundInstanceRecord* record, uint32_t kind) {
  SetLastError(0, 0);
  if (!CheckOpen()) return 0;
  if (!IsSound(sound)) {
    SetLastError(-1360, 1);
    return 0;
  }
  if (!IsInstance(record)) {
    SetLastError(-1360, 2);
    return 0;
  }
  if (!ValidKind(kind)) {
    SetLastError(-1360, 3);
    return 0;
  }
  return CreateBuffer(&sound->desc, record, kind);
}

// A duplicate shares its original's bytes: it adds nothing to the pool's byte count.
int32_t SoundManager::DuplicateBuffer(SoundInstanceRecord* record, SoundInstanceRecord* existing, uint32_t kind) {
  if (!IsInstance(record)) {
    SetLastError(-1360, 1);
    return 0;
  }
  if (!IsInstance(existing) || !existing->buffer) {
    SetLastError(-1360, 2);
    return 0;
  }
  if (!ValidKind(kind)) {
    SetLastError(-1360, 3);
    return 0;
  }
  // Returns 0 without setting an error: in GetFreeBuffer a refused duplicate only means going on
  // to create a full buffer.
  if (!duplicateMode_ || !directSound_) return 0;
  if (audio::Failed(directSound_->DuplicateBuffer(*existing->buffer, &record->buffer))) return 0;
  record->countedBytes = 0;
  return AttachInterfaces(record, kind);
}

SoundInstanceRecord* SoundManager::CreateRawBuffer(int32_t bytes, int32_t rate, int32_t bits, int32_t channels,
                                                   uint32_t kind) {
  if (bytes <= 0) {
    SetLastError(-1360, 1);
    return nullptr;
  }
  if (!ValidKind(kind)) {
    SetLastError(-1360, 5);
    return nullptr;
  }
  if (rate <= 0 || bits <= 0 || channels <= 0) {
    // The error detail is the position of the first bad argument, so a zero rate reports 2 and a
    // zero channel count reports 4.
    SetLastError(-1360, rate <= 0 ? 2 : bits <= 0 ? 3 : 4);
    return nullptr;
  }
  SoundInstanceRecord* record = AllocInstanceSlot(nullptr);
  if (!record) return nullptr;
  SoundBufferDesc desc;
  if (!BuildBufferDesc(&desc, bytes, rate, bits, channels)) return nullptr;
  const int32_t created = CreateBuffer(&desc, record, kind);
  // The format is needed only while the buffer is created, so it is freed whether or not that
  // worked.
  MemFree(desc.format);
  return created ? record : nullptr;
}

// Empties the record but leaves it in its pool slot for another use. The sound's slots still list
// it afterwards, so a caller that reuses it must call RemoveBufferFromSound as well.
int32_t SoundManager::FreeBuffer(SoundInstanceRecord* record) {
  SetLastError(0, 0);
  if (!CheckOpen()) return 0;
  if (!IsInstance(record)) {
    SetLastError(-1360, 1);
    return 0;
  }
  // Only what this buffer added comes off the count.
  allocatedBytes_ -= record->countedBytes;
  // Zeroed so that a second call takes nothing more off the total.
  record->countedBytes = 0;
  record->propertySet = nullptr;
  record->buffer3D = nullptr;
  // The watcher reads the cursor from record->buffer, so its thread must end before the buffer is
  // reset. When a callback frees its own buffer the thread is detached instead, and Run leaves at
  // its stop check without touching the record again.
  StopNotifyThread(record);
  record->flags = 0;
  record->buffer.reset();
  return 1;
}

// --- finding a buffer for a play ---------------------------------------------------------------

SoundInstanceRecord* SoundManager::GetFreeBuffer(SoundRecord* sound, uint32_t kind) {
  SetLastError(0, 0);
  if (!CheckOpen()) return nullptr;
  if (!IsSound(sound)) {
    SetLastError(-1360, 1);
    return nullptr;
  }
  if (!ValidKind(kind)) {
    SetLastError(-1360, 2);
    return nullptr;
  }
  if (SoundInstanceRecord* ready = FindReadyBuffer(sound, kind)) {
    ready->owner = sound;  // already listed in the sound's buffers
    return ready;
  }
  DebugTrace("Can't find ready OSM buffer of specified type with that sound");
  SoundInstanceRecord* record = nullptr;
  if (SoundInstanceRecord* similar = FindSimilarBuffer(sound, kind)) {
    // The duplicate is made in a record outside the pool, so when duplication is refused it can
    // simply be deleted. The pool owns it once AllocInstanceSlot succeeds.
    auto* fresh = new (std::nothrow) SoundInstanceRecord;
    if (!fresh) return nullptr;
    InitInstanceRecord(fresh);
    if (DuplicateBuffer(fresh, similar, kind)) {
      DebugTrace("Duplicating similar buffer.");
      if (!AllocInstanceSlot(fresh)) {
        delete fresh;
        return nullptr;
      }
      fresh->owner = sound;
      return AddBufferToSound(fresh, sound) ? fresh : nullptr;
    }
    delete fresh;
  }
  // With 900000 bytes in use and a limit of 1000000, a sound of 100000 already triggers reuse. The
  // limit is soft: one idle buffer at most is given up, and if there is none a new buffer is
  // created all the same.
  if (allocatedBytes_ + sound->desc.bufferBytes >= memoryLimit_) {
    record = FindOldestIdleBuffer();
    if (record) {
      DebugTrace("Founded other OSM 2D/3D buffer no more used %p", static_cast<void*>(record));
      // Taken off the old owner's list first; otherwise that sound would later find this index and
      // play the new sound's data as its own.
      if (record->owner) RemoveBufferFromSound(record, record->owner);
      FreeBuffer(record);
    }
  }
  // A recycled record keeps its slot and index; only when none was found does the pool get another
  // record.
  if (!record) {
    DebugTrace("cannot find another OSM 2D/3D buffer");
    record = AllocInstanceSlot(nullptr);
    if (!record) return nullptr;
    DebugTrace("Creating new OSM buffer of specified type at %p (%d)", static_cast<void*>(record), GetInstanceCount());
  }
  if (!CreateBufferForSound(sound, record, kind)) return nullptr;
  DebugTrace("DS Sound buffer of specified type created at %p", static_cast<void*>(record->buffer.get()));
  // The new device buffer must be filled with the sound's data before the sound lists it, because
  // from then on FindReadyBuffer can return it.
  if (!UploadSound(record, sound)) return nullptr;
  record->owner = sound;
  return AddBufferToSound(record, sound) ? record : nullptr;
}

// --- reservation -------------------------------------------------------------------------------

int32_t SoundManager::ReleaseInstance(int32_t index) {
  SetLastError(0, 0);
  if (!CheckOpen()) return 0;
  if (index < 0 || index >= GetInstanceCount()) {
    SetLastError(-1360, 1);
    return 0;
  }
  SoundInstanceRecord* record = GetInstance(index);
  if (!record) return 0;
  // Gives up the reservation without stopping the sound. A buffer still playing runs to its end
  // and can be found again once it is idle.
  record->flags &= ~(kInstanceReserved | kInstanceInUse);
  return 1;
}

// Collects and releases the played instances that have finished, writing their indices to the
// caller's array. It works only in keep-instances mode; otherwise it returns 0 with a count of 0
// and no error.
int32_t SoundManager::FreeAllInstaces(int32_t* indices, int32_t* count, int32_t capacity) {
  SetLastError(0, 0);
  if (!indices) {
    SetLastError(-1360, 1);
    return 0;
  }
  if (!count) {
    SetLastError(-1360, 2);
    return 0;
  }
  *count = 0;
  if (!(openFlags_ & kOpenKeepInstances)) return 0;
  std::lock_guard lock(poolLock_);
  for (int32_t i = 0; i < static_cast<int32_t>(instances_.size()); ++i) {
    SoundInstanceRecord* record = instances_[static_cast<size_t>(i)];
    if (!record || !(record->flags & kInstanceInUse) || (record->flags & kInstancePaused)) continue;
    if (IsBufferPlaying(record)) continue;
    // When the array is full, the remaining instances stay reserved for a later call. With a
    // capacity of 2 and instances 3, 5 and 8 finished, this call returns 3 and 5, and the next can
    // return 8.
    if (*count < capacity) {
      indices[(*count)++] = i;
      ReleaseInstance(i);
    } else {
      DebugTrace("FreeAllInstaces : No enough memory to store freed instances");
    }
  }
  // The status queries above write to the error pair, and a single buffer's failure should not
  // look like a failure of this call.
  SetLastError(0, 0);
  return 1;
}

// An index names a sound the caller played. Once that sound has finished, outside keep-instances
// mode, the index is given back and the call is refused.
int32_t SoundManager::CheckInstanceAvailable(int32_t index, SoundInstanceRecord** out) {
  *out = nullptr;
  if (index < 0 || index >= GetInstanceCount()) {
    SetLastError(-1360, 1);
    return 0;
  }
  SoundInstanceRecord* record = GetInstance(index);
  if (!record) return 0;
  // In keep-instances mode even a finished sound is accepted, since its index is given back only
  // on request. A paused one is accepted too, because it has stopped without being over.
  if ((openFlags_ & kOpenKeepInstances) || (record->flags & kInstancePaused) || IsBufferPlaying(record)) {
    SetLastError(0, 0);
    *out = record;
    return 1;
  }
  ReleaseInstance(index);
  // Set after the release, because ReleaseInstance clears the error pair.
  SetLastError(-1510, 0);
  return 0;
}
