#include "frontend/Camera2d.h"

#include "gfx/Camera.h"
#include "gfx/Toolkit2d.h"
#include "sfx/TCamera.h"

bool Bind2dToCamera(TCamera* camera, float* width, float* height) {
  const gfx::Raster* raster = camera && camera->camera ? camera->camera->raster : nullptr;
  if (!raster) return false;
  gfx::Set2dCamera(raster);
  gfx::Get2dClipSize(width, height);
  return *width > 0 && *height > 0;
}
