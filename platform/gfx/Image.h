#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace gfx {

struct Raster;

// A decoded picture: 8-bit Rgba rows, top row first.
struct Image {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4
};

// Reader of an image format: decodes the file at a path opened through the file-function
// table; false when it is missing or bad (a bad file is logged).
using ImageReader = bool (*)(const char* path, Image& image);

// Registers a reader for a file extension without its dot; false when the extension is taken
// or the reader is null.
bool RegisterImageFormat(const char* extension, ImageReader reader);
void ClearImageFormats();

// The folders, separated by ';', in which images are looked up. Each is prefixed as given
// ("TEXTURES\" ends with its separator).
void SetImagePath(const char* path);
const char* GetImagePath();

// Reads an image by name through the image path: a name with an extension uses that format,
// one without tries every registered format in turn. False when none is found.
bool ReadImage(const char* name, Image& image);

// A texture raster holding the image's pixels.
Raster* RasterFromImage(const Image& image);

}  // namespace gfx
