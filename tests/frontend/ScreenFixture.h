#pragma once
#include <memory>
#include <vector>

#include "render/NullEngineFixture.h"
#include "gfx/CameraRender.h"
#include "gfx/Raster.h"
#include "gfx/Toolkit2d.h"
#include "gfx/null/NullDevice.h"
#include "sfx/TCamera.h"

// The render engine on the null back end (or one derived from it) and a camera of 640 x 480
// pixels in its update, bound to the 2D toolkit.
class ScreenFixture : public EngineFixture {
 protected:
  explicit ScreenFixture(gfx::DeviceFactory factory = gfx::null::CreateNullDevice) : EngineFixture(factory) {}
  void SetUp() override {
    EngineFixture::SetUp();
    raster = gfx::RasterCreate(640, 480, 32, gfx::RasterType::kCamera);
    camera = std::make_unique<TCamera>(nullptr, raster, nullptr);
    gfx::Set2dCamera(raster);
    ASSERT_TRUE(gfx::CameraBeginUpdate(camera->camera));
    device = gfx::null::CurrentNullDevice();
    device->calls.clear();
  }
  void TearDown() override {
    gfx::CameraEndUpdate(camera->camera);
    gfx::Close2d();
    camera->Destroy();
    gfx::RasterDestroy(raster);
    EngineFixture::TearDown();
  }

  // Vertex counts of the draws since the last look: four per printed character.
  std::vector<int> TakeDraws() {
    std::vector<int> draws;
    for (const auto& c : device->calls)
      if (c.kind == gfx::null::Call::Kind::kDraw) draws.push_back(c.batch.vertexCount);
    device->calls.clear();
    return draws;
  }

  gfx::Raster* raster = nullptr;
  std::unique_ptr<TCamera> camera;
  gfx::null::NullDevice* device = nullptr;
};
