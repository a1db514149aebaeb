#pragma once
#include "gfx/Device.h"

namespace gfx {

// A debug character set: the built-in font in one colour on a background colour.
struct Charset;

Charset* CharsetCreate(Rgba foreground, Rgba background);
void CharsetDestroy(Charset* charset);
// Prints inside a camera update at (x, y) pixels from the top left of the camera's frame buffer,
// one cell per Windows-1252 byte; control and unassigned bytes leave their cell blank.
bool CharsetPrint(const Charset* charset, const char* text, int x, int y);

}  // namespace gfx
