#pragma once
#include <memory>

#include "gfx/Frame.h"
#include "gfx/Plugin.h"
#include "gfx/Vector.h"

namespace gfx {

struct Raster;
class World;

enum class Projection { Perspective = 1, Parallel = 2 };

// What a drawing back end keeps for a camera.
class CameraDeviceData {
 public:
  virtual ~CameraDeviceData() = default;
};

// A view into a world: it looks along its frame's at axis with its up axis up, the frame's
// right axis pointing to the left of the picture. The view window is half the picture's width
// and height at distance 1 (perspective) or in world units (parallel).
class Camera : public FrameObject, public Extensible {
 public:
  static Camera* Create();
  // Leaves its world first; the rasters belong to the caller.
  static void Destroy(Camera* camera);

  World* GetWorld() const { return world_; }

  // World space to view space: a visible point has 0 <= x/z <= 1 and 0 <= y/z <= 1 (x to the
  // right and y down the picture) for a perspective camera, and x, y in 0..1 for a parallel one.
  Matrix ViewMatrix();

  // The view window drawn with: viewWindow, or with fitsRaster its field fitted to the raster's
  // shape. viewWindow is then the picture the data was made for: a raster wider than it sees
  // wider at the same height, a taller one higher at the same width, never less of the scene.
  V2d DrawnViewWindow() const;

  Projection projection = Projection::Perspective;
  V2d viewWindow{1, 1};
  bool fitsRaster = false;
  float nearPlane = 0.05f;
  float farPlane = 10;
  float fogPlane = 5;
  // What it draws lies behind everything drawn before: at the depth buffer's far end, it shows
  // only where nothing was drawn, and what was drawn costs it no pixel.
  bool behindAll = false;
  Raster* raster = nullptr;
  Raster* zRaster = nullptr;
  std::unique_ptr<CameraDeviceData> device;

 private:
  friend class World;
  Camera() : Extensible(PluginClass::Camera) {}
  ~Camera() = default;
  World* world_ = nullptr;
};

}  // namespace gfx
