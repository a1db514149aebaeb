/*
 * Shifts the frames of a manager's entities for one drawing and puts them back afterwards. Apply
 * undoes any earlier shift, has Fit rebuild the list of pixel shifts when the key has changed,
 * then turns each shift into a world translation. It saves each frame's matrix in moved_ first,
 * and Restore writes those back.
 */
#include "frontend/TDisplayAnchors.h"

#include "gfx/Camera.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "gfx/Raster.h"
#include "race/TEntity.h"
#include "race/TEntityManager.h"
#include "render/VirtualScreen.h"

gfx::Frame* TDisplayAnchors::Placed(const TEntity* entity) {
  return entity && entity->clump ? entity->clump->GetFrame() : nullptr;
}

bool TDisplayAnchors::KeyOf(TEntityManager* manager, gfx::Camera* camera, TKey* key) {
  gfx::Frame* cameraFrame = camera ? camera->GetFrame() : nullptr;
  // The shift is scaled by depth, which only suits a perspective camera.
  if (!manager || !cameraFrame || !camera->raster || camera->projection != gfx::Projection::Perspective) return false;
  *key = {manager,       manager->entitySetVersion,  camera,
          camera->raster->width, camera->raster->height, camera->DrawnViewWindow(),
          cameraFrame->GetLTM()};
  return true;
}

void TDisplayAnchors::Apply(TEntityManager* manager, gfx::Camera* camera) {
  // This must come before the fit, which would otherwise measure places that are already shifted.
  Restore();
  TKey key;
  if (!KeyOf(manager, camera, &key)) return;
  if (!hasFit_ || !(key == fitted_)) {
    fitted_ = key;
    hasFit_ = true;
    Fit(manager, camera);
  }
  const float width = static_cast<float>(fitted_.width), height = static_cast<float>(fitted_.height);
  const gfx::Matrix& eye = fitted_.eye;
  for (const TAnchored& a : anchored_) {
    gfx::Frame* frame = Placed(a.entity);
    if (!frame) continue;
    // Depth is read on each call, not kept from the fit, because an entity can move while the key
    // stays equal.
    const float depth = gfx::TransformPoint(frame->GetLTM().pos, view_).z;
    if (depth <= 0) continue;
    // Pixels to world units at the entity's depth; the camera's right axis points to the
    // picture's left.
    const float across = a.shift.x * 2 * fitted_.window.x * depth / width;
    // With a height of 1000, window.y 0.5 and depth 10, a shift of 100 pixels gives 100 * 2 * 0.5
    // * 10 / 1000 = 1 unit.
    const float up = a.shift.y * 2 * fitted_.window.y * depth / height;
    moved_.push_back({frame, frame->GetMatrix()});
    frame->Translate({-across * eye.right.x + up * eye.up.x, -across * eye.right.y + up * eye.up.y,
                      -across * eye.right.z + up * eye.up.z},
                     gfx::CombineOp::Postcombine);
  }
}

void TDisplayAnchors::Fit(TEntityManager* manager, gfx::Camera* camera) {
  ++fits_;
  anchored_.clear();
  view_ = camera->ViewMatrix();
  const float width = static_cast<float>(fitted_.width), height = static_cast<float>(fitted_.height);
  const VirtualScreen screen(width, height);
  for (auto* node = manager->entities.head; node; node = node->next) {
    TEntity* entity = node->value;
    gfx::Frame* frame = Placed(entity);
    if (!frame) continue;
    const gfx::V3d q = gfx::TransformPoint(frame->GetLTM().pos, view_);
    if (q.z <= 0) continue;
    // An entity already in the map keeps its stored place, so a refit changes its shift but not
    // its anchor.
    auto [at, first] = anchoredAt_.try_emplace(entity);
    // The picture's x and y run 0..1 from its top left; the screen's y runs up.
    if (first) at->second = screen.FromPixels(q.x / q.z * width, height - q.y / q.z * height);
    const gfx::V2d place = at->second;
    const gfx::V2d centred = screen.ToPixels(place.x, place.y);
    const gfx::V2d anchored = screen.ToAnchoredPixels(place.x, place.y);
    if (anchored == centred) continue;
    anchored_.push_back({entity, {anchored.x - centred.x, anchored.y - centred.y}});
  }
}

void TDisplayAnchors::Restore() {
  for (const TMoved& m : moved_) {
    m.frame->MatrixForEdit() = m.modelling;
    m.frame->UpdateObjects();
  }
  moved_.clear();
}
