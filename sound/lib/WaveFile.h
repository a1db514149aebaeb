#pragma once
#include <cstdint>

#include "audio/AudioTypes.h"

class CBigFile;
struct SoundFileIO;

// The library's own reader callbacks: RIFF WAVE files of 8- or 16-bit PCM, mono or stereo,
// opened through the game's file functions (loose files or archive members), or through the
// I/O procedure their path names.
struct WaveFileState {
  void* file = nullptr;  // open file, or null
  const SoundFileIO* io = nullptr;  // how the open file is read
  uint32_t dataStart = 0;
  uint32_t dataSize = 0;
  audio::WaveFormat format;
  // The archive setting in force at the first open: a deferred sound reads the same archive on
  // every re-open, whatever the setting has become since.
  CBigFile* archive = nullptr;
  bool firstOpen = true;
};

// Info callback: 1 with the file at the first data byte; a refused file is closed again.
int32_t WaveFileOpen(const char* path, int32_t* bytes, int32_t* rate, int32_t* bits, int32_t* channels, void* user);
// 1 when exactly count bytes were read.
int32_t WaveFileRead(void* destination, int32_t count, void* user);
// Origin 1 from the start, 2 from the current position, 4 from the end: the new position, or -1.
int32_t WaveFileSeek(int32_t offset, int32_t origin, void* user);
// Closes the file (the state stays); 1.
int32_t WaveFileClose(void* user);
