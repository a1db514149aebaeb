/*
 * Fills gRenderCallbacks with small functions that forward to TCamera and the effect manager;
 * installing them again just writes the same pointers.
 */
#include "sfx/SfxRenderCallbacks.h"

#include "render/TRenderEngine.h"
#include "sfx/TCamera.h"
#include "sfx/TSFX.h"
#include "sfx/TSFXManager.h"

namespace {

TCamera* CreateCamera(gfx::World* world, gfx::Raster* raster, gfx::Raster* zRaster) {
  return new TCamera(world, raster, zRaster);
}

void DeleteCamera(TCamera* camera) {
  // TCamera has no destructor of its own, so delete alone would leave the kit camera and its
  // frames alive; Destroy must come first.
  camera->Destroy();
  delete camera;
}

gfx::Camera* GetKitCamera(const TCamera* camera) { return camera->camera; }

void CameraEvent(TCamera* camera, int32_t code, float value) { camera->SetEvent(code, value); }

// The owner is taken only while it is one of the manager's live effects.
bool EffectReady(const void* owner) {
  if (!gTSFXManager || !gTSFXManager->Owns(owner)) return false;
  return static_cast<const TSFX*>(owner)->IsReady();
}

}  // namespace

void InstallSfxRenderCallbacks() {
  gRenderCallbacks.CreateCamera = CreateCamera;
  gRenderCallbacks.DeleteCamera = DeleteCamera;
  gRenderCallbacks.GetKitCamera = GetKitCamera;
  gRenderCallbacks.CameraEvent = CameraEvent;
  gRenderCallbacks.EffectReady = EffectReady;
}
