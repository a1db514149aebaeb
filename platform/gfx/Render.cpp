#include "gfx/Render.h"

#include "gfx/Engine.h"

namespace gfx {
namespace {

CameraView gCurrent;
bool gInUpdate = false;

Device* Started() { return GetEngineState() == EngineState::kStarted ? EngineDevice() : nullptr; }

}  // namespace

bool ClearCamera(const CameraView& camera, Rgba color, int flags) {
  Device* device = Started();
  return device && device->CameraClear(camera, color, flags);
}

bool BeginCameraUpdate(const CameraView& camera) {
  Device* device = Started();
  if (!device || gInUpdate || !device->BeginUpdate(camera)) return false;
  gCurrent = camera;
  gInUpdate = true;
  return true;
}

void EndCameraUpdate() {
  Device* device = Started();
  if (!gInUpdate) return;
  gInUpdate = false;
  if (device) device->EndUpdate();
}

const CameraView* CurrentCamera() { return gInUpdate ? &gCurrent : nullptr; }

bool ShowRaster(const Raster* raster, bool waitVSync) {
  Device* device = Started();
  return device && raster && device->ShowRaster(*raster, waitVSync);
}

void Draw(const DrawBatch& batch) {
  Device* device = Started();
  if (device && gInUpdate) device->Draw(batch);
}

}  // namespace gfx
