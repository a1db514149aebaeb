#pragma once
#include <cstdint>
#include <vector>

namespace gfx {

enum class RasterType {
  kNormal,         // a plain image, never drawn
  kZBuffer,        // depth for cameras
  kCamera,         // a camera's frame buffer, shown on the window
  kTexture,        // pixels read from an image, drawn on materials
  kCameraTexture,  // a camera draws into it and materials draw it (render to texture)
};

// An image of the kit. Texture rasters keep their pixels here (RGBA, rows from the top) and
// the back end uploads them when they changed; camera rasters live in the back end only.
struct Raster {
  RasterType type = RasterType::kNormal;
  int width = 0;
  int height = 0;
  int depth = 32;
  std::vector<uint8_t> pixels;
  bool dirty = true;  // pixels changed since the back end last saw them
  bool locked = false;
  // What the back end made for the raster, valid for the back end's generation only.
  uint32_t deviceHandle = 0;
  uint32_t deviceGeneration = 0;
};

// Null for a size below 1 or an unknown type.
Raster* RasterCreate(int width, int height, int depth, RasterType type);
void RasterDestroy(Raster* raster);

// Pixels to write, RGBA rows from the top, width * 4 bytes apart; null for rasters without pixels
// or already locked. Unlock hands the new pixels to the back end.
uint8_t* RasterLock(Raster* raster);
void RasterUnlock(Raster* raster);
inline int RasterGetStride(const Raster* raster) { return raster ? raster->width * 4 : 0; }

}  // namespace gfx
