#pragma once
#include <cstdint>

namespace gfx {

// The kit's random-number generator: one sequence for the whole program, fixed by its seed.
void RandomSeed(uint32_t seed);
// The next number of the sequence, 32 bits (0 to 2^32 - 1); a user wanting 31 bits takes the
// top ones (>> 1).
uint32_t Random();

}  // namespace gfx
