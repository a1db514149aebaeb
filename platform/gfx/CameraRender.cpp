#include "gfx/CameraRender.h"

#include "gfx/Atomic.h"
#include "gfx/Camera.h"
#include "gfx/Clump.h"
#include "gfx/Projection.h"
#include "gfx/Render.h"
#include "gfx/World.h"

namespace gfx {
namespace {

Camera* gCurrent = nullptr;

void RenderAtomics(const std::vector<Atomic*>& atomics) {
  // A render callback may take its atomic out of the list: walk a copy.
  const std::vector<Atomic*> copy = atomics;
  for (Atomic* atomic : copy)
    if (atomic->flags & kAtomicRender) atomic->Render();
}

}  // namespace

CameraView CameraViewOf(Camera* camera) {
  CameraView view;
  view.frameBuffer = camera->raster;
  view.zBuffer = camera->zRaster;
  if (Frame* frame = camera->GetFrame()) view.view = ViewFromCameraMatrix(ToMat4(frame->GetLTM()));
  view.projection = camera->projection == Projection::Parallel
                        ? ParallelProjection(camera->viewWindow.x, camera->viewWindow.y, camera->nearPlane,
                                             camera->farPlane)
                        : PerspectiveProjection(camera->viewWindow.x, camera->viewWindow.y, camera->nearPlane,
                                                camera->farPlane);
  view.nearClip = camera->nearPlane;
  view.farClip = camera->farPlane;
  view.fogDistance = camera->fogPlane;
  return view;
}

bool CameraClear(Camera* camera, Rgba color, int flags) {
  return camera && ClearCamera(CameraViewOf(camera), color, flags);
}

bool CameraBeginUpdate(Camera* camera) {
  if (!camera || !BeginCameraUpdate(CameraViewOf(camera))) return false;
  gCurrent = camera;
  return true;
}

void CameraEndUpdate(Camera* camera) {
  if (!camera || camera != gCurrent) return;
  gCurrent = nullptr;
  EndCameraUpdate();
}

Camera* CurrentCameraObject() { return gCurrent; }

bool CameraShowRaster(Camera* camera, bool waitVSync) { return camera && ShowRaster(camera->raster, waitVSync); }

void ClumpRender(Clump* clump) {
  if (clump && CurrentCamera()) RenderAtomics(clump->Atomics());
}

void WorldRender(World* world) {
  if (world && CurrentCamera()) RenderAtomics(world->Atomics());
}

}  // namespace gfx
