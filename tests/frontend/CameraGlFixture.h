#pragma once
#include <memory>

#include "core/Timer.h"
#include "gfx/Camera.h"
#include "gfx/CameraRender.h"
#include "render/GlFixture.h"
#include "sfx/TCamera.h"

// A game camera on the fixture's 64 x 48 raster (a tenth of the 640 x 480 screen), cleared to
// black and inside its update while the test draws.
class CameraGlFixture : public GlFixture {
 protected:
  void SetUp() override {
    GlFixture::SetUp();
    InitTimer();
    camera = std::make_unique<TCamera>(nullptr, frame, depth);
    ASSERT_TRUE(gfx::CameraClear(camera->camera, {0, 0, 0, 255}, gfx::kClearImage | gfx::kClearZ));
    ASSERT_TRUE(gfx::CameraBeginUpdate(camera->camera));
  }
  void TearDown() override {
    if (gfx::CurrentCameraObject()) gfx::CameraEndUpdate(camera->camera);
    camera->Destroy();
    GlFixture::TearDown();
  }

  std::unique_ptr<TCamera> camera;
};
