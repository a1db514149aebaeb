/*
 * Compresses 16-bit samples to 4-bit codes behind an APC header. Adpcm_InitEncodeStream checks the
 * arguments, writes the header and seeds the state; Adpcm_EncodeStream then runs each sample
 * through Quantise and packs the codes two to a byte with Emit. Adpcm_Encode does both after
 * checking the output size. Quantise tracks the value the decoder will rebuild, not the true
 * sample, so rounding errors do not pile up.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "sound/apc/AdpcmCore.h"

namespace {

// The code to try instead when the reconstructed sample would leave the 16-bit range: each step
// moves toward the codes of the opposite sign, so the search ends.
constexpr uint8_t kAbove[16] = {9, 0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15, 15};
constexpr uint8_t kBelow[16] = {1, 2, 3, 4, 5, 6, 7, 7, 1, 0, 9, 10, 11, 12, 13, 14};

int32_t Quantise(AdpcmChannel& c, int32_t sample) {
  // From predictor 0 and step 7, sample 10 passes the test for 7, leaving 3, then the test for 3,
  // leaving 0: code 6. Delta gives 7 + 3 = 10, and the index moves from 0 to 6.
  const int32_t difference = std::clamp(sample - c.predictor, -32768, 32767);
  int32_t code = difference < 0 ? 8 : 0;
  int32_t magnitude = difference < 0 ? -difference : difference;
  int32_t s = c.step;
  if (magnitude >= s) {
    code |= 4;
    magnitude -= s;
  }
  s >>= 1;
  if (magnitude >= s) {
    code |= 2;
    magnitude -= s;
  }
  s >>= 1;
  if (magnitude >= s) code |= 1;
  int32_t candidate = c.predictor + adpcm::Delta(code, c.step);
  // Delta's extra step / 8 can overshoot. Predictor 32763, step 16 and sample 32767 give code 1
  // and 32769; kAbove turns that into code 0 and 32765. The decoder does not clamp, so the range
  // has to be kept here.
  while (candidate > 32767 || candidate < -32768) {
    code = candidate > 32767 ? kAbove[code] : kBelow[code];
    candidate = c.predictor + adpcm::Delta(code, c.step);
  }
  c.predictor = candidate;
  // The step follows the code finally chosen, since that is the one the decoder sees.
  adpcm::AdjustStep(c, code);
  return code;
}

void Emit(AdpcmEncodeStreamState* s, int32_t code) {
  if (s->phase == 0) {
    s->assembling = static_cast<uint8_t>(code << 4);
    s->phase = 1;
  } else {
    *s->out++ = static_cast<uint8_t>(s->assembling | code);
    s->phase = 0;
  }
}

int32_t CheckPcmSize(int32_t pcmSize, int32_t stereo) {
  if (pcmSize == 0) return kAdpcmPcmSizeZero;
  // A stereo size must hold whole frames of 4 bytes, so 6 bytes pass as mono but not as stereo.
  if ((pcmSize & 1) || (stereo && (pcmSize & 3))) return kAdpcmPcmSizeOdd;
  return kAdpcmOk;
}

}  // namespace

// The spare byte makes room for an odd mono count: 6 bytes are 3 codes, which fill 2 bytes, and 6
// / 4 + 33 = 34 is just the header plus those 2.
int32_t Adpcm_GetAdpcmSize(int32_t pcmSize, int32_t* apcSize, int32_t stereo) {
  if (!adpcm::IsInitialised()) return kAdpcmNotInitialised;
  if (const int32_t error = CheckPcmSize(pcmSize, stereo)) return error;
  if (!apcSize) return kAdpcmSizeNull;
  *apcSize = pcmSize / 4 + 33;
  return kAdpcmOk;
}

int32_t Adpcm_InitEncodeStream(AdpcmEncodeStreamState* state, const int16_t* pcm, int32_t pcmSize, uint8_t* apc,
                               int32_t rate, int32_t stereo) {
  if (!adpcm::IsInitialised()) return kAdpcmNotInitialised;
  if (!state) return kAdpcmStreamNull;
  if (!pcm) return kAdpcmPcmBufNull;
  if (pcmSize == 0) return kAdpcmPcmSizeZero;
  if (!apc) return kAdpcmBufNull;
  stereo = stereo ? 1 : 0;
  if (const int32_t error = CheckPcmSize(pcmSize, stereo)) return error;
  // A negative even size passes CheckPcmSize, so it is stopped here, before anything is written.
  if (pcmSize < 0) return kAdpcmPcmSizeOdd;
  *state = AdpcmEncodeStreamState{};
  state->stereo = stereo;
  state->rate = rate;
  state->framesToEncode = pcmSize / (stereo ? 4 : 2);
  // Starting from the first sample makes its difference 0, so it is coded without loss. The same
  // values go into the header for the decoder.
  state->channel[0].predictor = pcm[0];
  if (stereo) state->channel[1].predictor = pcm[1];
  std::memcpy(apc, "ORVO_APC", 8);
  char version[8];
  std::snprintf(version, sizeof version, "%1d.%02d", 1, 20);
  // Only the four characters "1.20" are copied, without the terminator, as CheckHeader compares
  // them.
  std::memcpy(apc + 8, version, 4);
  adpcm::WriteU32(apc + 12, static_cast<uint32_t>(state->framesToEncode));
  adpcm::WriteU32(apc + 16, static_cast<uint32_t>(rate));
  adpcm::WriteU32(apc + 20, static_cast<uint32_t>(state->channel[0].predictor));
  adpcm::WriteU32(apc + 24, static_cast<uint32_t>(state->channel[1].predictor));
  adpcm::WriteU32(apc + 28, static_cast<uint32_t>(stereo));
  state->out = apc + kApcHeaderSize;
  return kAdpcmOk;
}

int32_t Adpcm_EncodeStream(AdpcmEncodeStreamState* state, const int16_t* pcm) {
  if (!adpcm::IsInitialised()) return kAdpcmNotInitialised;
  if (!state) return kAdpcmStreamNull;
  if (!pcm) return kAdpcmPcmBufNull;
  // One call consumes all remaining frames, so pcm must hold the whole sound, including the first
  // sample that seeded the predictor.
  for (; state->framesToEncode > 0; --state->framesToEncode) {
    Emit(state, Quantise(state->channel[0], *pcm++));
    if (state->stereo) Emit(state, Quantise(state->channel[1], *pcm++));
  }
  // An odd mono count leaves a high nibble waiting: its byte goes out with a low nibble of 0.
  if (state->phase) {
    *state->out++ = state->assembling;
    state->phase = 0;
  }
  return kAdpcmOk;
}

int32_t Adpcm_Encode(const int16_t* pcm, int32_t pcmSize, uint8_t* apc, int32_t apcSize, int32_t rate,
                     int32_t stereo) {
  if (!adpcm::IsInitialised()) return kAdpcmNotInitialised;
  if (!pcm) return kAdpcmPcmBufNull;
  if (pcmSize == 0) return kAdpcmPcmSizeZero;
  if (!apc) return kAdpcmBufNull;
  // This repeats the formula of Adpcm_GetAdpcmSize; the two must change together.
  if (apcSize == 0 || apcSize != pcmSize / 4 + 33) return kAdpcmSizeZero;
  AdpcmEncodeStreamState state;
  if (const int32_t error = Adpcm_InitEncodeStream(&state, pcm, pcmSize, apc, rate, stereo)) return error;
  return Adpcm_EncodeStream(&state, pcm);
}
