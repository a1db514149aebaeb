#pragma once
#include "gfx/Device.h"

namespace gfx {

class Camera;

// What the back end needs of a camera: its rasters, view from its frame, projection from its
// view window and clip planes, fog from its fog plane.
CameraView CameraViewOf(Camera* camera);

bool CameraClear(Camera* camera, Rgba color, int flags);
// Draws go to this camera until its end; false when the kit is not started or a camera is
// already in its update.
bool CameraBeginUpdate(Camera* camera);
void CameraEndUpdate(Camera* camera);
// The camera in its update, else null.
Camera* CurrentCameraObject();
bool CameraShowRaster(Camera* camera, bool waitVSync);

}  // namespace gfx
