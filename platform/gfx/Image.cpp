/*
 * Finds and decodes pictures by name. ReadImage joins each folder of the image path with the name
 * and hands the result to registered readers until one succeeds; RasterFromImage can then copy the
 * pixels into a texture raster. The format list and the path are globals shared by these
 * functions.
 */
#include "gfx/Image.h"

#include <cstring>
#include <strings.h>

#include "gfx/Raster.h"

namespace gfx {
namespace {

struct ImageFormat {
  std::string extension;
  ImageReader reader;
};

std::vector<ImageFormat> gFormats;
std::string gImagePath;

const ImageFormat* FindFormat(const char* extension) {
  for (const ImageFormat& f : gFormats)
    if (strcasecmp(f.extension.c_str(), extension) == 0) return &f;
  return nullptr;
}

std::vector<std::string> SplitPath() {
  // An empty path still gives one empty part, so the name is then tried as it stands.
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = gImagePath.find(';', start);
    parts.push_back(gImagePath.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

}  // namespace

bool RegisterImageFormat(const char* extension, ImageReader reader) {
  // FindFormat ignores case, so "PNG" is refused once "png" is registered.
  if (!extension || !*extension || !reader || FindFormat(extension)) return false;
  gFormats.push_back({extension, reader});
  return true;
}

void ClearImageFormats() { gFormats.clear(); }

void SetImagePath(const char* path) { gImagePath = path ? path : ""; }

const char* GetImagePath() { return gImagePath.c_str(); }

bool ReadImage(const char* name, Image& image) {
  if (!name || !*name) return false;
  const char* dot = std::strrchr(name, '.');
  const char* slash = std::strrchr(name, '\\');
  // A dot before the last backslash belongs to a folder: maps.v2\road has no extension.
  const bool hasExtension = dot && (!slash || dot > slash);
  for (const std::string& folder : SplitPath()) {
    const std::string stem = folder + name;
    if (hasExtension) {
      const ImageFormat* f = FindFormat(dot + 1);
      if (f && f->reader(stem.c_str(), image)) return true;
      continue;
    }
    for (const ImageFormat& f : gFormats)
      if (f.reader((stem + "." + f.extension).c_str(), image)) return true;
  }
  return false;
}

Raster* RasterFromImage(const Image& image) {
  if (image.width < 1 || image.height < 1 || image.width > 16384 || image.height > 16384 ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4)
    return nullptr;
  Raster* r = RasterCreate(image.width, image.height, 32, RasterType::kTexture);
  if (!r) return nullptr;
  // Copies in one block, which needs the raster's rows to be packed at 4 bytes per pixel.
  std::memcpy(RasterLock(r), image.pixels.data(), image.pixels.size());
  RasterUnlock(r);
  return r;
}

}  // namespace gfx
