#include "sound/lib/WaveFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "app/ByteReader.h"
#include "app/DebugLog.h"
#include "app/FileInterface.h"
#include "app/Memory.h"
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

bool ReadAt(void* file, uint32_t position, void* buffer, uint32_t bytes) {
  return gFileInterface->seek(file, static_cast<long>(position), SEEK_SET) == 0 &&
         gFileInterface->read(buffer, 1, bytes, file) == bytes;
}

// The first chunk named id in [from, end), chunks following each other at even offsets; one
// that runs past end ends the search.
bool FindChunk(void* file, uint32_t from, uint32_t end, const char* id, Chunk* out) {
  uint64_t position = from;
  while (position + 8 <= end) {
    uint8_t header[8];
    if (!ReadAt(file, static_cast<uint32_t>(position), header, 8)) return false;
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
const char* ReadFormat(void* file, const Chunk& chunk, audio::WaveFormat* format) {
  if (chunk.size < 16) return "its \"fmt \" chunk is too short";
  uint8_t bytes[kFormatBytes] = {};
  const uint32_t kept = chunk.size < kFormatBytes ? chunk.size : kFormatBytes;
  if (!ReadAt(file, chunk.start, bytes, kept)) return "its \"fmt \" chunk cannot be read";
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
  void* file = state->file;
  const uint32_t length = GetFileLength(file);
  Chunk riff;
  uint8_t form[4];
  // A RIFF chunk that claims more than the file holds is taken up to the file's end.
  if (!FindChunk(file, 0, UINT32_MAX, "RIFF", &riff) || riff.size < 4 || !ReadAt(file, riff.start, form, 4) ||
      std::memcmp(form, "WAVE", 4) != 0)
    return "it is no RIFF WAVE file";
  const uint32_t end = std::min<uint64_t>(uint64_t{riff.start} + riff.size, length);
  Chunk fmt, data;
  if (!FindChunk(file, riff.start + 4, end, "fmt ", &fmt)) return "it has no \"fmt \" chunk";
  if (const char* refused = ReadFormat(file, fmt, &state->format)) return refused;
  // The data is looked for only after the format, as the format must come first.
  if (!FindChunk(file, fmt.start + fmt.size + (fmt.size & 1), end, "data", &data)) return "it has no \"data\" chunk";
  if (data.size == 0) return "its \"data\" chunk is empty";
  if (gFileInterface->seek(file, static_cast<long>(data.start), SEEK_SET) != 0) return "it cannot be read";
  state->dataStart = data.start;
  state->dataSize = data.size;
  return nullptr;
}

}  // namespace

int32_t WaveFileOpen(const char* path, int32_t* bytes, int32_t* rate, int32_t* bits, int32_t* channels, void* user) {
  auto* state = static_cast<WaveFileState*>(user);
  state->file = gFileInterface->open(path, "rb");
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
  return gFileInterface->read(destination, 1, static_cast<size_t>(count), state->file) == static_cast<size_t>(count)
             ? 1
             : 0;
}

int32_t WaveFileSeek(int32_t offset, int32_t origin, void* user) {
  auto* state = static_cast<WaveFileState*>(user);
  const int whence = origin == 1 ? SEEK_SET : origin == 2 ? SEEK_CUR : origin == 4 ? SEEK_END : -1;
  if (!state->file || whence < 0 || gFileInterface->seek(state->file, offset, whence) != 0) return -1;
  return static_cast<int32_t>(gFileInterface->tell(state->file));
}

int32_t WaveFileClose(void* user) {
  auto* state = static_cast<WaveFileState*>(user);
  if (state->file) gFileInterface->close(state->file);
  state->file = nullptr;
  return 1;
}

int32_t SoundManager::LoadSoundFile(const char* path, SoundRecord* sound, uint32_t flags) {
  if (!CheckOpen()) return 0;
  // LoadSoundUser checks the path and the record.
  auto* state = static_cast<WaveFileState*>(MemAlloc(sizeof(WaveFileState)));
  if (!state) {
    SetLastError(-1120, 0);
    return 0;
  }
  new (state) WaveFileState{};
  if (!LoadSoundUser(path, sound, WaveFileOpen, WaveFileRead, WaveFileClose, state, flags)) {
    MemFree(state);
    return 0;
  }
  sound->flags |= kSoundOwnsUser;  // the sound frees the state with itself
  return 1;
}
