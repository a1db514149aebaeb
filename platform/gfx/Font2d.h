#pragma once
#include <functional>
#include <string_view>
#include <vector>

#include "gfx/Toolkit2d.h"
#include "gfx/Vector.h"

namespace gfx {

// A 2D font of the toolkit: a picture of glyph cells and its metrics. A font is read from the
// font folder as "<name>.met", a text file of "key value" lines ("#" starts a comment):
//   image   the glyph picture in the same folder, or "builtin" for the kit's own 5 x 7 glyphs of
//           the Windows-1252 bytes
//   cell    width and height of one glyph cell in the picture, pixels
//   first   the character of the picture's first cell
//   columns cells per row of the picture
// Every glyph advances by its cell width; characters without a cell show as blanks.
struct Font2d;

// The folder fonts are read from, ending with its separator ("TEXTES\FONTS\").
void Font2dSetPath(const char* path);
// Null when the metrics file or its picture is missing or bad (logged).
Font2d* Font2dRead(const char* name);
void Font2dDestroy(Font2d* font);

// Width in device units of the string drawn with cells `height` units high.
float Font2dStringWidth(const Font2d* font, const char* text, float height);
// Draws the string inside a camera update with its cells' bottom left at the anchor, coloured by
// the brush's corner colours over each glyph, and moves the anchor to the string's end.
bool Font2dShow(const Font2d* font, const char* text, float height, V2d* anchor, const Brush2d* brush);
// Called with each line of text as it is drawn (its bottom left and cell height in device units),
// for a test that reads what the screen says; an empty function stops it.
using Font2dDrawnTextWatch = std::function<void(std::string_view text, V2d at, float height)>;
void Font2dSetDrawnTextWatch(Font2dDrawnTextWatch watch);
// Flows the string in the box {x, y (bottom), width, height}: words wrap at blanks onto lines
// `height` apart from the box's top down; justification 0 left, 1 centre, 2 right.
bool Font2dFlowString(const Font2d* font, const char* text, float height, const float box[4], int justification,
                      const Brush2d* brush);

// Texts gathered to go out in one draw a font: what is shown in the same font, one string after
// the other, is drawn in the order shown at Flush, or when a string in another font comes. The
// calls are Font2dShow's and Font2dFlowString's, inside a camera update.
class Font2dBatch {
 public:
  bool Show(const Font2d* font, const char* text, float height, V2d* anchor, const Brush2d* brush);
  bool FlowString(const Font2d* font, const char* text, float height, const float box[4], int justification,
                  const Brush2d* brush);
  void Flush();

 private:
  const Font2d* font_ = nullptr;
  std::vector<Vertex> vertices_;
  std::vector<uint32_t> indices_;
};

}  // namespace gfx
