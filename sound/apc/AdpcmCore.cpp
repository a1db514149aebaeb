/*
 * Holds the arithmetic and header rules that the encoder and decoders share: Delta turns a code
 * into a predictor change, then AdjustStep moves the channel to its next step. Both sides call the
 * same two functions in that order, which keeps their predictors equal. Adpcm_Init sets the flag
 * that the other public calls test first.
 */
#include "sound/apc/AdpcmCore.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace adpcm {
namespace {

// The IMA ADPCM step sizes and index changes by code magnitude.
constexpr int32_t kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr int32_t kIndexTable[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

std::atomic<bool> gInitialised{false};

}  // namespace

bool IsInitialised() { return gInitialised.load(); }

// Each shift truncates on its own, so one multiplication would not give the same sums: step 7 with
// code 7 gives 0 + 7 + 3 + 1 = 11, and code 15 gives -11.
int32_t Delta(int32_t code, int32_t step) {
  int32_t delta = step >> 3;
  if (code & 4) delta += step;
  if (code & 2) delta += step >> 1;
  if (code & 1) delta += step >> 2;
  return (code & 8) ? -delta : delta;
}

void AdjustStep(AdpcmChannel& channel, int32_t code) {
  // The mask drops the sign bit. Index 85 with code 7 would reach 93 and is held at 88, the
  // table's last entry.
  channel.stepIndex = std::clamp(channel.stepIndex + kIndexTable[code & 7], 0, 88);
  channel.step = kStepTable[channel.stepIndex];
}

int32_t CheckHeader(const uint8_t* header) {
  if (std::memcmp(header, "ORVO_APC", 8) != 0) return kAdpcmNotApc;
  if (std::memcmp(header + 8, "1.20", 4) != 0) return kAdpcmBadVersion;
  return kAdpcmOk;
}

void WriteU32(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace adpcm

int32_t Adpcm_Init(int32_t version) {
  if (version != kAdpcmLibraryVersion) return kAdpcmWrongVersion;
  adpcm::gInitialised = true;
  return kAdpcmOk;
}
