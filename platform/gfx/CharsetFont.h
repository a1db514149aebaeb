#pragma once

namespace gfx {

// The kit's built-in font, for the game's Windows-1252 bytes: printable ASCII from ' ' to '~', the
// code page's signs and letters from 0x80 (the euro sign) to 0x9F and the Latin-1 ones from 0xA0 (a
// no-break space) to 0xFF, each glyph 5 x 7 pixels drawn in a cell of kCharsetCellWidth x
// kCharsetCellHeight. DEL and the five bytes the code page leaves unassigned have no glyph.
constexpr int kCharsetFirst = 32;
constexpr int kCharsetLast = 255;
constexpr int kCharsetCellWidth = 8;
constexpr int kCharsetCellHeight = 8;

// Whether the glyph of a character has its pixel at (column 0-4, row 0-6 from the top) set.
bool CharsetGlyphPixel(int character, int column, int row);

}  // namespace gfx
