#include "gfx/Random.h"

namespace gfx {
namespace {
// A linear congruential sequence; the low bits of such a sequence are weak, so the high 32
// bits of the state are handed out.
uint64_t gRandomState = 1;
}  // namespace

void RandomSeed(uint32_t seed) { gRandomState = seed; }

uint32_t Random() {
  gRandomState = gRandomState * 6364136223846793005ull + 1442695040888963407ull;
  return static_cast<uint32_t>(gRandomState >> 32);
}

}  // namespace gfx
