/*
 * Creates and frees the kit's images and guards writing to their pixels with a lock flag.
 * Unlocking marks a raster dirty, which tells the back end to take the pixels again.
 */
#include "gfx/Raster.h"

#include <new>

#include "gfx/Engine.h"

namespace gfx {

static bool HoldsPixels(RasterType type) { return type == RasterType::kNormal || type == RasterType::kTexture; }

Raster* RasterCreate(int width, int height, int depth, RasterType type) {
  if (width < 1 || height < 1) return nullptr;
  auto* raster = new (std::nothrow) Raster;
  if (!raster) return nullptr;
  raster->type = type;
  raster->width = width;
  raster->height = height;
  raster->depth = depth;
  // Types that hold no pixels keep this vector empty, and that is what makes RasterLock refuse
  // them.
  if (HoldsPixels(type)) raster->pixels.assign(static_cast<size_t>(width) * height * 4, 0);
  return raster;
}

void RasterDestroy(Raster* raster) {
  if (!raster) return;
  // The device needs the raster to release its handle, so this precedes the delete.
  if (Device* device = EngineDevice(); device && raster->deviceHandle) device->ReleaseRaster(*raster);
  delete raster;
}

uint8_t* RasterLock(Raster* raster) {
  if (!raster || raster->locked || raster->pixels.empty()) return nullptr;
  raster->locked = true;
  return raster->pixels.data();
}

void RasterUnlock(Raster* raster) {
  if (!raster || !raster->locked) return;
  raster->locked = false;
  raster->dirty = true;
}

}  // namespace gfx
