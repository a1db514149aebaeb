#pragma once
#include <cstddef>
#include <cstdint>

// The APC sound format: a 32-byte header ("ORVO_APC", "1.20", frames, rate, the two initial
// predictors, stereo flag) followed by one 4-bit IMA ADPCM code per 16-bit sample and channel.
// Every function returns 0 on success or one of the codes below, and changes nothing when it
// fails. Every function but Adpcm_Init returns kAdpcmNotInitialised until Adpcm_Init(180) ran.

constexpr int32_t kAdpcmLibraryVersion = 180;
constexpr int32_t kApcHeaderSize = 32;

enum AdpcmError : int32_t {
  kAdpcmOk = 0,
  kAdpcmWrongVersion = 1,
  kAdpcmNotInitialised = 2,
  kAdpcmPcmSizeOdd = 3,
  kAdpcmPcmSizeZero = 4,
  kAdpcmPcmSizeNull = 5,
  kAdpcmPcmBufNull = 6,
  kAdpcmFrequencyNull = 7,
  kAdpcmSizeZero = 8,
  kAdpcmSizeNull = 9,
  kAdpcmBufNull = 10,
  kAdpcmStereoNull = 11,
  kAdpcmStreamNull = 12,
  kAdpcmNotApc = 13,
  kAdpcmBadVersion = 14,
  kAdpcmUnknownCode = 15,
  kAdpcmOutStrNull = 16,
};

// Coder state of one channel: the predicted sample and the step size through its index.
struct AdpcmChannel {
  int32_t predictor = 0;
  int32_t stepIndex = 0;
  int32_t step = 7;
};

// A decode in progress, owned by the caller: codes are read from `codes`, which the caller may
// point at a fresh block of the file before each Adpcm_DecodeStream.
struct AdpcmDecodeStreamState {
  int32_t stereo = 0;
  const uint8_t* codes = nullptr;
  int32_t phase = 0;  // 1 while the low nibble of lastByte is still to be decoded
  int32_t rate = 0;
  int32_t totalFrames = 0;
  int32_t remainingFrames = 0;
  AdpcmChannel channel[2];  // left (or only), right
  uint8_t lastByte = 0;
};

// An encode in progress, owned by the caller.
struct AdpcmEncodeStreamState {
  int32_t stereo = 0;
  uint8_t* out = nullptr;
  int32_t phase = 0;  // 1 while the high nibble of `assembling` waits for its low one
  int32_t rate = 0;
  int32_t framesToEncode = 0;
  AdpcmChannel channel[2];
  uint8_t assembling = 0;
};

int32_t Adpcm_Init(int32_t version);
// APC size for a PCM size in bytes: the header, the codes and one spare byte.
int32_t Adpcm_GetAdpcmSize(int32_t pcmSize, int32_t* apcSize, int32_t stereo);
// Encodes the whole PCM image into apc, which must be exactly Adpcm_GetAdpcmSize bytes.
int32_t Adpcm_Encode(const int16_t* pcm, int32_t pcmSize, uint8_t* apc, int32_t apcSize, int32_t rate, int32_t stereo);
// The two-call encoder: the header is written at once, the codes by Adpcm_EncodeStream.
int32_t Adpcm_InitEncodeStream(AdpcmEncodeStreamState* state, const int16_t* pcm, int32_t pcmSize, uint8_t* apc,
                               int32_t rate, int32_t stereo);
int32_t Adpcm_EncodeStream(AdpcmEncodeStreamState* state, const int16_t* pcm);
// Reads a header: the decoded size in bytes, the rate and the stereo flag.
int32_t Adpcm_GetPcmSize(const uint8_t* header, int32_t* pcmSize, int32_t* rate, int32_t* stereo);
// Decodes every frame of a whole APC image (header and codes) into pcm.
int32_t Adpcm_Decode(const uint8_t* apc, int16_t* pcm);
int32_t Adpcm_InitDecodeStream(const uint8_t* header, AdpcmDecodeStreamState* state);
// Decodes up to `wanted` frames at *pcm and moves *pcm past them; `notDelivered` (may be null)
// receives how many of the wanted frames the stream no longer had.
int32_t Adpcm_DecodeStream(int16_t** pcm, AdpcmDecodeStreamState* state, int32_t wanted, int32_t* notDelivered);
// "Adpcm Error : <text of code>" into out (outSize bytes, always terminated).
int32_t Adpcm_GetErrorText(int32_t code, char* out, size_t outSize);
