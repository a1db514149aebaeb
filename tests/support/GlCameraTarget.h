#pragma once
#include <cstdlib>
#include <memory>

#include "gfx/Engine.h"
#include "gfx/Raster.h"
#include "gfx/gl/GlDevice.h"
#include "sfx/TCamera.h"

namespace testsupport {

// A started kit on a drawing back end (GL unless told) with one camera drawing into a frame
// buffer and depth of that size; all of it gone with the object. started is false when the kit
// could not start.
class GlCameraTarget {
 public:
  GlCameraTarget(int width, int height, gfx::DeviceFactory factory = gfx::gl::CreateGlDevice) {
    static const gfx::MemoryFunctions memory{std::malloc, std::free, std::realloc, std::calloc};
    gfx::SetDeviceFactory(factory);
    started = gfx::EngineInit(&memory) && gfx::EngineOpen(nullptr) && gfx::EngineStart();
    if (!started) return;
    frame = gfx::RasterCreate(width, height, 32, gfx::RasterType::kCamera);
    depth = gfx::RasterCreate(width, height, 24, gfx::RasterType::kZBuffer);
    camera = std::make_unique<TCamera>(nullptr, frame, depth);
  }
  ~GlCameraTarget() {
    if (camera) camera->Destroy();
    gfx::RasterDestroy(frame);
    gfx::RasterDestroy(depth);
    gfx::EngineStop();
    gfx::EngineClose();
    gfx::EngineTerm();
  }
  GlCameraTarget(const GlCameraTarget&) = delete;
  GlCameraTarget& operator=(const GlCameraTarget&) = delete;

  bool started = false;
  gfx::Raster* frame = nullptr;
  gfx::Raster* depth = nullptr;
  std::unique_ptr<TCamera> camera;
};

}  // namespace testsupport
