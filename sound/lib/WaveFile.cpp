#include "sound/lib/WaveFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/ByteReader.h"
#include "core/DebugLog.h"
#include "core/Memory.h"
#include "sound/lib/SoundFileIO.h"
#include "sound/lib/SoundManager.h"

namespace {

constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagExtensible = 0xFFFE;
constexpr uint32_t kFormatBytes = 40;  // the longest "fmt " content we look at

struct Chunk {
  char id[4];
  uint32_t start = 0;  // first content byte
  uint32_t size = 0;
};

bool ReadAt(const WaveFileState* state, uint32_t position, void* buffer, uint32_t bytes) {
  return state->io->seek(state->file, static_cast<long>(position), SEEK_SET) == 0 &&
         state->io->read(buffer, bytes, state->file) == bytes;
}

// The first chunk named id in [from, end), chunks following each other at even offsets; one
// that runs past end ends the search.
bool FindChunk(const WaveFileState* state, uint32_t from, uint32_t end, const char* id, Chunk* out) {
  uint64_t position = from;
  while (position + 8 <= end) {
    uint8_t header[8];
    if (!ReadAt(state, static_cast<uint32_t>(position), header, 8)) return false;
    const uint32_t size = ReadU32(header + 4);
    if (position + 8 + size > end) return false;
    if (std::memcmp(header, id, 4) == 0) {
      std::memcpy(out->id, header, 4);
      out->start = static_cast<uint32_t>(position + 8);
      out->size = size;
      return true;
    }
    position += 8 + uint64_t{size} + (size & 1);
  }
  return false;
}

// Reads "fmt " into the state; only PCM (plain, or extensible with the PCM sub-format) of 8 or
// 16 bits in one or two channels is taken: any other format would play as noise.
const char* ReadFormat(const WaveFileState* state, const Chunk& chunk, audio::WaveFormat* format) {
  if (chunk.size < 16) return "its \"fmt \" chunk is too short";
  uint8_t bytes[kFormatBytes] = {};
  const uint32_t kept = chunk.size < kFormatBytes ? chunk.size : kFormatBytes;
  if (!ReadAt(state, chunk.start, bytes, kept)) return "its \"fmt \" chunk cannot be read";
  format->formatTag = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
  format->channels = static_cast<uint16_t>(bytes[2] | bytes[3] << 8);
  format->samplesPerSec = ReadU32(bytes + 4);
  format->avgBytesPerSec = ReadU32(bytes + 8);
  format->blockAlign = static_cast<uint16_t>(bytes[12] | bytes[13] << 8);
  format->bitsPerSample = static_cast<uint16_t>(bytes[14] | bytes[15] << 8);
  const bool extensiblePcm = format->formatTag == kTagExtensible && kept >= 26 && bytes[24] == 1 && bytes[25] == 0;
  if (format->formatTag != kTagPcm && !extensiblePcm) return "it is not PCM";
  if (format->channels < 1 || format->channels > 2) return "it has neither one nor two channels";
  if (format->bitsPerSample != 8 && format->bitsPerSample != 16) return "its samples are neither 8 nor 16 bits";
  if (format->samplesPerSec == 0) return "its rate is 0";
  format->formatTag = kTagPcm;
  return nullptr;
}

// Checks the file and leaves it at the first data byte; the reason it is refused otherwise.
const char* OpenWave(WaveFileState* state) {
  const uint32_t length = state->io->length(state->file);
  Chunk riff;
  uint8_t form[4];
  // A RIFF chunk that claims more than the file holds is taken up to the file's end.
  if (!FindChunk(state, 0, UINT32_MAX, "RIFF", &riff) || riff.size < 4 || !ReadAt(state, riff.start, form, 4) ||
      std::memcmp(form, "WAVE", 4) != 0)
    return "it is no RIFF WAVE file";
  const uint32_t end = std::min<uint64_t>(uint64_t{riff.start} + riff.size, length);
  Chunk fmt, data;
  if (!FindChunk(state, riff.start + 4, end, "fmt ", &fmt)) return "it has no \"fmt \" chunk";
  if (const char* refused = ReadFormat(state, fmt, &state->format)) return refused;
  // The data is looked for only after the format, as the format must come first.
  if (!FindChunk(state, fmt.start + fmt.size + (fmt.size & 1), end, "data", &data))
    return "it has no \"data\" chunk";
  if (data.size == 0) return "its \"data\" chunk is empty";
  if (state->io->seek(state->file, static_cast<long>(data.start), SEEK_SET) != 0) return "it cannot be read";
  state->dataStart = data.start;
  state->dataSize = data.size;
  return nullptr;
}

}  // namespace

