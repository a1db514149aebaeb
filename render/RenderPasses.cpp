/*
 * Reaches a game camera's kit camera through the installed callbacks, and shows a finished picture
 * on the window.
 */
#include "render/RenderPasses.h"

#include "core/VideoSettings.h"
#include "gfx/CameraRender.h"
#include "render/TRenderEngine.h"

gfx::Camera* KitCamera(const TCamera* camera) {
  return camera && gRenderCallbacks.GetKitCamera ? gRenderCallbacks.GetKitCamera(camera) : nullptr;
}

void ShowPicture(gfx::Camera* camera) { gfx::CameraShowRaster(camera, gVideoSettings.vsync != 0); }
