#pragma once

namespace gfx {

// The debug character set's built-in font: printable ASCII from ' ' to '~', each glyph 5 x 7
// pixels drawn in a cell of kCharsetCellWidth x kCharsetCellHeight.
constexpr int kCharsetFirst = 32;
constexpr int kCharsetLast = 126;
constexpr int kCharsetCellWidth = 8;
constexpr int kCharsetCellHeight = 8;

// Whether the glyph of a character has its pixel at (column 0-4, row 0-6 from the top) set.
bool CharsetGlyphPixel(int character, int column, int row);

}  // namespace gfx
