#pragma once
#include <cstdint>

#include "sound/apc/Adpcm.h"

// The game's reader callbacks for the sound library: APC files read through the file functions
// (archive members or loose files), decoded to 16-bit PCM block by block.
struct ReadWavState {
  void* file = nullptr;
  AdpcmDecodeStreamState decoder;
  uint8_t header[kApcHeaderSize] = {};
  uint8_t restartDecoding = 0;  // 1: the next read starts again from the header's predictors
  int32_t channels = 0;
  int32_t bits = 0;
  int32_t bytesPerFrame = 0;
  int32_t bufferSize = 0;
  uint8_t* buffer = nullptr;  // the APC codes of one read
};

int32_t ReadWavInfo(const char* path, int32_t* pcmBytes, int32_t* rate, int32_t* bits, int32_t* channels, void* user);
// Decodes exactly `bytes` PCM bytes; 0 when the file ends first or cannot be decoded.
int32_t ReadWavDatas(void* destination, int32_t bytes, void* user);
// Origin 1 from the start, 2 from the current position, 4 from the end (file offsets): the new
// position, or -1.
int32_t ReadWavSeek(int32_t offset, int32_t origin, void* user);
int32_t ReadWavClose(void* user);
