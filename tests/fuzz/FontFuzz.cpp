// A 2D font's metrics file on arbitrary text, read with its glyph picture (a small PNG beside it
// or the kit's own glyphs) and freed.
#include "FuzzTarget.h"
#include "gfx/Font2d.h"
#include "gfx/Image.h"
#include "gfx/PngImage.h"

std::vector<std::string> FuzzSeeds() {
  return {"# the kit's own glyphs\r\nimage builtin\r\n", "image two.png\ncell 8 8\nfirst 65\ncolumns 2\n"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    gfx::RegisterImageFormat("png", gfx::ReadPngImage);
    gfx::Image picture;
    picture.width = 16;
    picture.height = 8;
    picture.pixels.assign(16 * 8 * 4, 255);
    gfx::Font2dSetPath((fuzz::Folder() + "/").c_str());
    return gfx::WritePngImage((fuzz::Folder() + "/two.png").c_str(), picture);
  }();
  if (!ready) return 0;
  fuzz::WriteInput(data, size, "fuzz.met");
  gfx::Font2dDestroy(gfx::Font2dRead("fuzz"));
  return 0;
}
