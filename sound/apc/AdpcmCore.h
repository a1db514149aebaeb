#pragma once
#include <cstdint>

#include "core/ByteReader.h"
#include "sound/apc/Adpcm.h"

// What the encoder and the decoders share: the library flag, the step law and the header.
namespace adpcm {

bool IsInitialised();

// The signed change that a code makes to the predictor at the channel's step.
int32_t Delta(int32_t code, int32_t step);
// Moves the step index by the code's magnitude, within the step table.
void AdjustStep(AdpcmChannel& channel, int32_t code);

// 0, kAdpcmNotApc or kAdpcmBadVersion for the header's magic and version.
int32_t CheckHeader(const uint8_t* header);
void WriteU32(uint8_t* p, uint32_t value);

}  // namespace adpcm
