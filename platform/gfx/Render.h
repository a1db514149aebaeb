#pragma once
#include "gfx/Device.h"

namespace gfx {

// Drawing through the started engine's back end. Each does nothing (or fails) while the kit
// is not started.
bool ClearCamera(const CameraView& camera, Rgba color, int flags);
bool BeginCameraUpdate(const CameraView& camera);
void EndCameraUpdate();
// The camera between a successful begin and its end, else null.
const CameraView* CurrentCamera();
bool ShowRaster(const Raster* raster, bool waitVSync);
bool StretchRaster(const Raster* from, const Raster* to);
void Draw(const DrawBatch& batch);

}  // namespace gfx
