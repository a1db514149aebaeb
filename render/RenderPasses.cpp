#include "render/RenderPasses.h"

#include "core/AppState.h"
#include "gfx/CameraRender.h"
#include "gfx/World.h"
#include "race/TEntityManager.h"
#include "sfx/TCamera.h"

gfx::Camera* KitCamera(const TCamera* camera) { return camera ? camera->camera : nullptr; }

void RenderWorldWithout(gfx::World* world, TEntityManager* hidden) {
  if (!world) return;
  if (hidden) hidden->SetAllVisible(0);
  world->Render();
  if (hidden) hidden->RestoreVisibility();
}

void ShowPicture(gfx::Camera* camera) { gfx::CameraShowRaster(camera, gFullScreen != 0); }
