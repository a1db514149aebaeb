#include "gfx/CharsetFont.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// A glyph's 35 pixels, '#' where set.
std::string GlyphOf(int character) {
  std::string pixels;
  for (int row = 0; row < 7; ++row)
    for (int column = 0; column < 5; ++column) pixels += gfx::CharsetGlyphPixel(character, column, row) ? '#' : '.';
  return pixels;
}

// Every printable Latin-1 character, the accented letters and the signs as well as ASCII, shows,
// and shows as itself: a name typed with them is neither blank nor read as another.
TEST(CharsetFont, EveryPrintableLatin1CharacterHasAGlyphOfItsOwn) {
  const std::string blank(35, '.');
  std::map<std::string, int> owners;
  for (int c = gfx::kCharsetFirst; c <= gfx::kCharsetLast; ++c) {
    const std::string glyph = GlyphOf(c);
    const bool printable = (c > ' ' && c < 0x7F) || c > 0xA0;
    EXPECT_EQ(glyph != blank, printable) << "character 0x" << std::hex << c;
    if (!printable) continue;
    const auto [owner, added] = owners.emplace(glyph, c);
    EXPECT_TRUE(added) << "0x" << std::hex << c << " looks like 0x" << owner->second;
  }
  EXPECT_FALSE(gfx::CharsetGlyphPixel(0xE9, 5, 0)) << "outside the 5 x 7 pixels";
  EXPECT_FALSE(gfx::CharsetGlyphPixel(0xE9, 0, 7));
  EXPECT_FALSE(gfx::CharsetGlyphPixel(256, 0, 0));
}

}  // namespace
