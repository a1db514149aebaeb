#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "gfx/Random.h"

namespace {

std::vector<uint32_t> Draw(uint32_t seed, int count) {
  gfx::RandomSeed(seed);
  std::vector<uint32_t> values;
  for (int i = 0; i < count; ++i) values.push_back(gfx::Random());
  return values;
}

TEST(Random, ASeedFixesTheSequenceOfValuesOf32Bits) {
  const auto first = Draw(1234, 64);
  EXPECT_EQ(Draw(1234, 64), first);
  EXPECT_NE(Draw(1235, 64), first);
  int high = 0;
  for (uint32_t v : first) high += v >= 1u << 31;
  EXPECT_GT(high, 16) << "the top bit is drawn as often as not";
  EXPECT_LT(high, 48);
  // Taken modulo small numbers (a random module out of three) every residue comes up.
  std::set<uint32_t> residues;
  for (uint32_t v : Draw(99, 30)) residues.insert(v % 3);
  EXPECT_EQ(residues.size(), 3u);
}

}  // namespace
