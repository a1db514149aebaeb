/*
 * Projects the eight corners of an entity's bounding box through a camera and gives the rectangle
 * around them as fractions of the raster's size, or null when an input is missing or the result
 * cannot be used.
 */
#include <algorithm>
#include <cfloat>

#include "render/ClumpHelpers.h"
#include "core/DebugLog.h"
#include "render/FrameHelpers.h"
#include "gfx/Camera.h"
#include "gfx/Clump.h"
#include "gfx/Raster.h"
#include "race/TEntity.h"

float* TEntity::ComputeScreenBox(gfx::Camera* camera, float* box) {
  if (!box) {
    DebugPrintf("Error in TEntity::ComputeScreenBox(): the_box is NULL !");
    return nullptr;
  }
  if (!camera) {
    DebugPrintf("Error in TEntity::ComputeScreenBox(): camera is NULL !");
    return nullptr;
  }
  if (!clump || !clump->GetFrame()) {
    DebugPrintf("Error in TEntity::ComputeScreenBox(): The TEntity clumpclone is NULL !");
    return nullptr;
  }
  if (!boundingBox) {
    auto* computed = new gfx::BBox();
    if (!ComputeBoundingBox(computed)) {
      delete computed;
      DebugPrintf("ERROR in TEntityBonus::InitBonus(...): Bounding-box not created for %s !\n", name.c_str());
      return nullptr;
    }
    // Kept only once the computation has succeeded, so a failed box is not cached and the next
    // call tries again.
    boundingBox = computed;
  }
  const gfx::Matrix& ltm = *FrameGetWorldMatrix(clump->GetFrame());
  float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
  for (int corner = 0; corner < 8; ++corner) {
    // Bits 0, 1 and 2 of the counter choose sup or inf for x, y and z: corner 5 (binary 101) is
    // sup.x, inf.y, sup.z.
    const gfx::V3d local{corner & 1 ? boundingBox->sup.x : boundingBox->inf.x,
                         corner & 2 ? boundingBox->sup.y : boundingBox->inf.y,
                         corner & 4 ? boundingBox->sup.z : boundingBox->inf.z};
    const gfx::V2d p = CameraProjectPoint(gfx::TransformPoint(local, ltm), camera);
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  const float w = camera->raster ? static_cast<float>(camera->raster->width) : 0;
  const float h = camera->raster ? static_cast<float>(camera->raster->height) : 0;
  // Without a raster there is no picture to measure against.
  if (minX < 0 || maxX < 0 || w <= 0 || h <= 0) return nullptr;
  box[0] = minX / w;
  // The vertical origin is flipped here: with h = 480 and maxY = 120, the result is 0.75.
  box[1] = (h - maxY) / h;
  box[2] = (maxX - minX) / w;
  box[3] = (maxY - minY) / h;
  return box;
}
