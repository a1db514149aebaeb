#pragma once

namespace gfx {

// The kit's built-in font, for Latin-1 bytes: printable ASCII from ' ' to '~' and the Latin-1
// letters and signs from 0xA0 (a no-break space) to 0xFF, each glyph 5 x 7 pixels drawn in a cell of
// kCharsetCellWidth x kCharsetCellHeight. The control bytes between (0x7F to 0x9F) have no glyph.
constexpr int kCharsetFirst = 32;
constexpr int kCharsetLast = 255;
constexpr int kCharsetCellWidth = 8;
constexpr int kCharsetCellHeight = 8;

// Whether the glyph of a character has its pixel at (column 0-4, row 0-6 from the top) set.
bool CharsetGlyphPixel(int character, int column, int row);

}  // namespace gfx
