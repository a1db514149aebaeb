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

// Every printable Windows-1252 character, the accented letters and the signs (the euro sign, the
// curly quotes, Œ, Š, Ž, Ÿ) as well as ASCII, shows, and shows as itself: a name typed with them
// is neither blank nor read as another.
TEST(CharsetFont, EveryPrintableWindows1252CharacterHasAGlyphOfItsOwn) {
  const std::string blank(35, '.');
  std::map<std::string, int> owners;
  for (int c = gfx::kCharsetFirst; c <= gfx::kCharsetLast; ++c) {
    const std::string glyph = GlyphOf(c);
    const bool unassigned = c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
    const bool printable = (c > ' ' && c < 0x7F) || (c >= 0x80 && c != 0xA0 && !unassigned);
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
