/*
 * Feeds APC files to a sound library as 16-bit PCM, through callbacks that share one ReadWavState.
 * ReadWavInfo has to come first: it opens the file, keeps the header and leaves the file at the
 * first code byte. Each ReadWavDatas call then reads just the codes it needs and decodes them,
 * with the decoder's state carried from one call to the next. ReadWavSeek moves the file, and
 * ReadWavClose gives back the file and the buffer.
 */
#include "sound/ReadWav.h"

#include <cstdio>
#include <cstdlib>

#include "core/DebugLog.h"
#include "core/FileInterface.h"
#include "core/Memory.h"

namespace {

constexpr int32_t kStartBufferSize = 2048;
constexpr int32_t kLargestKeptBuffer = 0x4000;

void LogAdpcmError(const char* prefix, int32_t code) {
  char text[128];
  if (Adpcm_GetErrorText(code, text, sizeof text) != 0) std::snprintf(text, sizeof text, "code %d", code);
  DebugPrintf("%s%s", prefix, text);
}

void CloseFile(ReadWavState* state) {
  if (state->file) gFileInterface->close(state->file);
  state->file = nullptr;
}

// A buffer of exactly `size` bytes in place of the old one; on failure none at all.
bool Resize(ReadWavState* state, int32_t size) {
  // A failed realloc leaves the old block allocated, so it is freed here. Pointer and size are
  // cleared together, which makes the size test of the next read allocate again.
  void* grown = std::realloc(state->buffer, static_cast<size_t>(size));
  if (!grown) {
    std::free(state->buffer);
    state->buffer = nullptr;
    state->bufferSize = 0;
    return false;
  }
  state->buffer = static_cast<uint8_t*>(grown);
  state->bufferSize = size;
  return true;
}

}  // namespace

// The four results are written only on success. Every failure returns 0 with state->file null, so
// a later read or seek on this state is refused.
int32_t ReadWavInfo(const char* path, int32_t* pcmBytes, int32_t* rate, int32_t* bits, int32_t* channels,
                    void* user) {
  auto* state = static_cast<ReadWavState*>(user);
  state->file = nullptr;
  if (const int32_t error = Adpcm_Init(kAdpcmLibraryVersion)) {
    DebugPrintf("ReadWavInfo error in Adpcm_Init: code %d ,for %s", error, path);
    return 0;
  }
  state->file = gFileInterface->open(path, "rb");
  if (!state->file) {
    DebugPrintf("ReadWavInfo cannot open %s", path);
    return 0;
  }
  int32_t bytes = 0, frequency = 0, stereo = 0;
  if (gFileInterface->read(state->header, 1, kApcHeaderSize, state->file) != kApcHeaderSize ||
      Adpcm_GetPcmSize(state->header, &bytes, &frequency, &stereo) != 0) {
    DebugPrintf("ReadWavInfo error in Adpcm_GetPcmSize for %s", path);
    CloseFile(state);
    return 0;
  }
  state->restartDecoding = 1;
  state->channels = stereo ? 2 : 1;
  state->bits = 16;
  // Two bytes per sample, doubled by the shift for stereo: 2 << 0 is 2 for mono, 2 << 1 is 4 for
  // stereo.
  state->bytesPerFrame = (state->bits / 8) << stereo;
  if (!Resize(state, kStartBufferSize)) {
    DebugPrintf("ReadWavInfo error in malloc for %s", path);
    CloseFile(state);
    return 0;
  }
  *pcmBytes = bytes;
  *rate = frequency;
  *bits = state->bits;
  *channels = state->channels;
  return 1;
}

int32_t ReadWavDatas(void* destination, int32_t bytes, void* user) {
  auto* state = static_cast<ReadWavState*>(user);
  // A zero frame size means that ReadWavInfo never got as far as the format; the division below
  // needs it nonzero.
  if (!state->file || bytes < 0 || state->bytesPerFrame == 0) return 0;
  const int32_t frames = bytes / state->bytesPerFrame;
  // Four PCM bytes per APC byte; a mono request of an odd frame count needs the byte that holds
  // its last code in the high nibble.
  const int32_t apcBytes = (bytes + 3) / 4;
  if (state->restartDecoding) {
    if (const int32_t error = Adpcm_InitDecodeStream(state->header, &state->decoder))
      LogAdpcmError("ReadWavDatas::Adpcm_InitDecodeStream ", error);
    state->restartDecoding = 0;
  }
  if (state->bufferSize < apcBytes && !Resize(state, apcBytes)) return 0;
  const size_t read = gFileInterface->read(state->buffer, 1, static_cast<size_t>(apcBytes), state->file);
  // A file that ends before the codes this request decodes would be decoded from stale bytes.
  const int32_t delivered = frames < state->decoder.remainingFrames ? frames : state->decoder.remainingFrames;
  // The decoder's phase is taken off the 4-bit codes needed, and the sum below rounds up to whole
  // bytes. Five mono frames at phase 0 need 5 codes, so 3 bytes; at phase 1 they need 4 codes, so
  // 2 bytes.
  const int32_t codes = delivered * state->channels - state->decoder.phase;
  if (static_cast<int64_t>(read) < (codes + 1) / 2) {
    DebugPrintf("ReadWavDatas: the file ends %d bytes early", (codes + 1) / 2 - static_cast<int32_t>(read));
    return 0;
  }
  // Set again at each read, because Resize may have moved the buffer.
  state->decoder.codes = state->buffer;
  auto* pcm = static_cast<int16_t*>(destination);
  int32_t missing = 0;
  if (const int32_t error = Adpcm_DecodeStream(&pcm, &state->decoder, frames, &missing)) {
    LogAdpcmError("ReadWavDatas::Adpcm_DecodeStream ", error);
    return 0;
  }
  if (missing != 0) {
    DebugPrintf("ReadWavDatas::Adpcm_DecodeStream nbSamplesRemain != 0");
    return 0;
  }
  // A looping stream rewinds to the first code after this: it starts again with fresh state.
  if (state->decoder.remainingFrames == 0) state->restartDecoding = 1;
  // One large request does not keep its memory for the rest of the stream. If this fails, the size
  // is 0 and the next read allocates.
  if (state->bufferSize > kLargestKeptBuffer) Resize(state, kStartBufferSize);
  return 1;
}

int32_t ReadWavSeek(int32_t offset, int32_t origin, void* user) {
  auto* state = static_cast<ReadWavState*>(user);
  if (!state->file) {
    DebugPrintf("ReadWavSeek Error File is NULL!!!");
    return -1;
  }
  const int whence = origin == 1 ? SEEK_SET : origin == 2 ? SEEK_CUR : origin == 4 ? SEEK_END : -1;
  if (whence < 0) {
    DebugPrintf("ReadWavSeek Error");
    return -1;
  }
  // Offsets count file bytes, header included, so the first code lies at kApcHeaderSize. The
  // decoder's state is not touched: it starts afresh only when restartDecoding is set.
  gFileInterface->seek(state->file, offset, whence);
  return static_cast<int32_t>(gFileInterface->tell(state->file));
}

int32_t ReadWavClose(void* user) {
  auto* state = static_cast<ReadWavState*>(user);
  CloseFile(state);
  std::free(state->buffer);
  state->buffer = nullptr;
  state->bufferSize = 0;
  return 1;
}
