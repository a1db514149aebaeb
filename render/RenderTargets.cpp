/*
 * Keeps the picture rasters at the window's size and points the cameras at them. FitTargets
 * compares a key of sizes, rasters and camera aims with the last one that was fitted, and rebuilds
 * what differs. Below a render scale of 100 the race and objects cameras draw into a smaller scene
 * raster, which DrawSceneOnPicture stretches over the interface camera's picture; at 100 they draw
 * straight into the window's. AimAtKeptPicture diverts drawing into a kept raster until
 * AimAtWindowPicture points the cameras back.
 */
#include <algorithm>
#include <cmath>

#include "core/AppState.h"
#include "gfx/Camera.h"
#include "gfx/CameraRender.h"
#include "gfx/Engine.h"
#include "gfx/Raster.h"
#include "gfx/Render.h"
#include "gfx/Toolkit2d.h"
#include "render/RenderPasses.h"
#include "render/TRenderEngine.h"

namespace {

// Changes the camera's pointers only; the old rasters are not freed here.
void Retarget(gfx::Camera* camera, gfx::Raster* raster, gfx::Raster* zRaster) {
  if (!camera) return;
  camera->raster = raster;
  camera->zRaster = zRaster;
}

bool HasSize(const gfx::Raster* raster, int width, int height) {
  return raster && raster->width == width && raster->height == height;
}

void DestroyRaster(gfx::Raster*& raster) {
  gfx::RasterDestroy(raster);
  raster = nullptr;
}

}  // namespace

void TRenderEngine::WindowPixelSize(int* width, int* height) {
  if (gfx::EngineGetDrawableSize(width, height)) return;
  *width = gWindowWidth;
  *height = gWindowHeight;
}

TRenderEngine::TTargetsKey TRenderEngine::TargetsKey(int width, int height) const {
  TTargetsKey key;
  key.width = width;
  key.height = height;
  key.scale = std::clamp<int32_t>(gRenderScale, kMinRenderScale, 100);
  key.picture = cameraRaster;
  key.scene = sceneRaster;
  key.interface = KitCamera(interfaceCamera);
  key.race = KitCamera(raceCamera);
  key.objects = objectsCamera;
  // The rasters the cameras hold now are part of the key, so a camera that was made anew or aimed
  // elsewhere also causes a new fit.
  key.interfaceAim = key.interface ? key.interface->raster : nullptr;
  key.raceAim = key.race ? key.race->raster : nullptr;
  key.objectsAim = key.objects ? key.objects->raster : nullptr;
  return key;
}

void TRenderEngine::FitTargets() {
  if (!cameraRaster || !depthRaster) return;
  int width = 0, height = 0;
  WindowPixelSize(&width, &height);
  const TTargetsKey asked = TargetsKey(width, height);
  if (targetsFitted && asked == fittedTargets) return;
  ++targetFits;
  if (!HasSize(cameraRaster, width, height)) {
    // The new pair is made before the old one goes: if either fails, the old picture stays in use
    // and a later call tries again.
    gfx::Raster* colour = gfx::RasterCreate(width, height, 0, gfx::RasterType::kCamera);
    gfx::Raster* depth = gfx::RasterCreate(width, height, 0, gfx::RasterType::kZBuffer);
    if (!colour || !depth) {
      gfx::RasterDestroy(colour);
      gfx::RasterDestroy(depth);
      return;
    }
    Retarget(KitCamera(interfaceCamera), colour, depth);
    DropKeptPicture();
    // The 2D toolkit draws on the window's picture, now this one.
    gfx::Open2d(colour);
    // The interface camera and the 2D toolkit have already moved to the new raster, so neither is
    // left on the one destroyed here.
    DestroyRaster(cameraRaster);
    DestroyRaster(depthRaster);
    cameraRaster = colour;
    depthRaster = depth;
  }
  const int32_t scale = asked.scale;
  // Rounded to the nearest pixel, and at least 1: a width of 1366 at scale 75 is 1024.5 and
  // becomes 1025.
  const int sceneWidth = std::max(1, static_cast<int>(std::lround(width * scale / 100.0)));
  const int sceneHeight = std::max(1, static_cast<int>(std::lround(height * scale / 100.0)));
  if (scale == 100) {
    DestroyRaster(sceneRaster);
    DestroyRaster(sceneDepthRaster);
  } else if (!HasSize(sceneRaster, sceneWidth, sceneHeight)) {
    DestroyRaster(sceneRaster);
    DestroyRaster(sceneDepthRaster);
    sceneRaster = gfx::RasterCreate(sceneWidth, sceneHeight, 0, gfx::RasterType::kCameraTexture);
    sceneDepthRaster = gfx::RasterCreate(sceneWidth, sceneHeight, 0, gfx::RasterType::kZBuffer);
    // Both or neither: with one missing, both are dropped and the race cameras fall back to the
    // window's rasters.
    if (!sceneRaster || !sceneDepthRaster) {
      DestroyRaster(sceneRaster);
      DestroyRaster(sceneDepthRaster);
    }
  }
  // Needed after each change above, since the race cameras may still hold rasters that were just
  // destroyed.
  AimRaceCameras();
  // A raster that could not be made is asked for again at the next picture.
  targetsFitted = HasSize(cameraRaster, width, height) && (scale == 100 || sceneRaster);
  // The key is taken again because the fit changed rasters and aims; storing the one asked for
  // would make the next comparison fail.
  if (targetsFitted) fittedTargets = TargetsKey(width, height);
}

