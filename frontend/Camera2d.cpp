/*
 * Points the 2D toolkit at a camera's raster and fills rectangles with a horizontal colour blend.
 */
#include "frontend/Camera2d.h"

#include "gfx/Camera.h"
#include "gfx/Toolkit2d.h"
#include "sfx/TCamera.h"

bool Bind2dToCamera(TCamera* camera, float* width, float* height) {
  const gfx::Raster* raster = camera && camera->camera ? camera->camera->raster : nullptr;
  if (!raster) return false;
  gfx::Set2dCamera(raster);
  gfx::Get2dClipSize(width, height);
  // An empty clip area also counts as failure, though the raster is already bound.
  return *width > 0 && *height > 0;
}

bool FillRect2d(gfx::Path2d* path, gfx::Brush2d* brush, float x, float y, float width, float height, gfx::Rgba left,
                gfx::Rgba right) {
  // The caller's brush keeps the cleared texture and new colours afterwards.
  brush->texture = nullptr;
  brush->colors[0] = brush->colors[3] = left;
  brush->colors[1] = brush->colors[2] = right;
  gfx::Path2dRect(path, x, y, width, height);
  return gfx::Path2dFill(path, brush);
}
