/*
 * Connects camera objects to the back end: a camera is flattened into a CameraView, which is then
 * used to clear or to begin an update. At most one camera is in its update at a time, and a
 * successful CameraBeginUpdate must be closed by CameraEndUpdate with the same camera.
 */
#include "gfx/CameraRender.h"

#include "gfx/Camera.h"
#include "gfx/Projection.h"
#include "gfx/Render.h"

namespace gfx {
namespace {

Camera* gUpdatingCamera = nullptr;

}  // namespace

// The camera must not be null; the callers here test it first.
CameraView CameraViewOf(Camera* camera) {
  CameraView view;
  view.frameBuffer = camera->raster;
  view.zBuffer = camera->zRaster;
  if (Frame* frame = camera->GetFrame()) view.view = ViewFromCameraMatrix(ToMat4(frame->GetLTM()));
  const V2d window = camera->DrawnViewWindow();
  view.projection = camera->projection == Projection::Parallel
                        ? ParallelProjection(window.x, window.y, camera->nearPlane, camera->farPlane)
                        : PerspectiveProjection(window.x, window.y, camera->nearPlane, camera->farPlane);
  view.nearClip = camera->nearPlane;
  view.farClip = camera->farPlane;
  view.fogDistance = camera->fogPlane;
  view.behindAll = camera->behindAll;
  return view;
}

bool CameraClear(Camera* camera, Rgba color, int flags) {
  return camera && ClearCamera(CameraViewOf(camera), color, flags);
}

bool CameraBeginUpdate(Camera* camera) {
  if (!camera || !BeginCameraUpdate(CameraViewOf(camera))) return false;
  // Recorded only after the back end accepts, so a refused begin leaves the current camera in
  // place.
  gUpdatingCamera = camera;
  return true;
}

void CameraEndUpdate(Camera* camera) {
  // An end for a camera that is not in its update is ignored and cannot close another camera's.
  if (!camera || camera != gUpdatingCamera) return;
  gUpdatingCamera = nullptr;
  EndCameraUpdate();
}

Camera* CurrentCameraObject() { return gUpdatingCamera; }

bool CameraShowRaster(Camera* camera, bool waitVSync) { return camera && ShowRaster(camera->raster, waitVSync); }

}  // namespace gfx