void TRenderEngine::AimRaceCameras() {
  gfx::Raster* colour = sceneRaster ? sceneRaster : cameraRaster;
  gfx::Raster* depth = sceneRaster ? sceneDepthRaster : depthRaster;
  Retarget(KitCamera(raceCamera), colour, depth);
  Retarget(objectsCamera, colour, depth);
}

namespace {

// The picture laid over the camera's whole picture, stretched to its size. It brings no depth:
// the display and the dimming drawn over it test none, and the popup clears its own
// (ClearLaidOverDepth). A clear of the window's depth costs a software rasteriser a pass over
// every tile of it.
void LayOver(gfx::Camera* camera, gfx::Raster* picture) { gfx::StretchRaster(picture, camera->raster); }

}  // namespace

void TRenderEngine::DrawSceneOnPicture() {
  gfx::Camera* camera = KitCamera(interfaceCamera);
  if (sceneRaster && camera && camera->raster) LayOver(camera, sceneRaster);
}

bool TRenderEngine::AimAtKeptPicture() {
  gfx::Camera* interface = KitCamera(interfaceCamera);
  if (!cameraRaster || !interface) return false;
  if (!keptPicture) {
    keptPicture = gfx::RasterCreate(cameraRaster->width, cameraRaster->height, 0, gfx::RasterType::kCameraTexture);
    if (!keptPicture) return false;
  }
  Retarget(interface, keptPicture, depthRaster);
  // With a scene raster the race cameras keep drawing there, and that picture reaches the kept one
  // through the interface camera.
  if (!sceneRaster) {
    Retarget(KitCamera(raceCamera), keptPicture, depthRaster);
    Retarget(objectsCamera, keptPicture, depthRaster);
  }
  return true;
}

void TRenderEngine::AimAtWindowPicture() {
  Retarget(KitCamera(interfaceCamera), cameraRaster, depthRaster);
  AimRaceCameras();
  gfx::Set2dCamera(cameraRaster);
}

void TRenderEngine::DrawKeptPicture() {
  gfx::Camera* camera = KitCamera(interfaceCamera);
  if (keptPicture && camera && camera->raster) LayOver(camera, keptPicture);
}

void TRenderEngine::ClearLaidOverDepth() {
  gfx::Camera* camera = KitCamera(interfaceCamera);
  // Without a picture laid over, the depth still belongs to what was drawn in this raster, so it
  // is kept.
  if (camera && (sceneRaster || keptPictureDrawn)) gfx::CameraClear(camera, {0, 0, 0, 255}, gfx::kClearZ);
}

void TRenderEngine::DropKeptPicture() {
  DestroyRaster(keptPicture);
  keptPictureDrawn = false;
}
