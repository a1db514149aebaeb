/*
 * Pins the values of NameHash64, which rotates a 64-bit value left by 7 and XORs in the next byte,
 * the terminator included.
 */
#include "core/NameHash.h"

#include <gtest/gtest.h>

namespace {

TEST(NameHash64, KnownValues) {
  EXPECT_EQ(NameHash64(""), 0u);
  // 'A' is 0x41; the terminator's step shifts it by 7 to 0x2080.
  EXPECT_EQ(NameHash64("A"), 0x2080u);
  EXPECT_EQ(NameHash64("abc"), 0xC38B180u);
  EXPECT_NE(NameHash64("abc"), NameHash64("ABC"));
}

TEST(NameHash64, ContinuesFromAStartValue) {
  // A composite key hashes the second name after the first, terminator included.
  const uint64_t player = NameHash64("Player");
  const uint64_t composite = NameHash64(player, "P1");
  EXPECT_NE(composite, NameHash64("P1"));
  uint64_t manual = player;
  for (const char* p = "P1";; ++p) {
    // The unsigned cast keeps bytes from 0x80 up from spreading sign bits.
    manual = (manual << 7 | manual >> 57) ^ static_cast<unsigned char>(*p);
    if (!*p) break;
  }
  EXPECT_EQ(composite, manual);
}

TEST(NameHash64, LongNamesUseTheHighWord) {
  const uint64_t h = NameHash64("a rather long entity name");
  EXPECT_NE(HashHigh(h), 0u);
  EXPECT_EQ((uint64_t{HashHigh(h)} << 32) | HashLow(h), h);
}

}  // namespace