int32_t WaveFileOpen(const char* path, int32_t* bytes, int32_t* rate, int32_t* bits, int32_t* channels, void* user) {
  auto* state = static_cast<WaveFileState*>(user);
  if (state->firstOpen) {
    state->archive = CurrentSoundArchive();
    state->firstOpen = false;
  }
  state->io = SoundFileIOFor(path);
  state->file = state->io ? state->io->open(path, state->archive) : nullptr;
  if (!state->file) {
    DebugPrintf("SOUND ERROR in WaveFileOpen(): Cannot open '%s' !", path);
    return 0;
  }
  if (const char* refused = OpenWave(state)) {
    DebugPrintf("SOUND ERROR in WaveFileOpen(): '%s' is refused: %s !", path, refused);
    WaveFileClose(state);
    return 0;
  }
  *bytes = static_cast<int32_t>(state->dataSize);
  *rate = static_cast<int32_t>(state->format.samplesPerSec);
  *bits = state->format.bitsPerSample;
  *channels = state->format.channels;
  return 1;
}

int32_t WaveFileRead(void* destination, int32_t count, void* user) {
  auto* state = static_cast<WaveFileState*>(user);
  if (!state->file || count < 0) return 0;
  return state->io->read(destination, static_cast<size_t>(count), state->file) == static_cast<size_t>(count) ? 1 : 0;
}

int32_t WaveFileSeek(int32_t offset, int32_t origin, void* user) {
  auto* state = static_cast<WaveFileState*>(user);
  if (!state->file) return -1;
  // The end is reached from the start, as every procedure counts it alike.
  const int whence = origin == 1 || origin == 4 ? SEEK_SET : origin == 2 ? SEEK_CUR : -1;
  const long target = origin == 4 ? long{state->io->length(state->file)} + offset : offset;
  if (whence < 0 || state->io->seek(state->file, target, whence) != 0) return -1;
  return static_cast<int32_t>(state->io->tell(state->file));
}

int32_t WaveFileClose(void* user) {
  auto* state = static_cast<WaveFileState*>(user);
  if (state->file) state->io->close(state->file);
  state->file = nullptr;
  return 1;
}

namespace {

// A reader state in the library's memory, so that whoever owns it frees it with MemFree.
WaveFileState* NewWaveFileState() {
  auto* state = static_cast<WaveFileState*>(MemAlloc(sizeof(WaveFileState)));
  return state ? new (state) WaveFileState{} : nullptr;
}

}  // namespace

int32_t SoundManager::LoadSoundFile(const char* path, SoundRecord* sound, uint32_t flags) {
  SetLastError(0, 0);
  if (!CheckOpen()) return 0;
  if (!path) {
    SetLastError(-1360, 1);
    return 0;
  }
  if (!sound) {
    SetLastError(-1360, 2);
    return 0;
  }
  char rewritten[kSoundPathMax];
  if (!MakeArchivePath(path, rewritten)) return 0;
  WaveFileState* state = NewWaveFileState();
  if (!state) {
    SetLastError(-1120, 0);
    return 0;
  }
  if (!LoadSoundUser(rewritten, sound, WaveFileOpen, WaveFileRead, WaveFileClose, state, flags)) {
    MemFree(state);
    return 0;
  }
  sound->flags |= kSoundOwnsUser;  // the sound frees the state with itself
  return 1;
}

int32_t SoundManager::OpenStreamFileWith(const char* path, const Sound3DParams* params,
                                         const StreamCallbacks* callbacks, uint32_t flags, SoundStreamRecord** out) {
  SetLastError(0, 0);
  if (!CheckOpen()) return 0;
  if (!path) {
    SetLastError(-1360, 1);
    return 0;
  }
  if (out) *out = nullptr;
  char rewritten[kSoundPathMax];
  if (!MakeArchivePath(path, rewritten)) return 0;
  WaveFileState* state = NewWaveFileState();
  if (!state) {
    SetLastError(-1120, 0);
    return 0;
  }
  // The stream frees the state when it closes.
  if (!OpenStreamWith(rewritten, params, callbacks, flags | kSoundOwnsUser, out, WaveFileOpen, WaveFileRead,
                      WaveFileSeek, WaveFileClose, state)) {
    MemFree(state);
    return 0;
  }
  return 1;
}

int32_t SoundManager::OpenStreamFile(const char* path, uint32_t flags, SoundStreamRecord** out) {
  return OpenStreamFileWith(path, nullptr, nullptr, flags, out);
}

int32_t SoundManager::OpenStream3DFile(const char* path, const Sound3DParams* params, uint32_t flags,
                                       SoundStreamRecord** out) {
  if (!Check3DStreamParams(params)) return 0;
  return OpenStreamFileWith(path, params, nullptr, flags, out);
}
