/*
 * Seeds and draws from one sequence that all callers share.
 */
#include "gfx/Random.h"

namespace gfx {
namespace {
RandomSequence gSequence;
}  // namespace

void RandomSeed(uint32_t seed) { gSequence.Seed(seed); }

uint32_t Random() { return gSequence.Next(); }

}  // namespace gfx
