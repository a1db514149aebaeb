#pragma once
#include "gfx/Image.h"

namespace gfx {

// PNG through libpng, files opened through the file-function table. Any PNG (palette, grey,
// 16-bit, with or without alpha) is read as 8-bit Rgba.
bool ReadPngImage(const char* path, Image& image);
bool WritePngImage(const char* path, const Image& image);

}  // namespace gfx
