#pragma once
#include <cstdint>

namespace gfx {

// A linear congruential sequence; the low bits of such a sequence are weak, so the high 32 bits
// of the state are handed out.
class RandomSequence {
 public:
  explicit RandomSequence(uint32_t seed = 1) : state_(seed) {}
  void Seed(uint32_t seed) { state_ = seed; }
  uint32_t Next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state_ >> 32);
  }

 private:
  uint64_t state_;
};

// The kit's random-number generator: one sequence for the whole program, fixed by its seed.
void RandomSeed(uint32_t seed);
// The next number of the sequence, 32 bits (0 to 2^32 - 1); a user wanting 31 bits takes the
// top ones (>> 1).
uint32_t Random();

}  // namespace gfx
