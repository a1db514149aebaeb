#pragma once
// Reads text drawn with the graphics kit's built-in glyphs back from a picture.
#include <functional>
#include <string>

#include "gfx/CharsetFont.h"

namespace testsupport {

// The characters of `cells` glyph cells from (left, top) on, `advance` pixels apart, each glyph
// pixel `scale` pixels square: every glyph pixel is looked at in its middle, lit(x, y) telling
// whether the picture is lit there, and the cell is matched against each glyph of the font (a blank
// cell reads ' '). '?' stands for a cell that matches no glyph.
inline std::string ReadGlyphs(const std::function<bool(int x, int y)>& lit, float left, float top, float scale,
                              float advance, int cells) {
  std::string text;
  for (int cell = 0; cell < cells; ++cell) {
    bool seen[7][5];
    for (int row = 0; row < 7; ++row)
      for (int column = 0; column < 5; ++column)
        seen[row][column] = lit(static_cast<int>(left + advance * static_cast<float>(cell) + scale * (column + 0.5f)),
                                static_cast<int>(top + scale * (row + 0.5f)));
    char found = '?';
    for (int c = gfx::kCharsetFirst; c <= gfx::kCharsetLast && found == '?'; ++c) {
      bool same = true;
      for (int row = 0; row < 7 && same; ++row)
        for (int column = 0; column < 5 && same; ++column)
          same = seen[row][column] == gfx::CharsetGlyphPixel(c, column, row);
      if (same) found = static_cast<char>(c);
    }
    text += found;
  }
  return text;
}

}  // namespace testsupport
