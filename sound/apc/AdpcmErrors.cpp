/*
 * Turns a result code of the Adpcm functions into a readable message in the caller's buffer.
 */
#include <cstdio>

#include "sound/apc/AdpcmCore.h"

namespace {
// Indexed directly by the code, so the order must follow AdpcmError and a new code needs its entry
// at the same position.
constexpr const char* kTexts[] = {
    "The request completed successfully.",
    "Wrong Adpcm library version.",
    "You must call Adpcm_Init() first.",
    "PcmSize parameter must be even (Pcm samples are 16 bits).",
    "PcmSize parameter must not be 0.",
    "PcmSize parameter must not be NULL.",
    "AdpcmBuf parameter must not be NULL.",
    "Frequency parameter must not be NULL.",
    "AdpcmSize parameter must not be 0.",
    "AdpcmSize parameter must not be NULL.",
    "AdpcmBuf parameter must not be NULL.",
    "fStereo parameter must not be NULL.",
    "StreamDatas parameter must not be NULL.",
    "File is not a valid APC file.",
    "Invalid APC file version.",
    "Unknown ErrorCode parameter",
    "szOutStr parameter must not be NULL.",
};
}  // namespace

int32_t Adpcm_GetErrorText(int32_t code, char* out, size_t outSize) {
  if (!adpcm::IsInitialised()) return kAdpcmNotInitialised;
  // The highest code doubles as the table bound. An unknown code leaves the buffer untouched.
  if (code < 0 || code > kAdpcmOutStrNull) return kAdpcmUnknownCode;
  if (!out || outSize == 0) return kAdpcmOutStrNull;
  // A text too long for the buffer is cut short but still terminated.
  std::snprintf(out, outSize, "Adpcm Error : %s", kTexts[code]);
  return kAdpcmOk;
}
