/*
 * Turns an APC image back into 16-bit samples, either whole or in blocks. Adpcm_InitDecodeStream
 * loads the caller's state from the header, and Adpcm_DecodeStream then takes one code per channel
 * and frame, adds its change to the predictor and adapts the step. Adpcm_Decode is those two calls
 * on a local state. The state carries predictors, steps and a half-used byte from call to call, so
 * blocks must be decoded in file order.
 */
#include <algorithm>
#include <climits>

#include "sound/apc/AdpcmCore.h"

namespace {

// The next code: a new byte gives its high nibble first and keeps its low one for the next call.
int32_t NextCode(AdpcmDecodeStreamState* s) {
  if (s->phase == 0) {
    s->lastByte = *s->codes++;
    s->phase = 1;
    return s->lastByte >> 4;
  }
  s->phase = 0;
  return s->lastByte & 0x0F;
}

// The predictor is not clamped: a file from the encoder never leaves the 16-bit range, and any
// other keeps its low 16 bits.
int16_t DecodeOne(AdpcmChannel& c, int32_t code) {
  // The sum is made unsigned so that overflow wraps instead of being undefined. Delta must use the
  // step from before AdjustStep, as the encoder did.
  c.predictor = static_cast<int32_t>(static_cast<uint32_t>(c.predictor) + static_cast<uint32_t>(adpcm::Delta(code, c.step)));
  adpcm::AdjustStep(c, code);
  return static_cast<int16_t>(static_cast<uint16_t>(c.predictor));
}

}  // namespace

int32_t Adpcm_GetPcmSize(const uint8_t* header, int32_t* pcmSize, int32_t* rate, int32_t* stereo) {
  if (!adpcm::IsInitialised()) return kAdpcmNotInitialised;
  if (!header) return kAdpcmBufNull;
  if (!pcmSize) return kAdpcmPcmSizeNull;
  if (!rate) return kAdpcmFrequencyNull;
  if (!stereo) return kAdpcmStereoNull;
  if (const int32_t error = adpcm::CheckHeader(header)) return error;
  const int32_t isStereo = static_cast<int32_t>(ReadU32(header + 28) & 1);
  // The limit of 536870911 frames keeps even the stereo size, 4 bytes a frame, within int32_t; the
  // outputs are written only after this test.
  const uint32_t frames = ReadU32(header + 12);
  // A frame count whose PCM size does not fit the size field is no file of ours.
  if (frames > static_cast<uint32_t>(INT32_MAX / 4)) return kAdpcmNotApc;
  *stereo = isStereo;
  *pcmSize = static_cast<int32_t>(frames) * (isStereo ? 4 : 2);
  *rate = static_cast<int32_t>(ReadU32(header + 16));
  return kAdpcmOk;
}

int32_t Adpcm_InitDecodeStream(const uint8_t* header, AdpcmDecodeStreamState* state) {
  if (!adpcm::IsInitialised()) return kAdpcmNotInitialised;
  if (!header) return kAdpcmBufNull;
  if (!state) return kAdpcmStreamNull;
  if (const int32_t error = adpcm::CheckHeader(header)) return error;
  *state = AdpcmDecodeStreamState{};
  state->stereo = static_cast<int32_t>(ReadU32(header + 28) & 1);
  // This suits an image held in one piece; a caller that loaded the header alone must repoint
  // codes before decoding.
  state->codes = header + kApcHeaderSize;
  state->rate = static_cast<int32_t>(ReadU32(header + 16));
  state->totalFrames = state->remainingFrames =
      static_cast<int32_t>(std::min<uint32_t>(ReadU32(header + 12), INT32_MAX));
  state->channel[0].predictor = static_cast<int32_t>(ReadU32(header + 20));
  state->channel[1].predictor = static_cast<int32_t>(ReadU32(header + 24));
  return kAdpcmOk;
}

int32_t Adpcm_DecodeStream(int16_t** pcm, AdpcmDecodeStreamState* state, int32_t wanted, int32_t* notDelivered) {
  if (!adpcm::IsInitialised()) return kAdpcmNotInitialised;
  if (!pcm || !*pcm) return kAdpcmPcmSizeZero;
  if (!state) return kAdpcmBufNull;
  // With 100 frames left and 150 wanted, 100 are decoded and notDelivered becomes 50.
  const int32_t delivered = std::clamp(wanted, 0, state->remainingFrames);
  state->remainingFrames -= delivered;
  if (notDelivered) *notDelivered = wanted - delivered;
  int16_t* out = *pcm;
  for (int32_t i = 0; i < delivered; ++i) {
    *out++ = DecodeOne(state->channel[0], NextCode(state));
    // Left takes its code before right, so a stereo frame uses one whole byte. A mono block of odd
    // length leaves a low nibble in lastByte for the next call.
    if (state->stereo) *out++ = DecodeOne(state->channel[1], NextCode(state));
  }
  *pcm = out;
  return kAdpcmOk;
}

int32_t Adpcm_Decode(const uint8_t* apc, int16_t* pcm) {
  if (!adpcm::IsInitialised()) return kAdpcmNotInitialised;
  if (!pcm) return kAdpcmPcmBufNull;
  // The stream call advances only this function's copy of pcm. The buffer must hold the size that
  // Adpcm_GetPcmSize reports.
  AdpcmDecodeStreamState state;
  if (const int32_t error = Adpcm_InitDecodeStream(apc, &state)) return error;
  return Adpcm_DecodeStream(&pcm, &state, state.totalFrames, nullptr);
}
