/*
 * Stream accessors and openers that answer 1 on success and 0 on refusal. The accessors pass
 * through CheckArguments first, which leaves the reason in the manager's last error, and then copy
 * fields between the stream record and the caller's memory. The openers add no state of their own:
 * they reorder their arguments and hand over to OpenStreamWith or OpenStreamFileWith, where a null
 * Sound3DParams stands for a stream without 3D.
 */
#include "sound/lib/SoundManager.h"
#include "sound/lib/SoundRecords.h"

// What the stream's callers may read and replace of it, and the openers that also keep its event
// callbacks.

namespace {

// A stream record as the first argument and what is read or written as the second.
bool CheckArguments(SoundManager& manager, const SoundStreamRecord* stream, const void* second) {
  // The error is reset before the checks, so after a refusal it holds -1360 with the number of the
  // bad argument: 1 for the stream, 2 for the other pointer.
  manager.SetLastError(0, 0);
  // The null test has to come first, as the size field is read through the pointer.
  if (!stream || stream->size != kSoundStreamRecordSize) {
    manager.SetLastError(-1360, 1);
    return false;
  }
  if (!second) {
    manager.SetLastError(-1360, 2);
    return false;
  }
  return true;
}

}  // namespace

// On refusal *bytes is left as it was, so callers must look at the result first.
int32_t SoundManager::GetStreamTotalBytes(SoundStreamRecord* stream, int32_t* bytes) {
  if (!CheckArguments(*this, stream, bytes)) return 0;
  *bytes = stream->totalBytes;
  return 1;
}

int32_t SoundManager::GetStreamPosition(SoundStreamRecord* stream, int32_t* bytes) {
  if (!CheckArguments(*this, stream, bytes)) return 0;
  *bytes = stream->deliveredBytes;
  return 1;
}

// The callbacks receive user as their argument, so they are replaced together with it; the old
// close is not called here.
int32_t SoundManager::SetStreamReader(SoundStreamRecord* stream, const StreamReaderDesc* reader) {
  if (!CheckArguments(*this, stream, reader)) return 0;
  stream->dataStart = reader->dataStart;
  stream->totalBytes = reader->totalBytes;
  stream->deliveredBytes = reader->deliveredBytes;
  stream->info = reader->info;
  stream->read = reader->read;
  stream->seek = reader->seek;
  stream->close = reader->close;
  stream->onEnd = reader->onEnd;
  stream->onLoop = reader->onLoop;
  stream->onRefill = reader->onRefill;
  stream->user = reader->user;
  return 1;
}

// A stream that plays as a plain sound reports that sound's first buffer.
int32_t SoundManager::GetStreamInfo(SoundStreamRecord* stream, SoundBufferInfo* info) {
  if (!CheckArguments(*this, stream, info)) return 0;
  SoundInstanceRecord* buffer = stream->instance;
  // Runs only when the stream has no instance of its own, and stops at the first slot that yields
  // one. With no sound or no such slot, buffer reaches GetBufferInfo as null.
  for (int32_t i = 0; !buffer && stream->sound && i < stream->sound->slotCount; ++i)
    buffer = GetInstance(stream->sound->slots[i]);
  return GetBufferInfo(buffer, info);
}

int32_t SoundManager::OpenStreamWithCallbacks(const StreamCallbacks* callbacks, const char* path, uint32_t flags,
                                              SoundStreamRecord** out, SoundInfoCallback info, SoundReadCallback read,
                                              SoundSeekCallback seek, SoundCloseCallback close, void* user) {
  return OpenStreamWith(path, nullptr, callbacks, flags, out, info, read, seek, close, user);
}

int32_t SoundManager::OpenStream3DWithCallbacks(const StreamCallbacks* callbacks, const char* path,
                                                const Sound3DParams* params, uint32_t flags, SoundStreamRecord** out,
                                                SoundInfoCallback info, SoundReadCallback read, SoundSeekCallback seek,
                                                SoundCloseCallback close, void* user) {
  // Bad parameters are refused before the shared opener runs, so *out is not touched in that case.
  if (!Check3DStreamParams(params)) return 0;
  return OpenStreamWith(path, params, callbacks, flags, out, info, read, seek, close, user);
}

int32_t SoundManager::OpenStreamFileWithCallbacks(const StreamCallbacks* callbacks, const char* path, uint32_t flags,
                                                  SoundStreamRecord** out) {
  // No reader is passed: OpenStreamFileWith supplies the WaveFile callbacks and their state.
  return OpenStreamFileWith(path, nullptr, callbacks, flags, out);
}

int32_t SoundManager::OpenStream3DFileWithCallbacks(const StreamCallbacks* callbacks, const char* path,
                                                    const Sound3DParams* params, uint32_t flags,
                                                    SoundStreamRecord** out) {
  if (!Check3DStreamParams(params)) return 0;
  return OpenStreamFileWith(path, params, callbacks, flags, out);
}
