#include "frontend/TDisplayAnchors.h"

#include "gfx/Camera.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "gfx/Raster.h"
#include "race/TEntity.h"
#include "race/TEntityManager.h"
#include "render/VirtualScreen.h"

void TDisplayAnchors::Apply(TEntityManager* manager, gfx::Camera* camera) {
  Restore();
  gfx::Frame* cameraFrame = camera ? camera->GetFrame() : nullptr;
  if (!manager || !cameraFrame || !camera->raster || camera->projection != gfx::Projection::Perspective) return;
  const float width = static_cast<float>(camera->raster->width), height = static_cast<float>(camera->raster->height);
  const VirtualScreen screen(width, height);
  const gfx::V2d window = camera->DrawnViewWindow();
  const gfx::Matrix view = camera->ViewMatrix();
  const gfx::Matrix eye = cameraFrame->GetLTM();
  for (auto* node = manager->entities.head; node; node = node->next) {
    TEntity* entity = node->value;
    gfx::Frame* frame = entity && entity->clump ? entity->clump->GetFrame() : nullptr;
    if (!frame) continue;
    const gfx::V3d q = gfx::TransformPoint(frame->GetLTM().pos, view);
    if (q.z <= 0) continue;
    auto [at, first] = anchoredAt_.try_emplace(entity);
    // The picture's x and y run 0..1 from its top left; the screen's y runs up.
    if (first) at->second = screen.FromPixels(q.x / q.z * width, height - q.y / q.z * height);
    const gfx::V2d place = at->second;
    const gfx::V2d centred = screen.ToPixels(place.x, place.y);
    const gfx::V2d anchored = screen.ToAnchoredPixels(place.x, place.y);
    if (anchored.x == centred.x && anchored.y == centred.y) continue;
    // Pixels to world units at the entity's depth; the camera's right axis points to the
    // picture's left.
    const float across = (anchored.x - centred.x) * 2 * window.x * q.z / width;
    const float up = (anchored.y - centred.y) * 2 * window.y * q.z / height;
    moved_.push_back({frame, frame->GetMatrix()});
    frame->Translate({-across * eye.right.x + up * eye.up.x, -across * eye.right.y + up * eye.up.y,
                      -across * eye.right.z + up * eye.up.z},
                     gfx::CombineOp::Postcombine);
  }
}

void TDisplayAnchors::Restore() {
  for (const TMoved& m : moved_) {
    m.frame->MatrixForEdit() = m.modelling;
    m.frame->UpdateObjects();
  }
  moved_.clear();
}
