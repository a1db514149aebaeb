#pragma once
#include <cstdint>

#include "core/TKeyedList.h"

namespace gfx {
class Atomic;
}

// The five values an effect keeps per atomic name for the atomics of its clump, in the order the
// extras record takes them: alpha (the blend kind), user value (the camera-facing switch) and
// red, green, blue (a scale).
struct TAtomicEffectSettings {
  int32_t alpha = 0;
  int32_t userValue = 0;
  float red = 1, green = 1, blue = 1;
};

// Copies the settings kept under the atomic's name (else those of "all_atomics") into its
// extras record, then gives it render mode 4 when the effect draws its own clump, else 16 when
// the record's alpha is not 0. Returns the atomic, for walks over a clump.
gfx::Atomic* RpAtomicExtInfosApplyEffectSettings(gfx::Atomic* atomic, const TKeyedList<TAtomicEffectSettings>& settings,
                                                 bool effectOwnsClump);
