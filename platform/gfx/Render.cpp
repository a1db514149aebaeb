/*
 * Passes drawing calls to the back end while the engine is started, and keeps track of the one
 * camera update that may be open. Draw works only inside an update, StretchRaster only outside
 * one.
 */
#include "gfx/Render.h"

#include "gfx/Engine.h"

namespace gfx {
namespace {

CameraView gCurrentView;
bool gInCameraUpdate = false;

Device* Started() { return GetEngineState() == EngineState::kStarted ? EngineDevice() : nullptr; }

}  // namespace

bool ClearCamera(const CameraView& camera, Rgba color, int flags) {
  Device* device = Started();
  return device && device->CameraClear(camera, color, flags);
}

bool BeginCameraUpdate(const CameraView& camera) {
  Device* device = Started();
  // Updates do not nest, and the state below changes only once the device has accepted the camera.
  if (!device || gInCameraUpdate || !device->BeginUpdate(camera)) return false;
  gCurrentView = camera;
  gInCameraUpdate = true;
  return true;
}

void EndCameraUpdate() {
  Device* device = Started();
  if (!gInCameraUpdate) return;
  // Cleared even when the engine has stopped since the begin, so that a later begin is not
  // refused.
  gInCameraUpdate = false;
  if (device) device->EndUpdate();
}

const CameraView* CurrentCamera() { return gInCameraUpdate ? &gCurrentView : nullptr; }

bool ShowRaster(const Raster* raster, bool waitVSync) {
  Device* device = Started();
  return device && raster && device->ShowRaster(*raster, waitVSync);
}

bool StretchRaster(const Raster* from, const Raster* to) {
  Device* device = Started();
  return device && from && to && !gInCameraUpdate && device->StretchRaster(*from, *to);
}

void Draw(const DrawBatch& batch) {
  Device* device = Started();
  if (device && gInCameraUpdate) device->Draw(batch);
}

}  // namespace gfx
