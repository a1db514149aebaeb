#include "gfx/Camera.h"

#include "gfx/Raster.h"
#include "gfx/World.h"

namespace gfx {

Camera* Camera::Create() {
  auto* c = new Camera();
  if (!c->ConstructPlugins()) {
    delete c;
    return nullptr;
  }
  return c;
}

void Camera::Destroy(Camera* camera) {
  if (!camera) return;
  if (camera->world_) camera->world_->RemoveCamera(camera);
  delete camera;
}

V2d Camera::DrawnViewWindow() const {
  if (!fitsRaster || !raster || raster->width <= 0 || raster->height <= 0 || viewWindow.y <= 0) return viewWindow;
  const float widening = (static_cast<float>(raster->width) / static_cast<float>(raster->height)) /
                         (viewWindow.x / viewWindow.y);
  if (widening >= 1) return {viewWindow.x * widening, viewWindow.y};
  return {viewWindow.x, viewWindow.y / widening};
}

Matrix Camera::ViewMatrix() {
  Matrix inverse;
  if (Frame* f = GetFrame()) Invert(inverse, f->GetLTM());
  // Camera space to picture space: x is mirrored (the right axis points left in the picture),
  // both axes are scaled by the view window and moved so that the window spans 0..1.
  const V2d window = DrawnViewWindow();
  const float sx = -0.5f / window.x, sy = -0.5f / window.y;
  Matrix proj;
  proj.right = {sx, 0, 0};
  proj.up = {0, sy, 0};
  proj.pos = {0, 0, 0};
  if (projection == Projection::Perspective) {
    proj.at = {0.5f, 0.5f, 1};
  } else {
    proj.at = {0, 0, 1};
    proj.pos = {0.5f, 0.5f, 0};
  }
  proj.flags = 0;
  return Multiply(inverse, proj);
}

}  // namespace gfx
