/*
 * Checks that the rasters the cameras draw into follow the window size, the drawable size and the
 * render scale, and that a second fit with nothing changed does no work. The fixture sets up the
 * menus' interface world beside a track world and an objects world with a race's two cameras. The
 * test changes the globals step by step, calls FitTargets and compares the rasters and the
 * engine's targetFits counter with a table.
 */
#include <gtest/gtest.h>

#include <memory>

#include "NullEngineFixture.h"
#include "core/AppState.h"
#include "gfx/Camera.h"
#include "gfx/Raster.h"
#include "gfx/World.h"
#include "sfx/SfxRenderCallbacks.h"
#include "sfx/TCamera.h"

namespace {

// A null back end whose window is drawn at a size of its own, as on a HiDPI output.
int gDrawableWidth = 0, gDrawableHeight = 0;  // 0: no drawable size of its own

class HiDpiNullDevice : public gfx::null::NullDevice {
 public:
  bool GetDrawableSize(int* width, int* height) override {
    // On false the picture takes the window's size, as the steps before the HiDPI one expect.
    if (gDrawableWidth <= 0) return false;
    *width = gDrawableWidth;
    *height = gDrawableHeight;
    return true;
  }
};

std::unique_ptr<gfx::Device> CreateHiDpiNullDevice() { return std::make_unique<HiDpiNullDevice>(); }

// The menus' world and a race's cameras, as a race holds them.
class RenderTargets : public EngineFixture {
 protected:
  RenderTargets() : EngineFixture(CreateHiDpiNullDevice) {}
  void SetUp() override {
    InstallSfxRenderCallbacks();
    EngineFixture::SetUp();
    ASSERT_EQ(engine->CreateInterfaceWorld(), 1);
    const gfx::BBox box{{100, 100, 100}, {-100, -100, -100}};
    engine->trackWorld = gfx::World::Create(box);
    engine->objectsWorld = gfx::World::Create(box);
    NewRaceCameras();
  }
  void TearDown() override {
    EngineFixture::TearDown();
    // These globals outlive the fixture, and the first step counts on 640 x 480 at full scale.
    gWindowWidth = 640;
    gWindowHeight = 480;
    gRenderScale = 100;
    gDrawableWidth = gDrawableHeight = 0;
  }


 public:
  // As a track's load makes them: on the window's picture, whatever the render scale.
  void NewRaceCameras() {
    // SetUp's call finds no race camera; a later call first takes the old pair out of their
    // worlds. The objects camera goes before the race camera, whose frame it sits on.
    if (engine->raceCamera) {
      engine->objectsWorld->RemoveCamera(engine->objectsCamera);
      gfx::Camera::Destroy(engine->objectsCamera);
      engine->trackWorld->RemoveCamera(engine->raceCamera->camera);
      gRenderCallbacks.DeleteCamera(engine->raceCamera);
    }
    engine->raceCamera = new TCamera(engine->trackWorld, engine->cameraRaster, engine->depthRaster);
    engine->objectsCamera = gfx::Camera::Create();
    // One frame serves both cameras, so the objects are seen from where the track is.
    engine->objectsCamera->SetFrame(engine->raceCamera->GetFrame());
    // After a new race at half scale both cameras are back on the picture, so the next FitTargets
    // has to move them to the scene raster although no size changed.
    engine->objectsCamera->raster = engine->cameraRaster;
    engine->objectsCamera->zRaster = engine->depthRaster;
    engine->objectsWorld->AddCamera(engine->objectsCamera);
  }


 protected:
  // Where each camera draws after a picture's fit, and how large.
  void ExpectDrawnAt(int width, int height, int sceneWidth, int sceneHeight) {
    const gfx::Raster* picture = engine->cameraRaster;
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, width);
    EXPECT_EQ(picture->height, height);
    // The menus' camera stays on the full-size picture at any render scale; the two race cameras
    // are the ones that move to the scene raster.
    EXPECT_EQ(engine->interfaceCamera->camera->raster, picture);
    const gfx::Raster* scene = sceneWidth ? engine->sceneRaster : picture;
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->width, sceneWidth ? sceneWidth : width);
    EXPECT_EQ(scene->height, sceneHeight ? sceneHeight : height);
    EXPECT_EQ(engine->raceCamera->camera->raster, scene);
    EXPECT_EQ(engine->objectsCamera->raster, scene);
  }
};

TEST_F(RenderTargets, EachChangeOfWhatThePictureReadsRefitsItAndAPictureWithNothingChangedFitsNothing) {
  struct Step {
    const char* change;
    void (*apply)(RenderTargets&);
    int width, height, sceneWidth, sceneHeight;  // scene 0: drawn straight on the picture
  };
  // The steps add up, as nothing is reset between them: the HiDPI step still runs at half scale,
  // so 2560 x 1440 gives a 1280 x 720 scene.
  const Step steps[] = {
      {"the first picture", [](RenderTargets&) {}, 640, 480, 0, 0},
      {"the window resized",
       [](RenderTargets&) {
         gWindowWidth = 1280;
         gWindowHeight = 720;
       },
       1280, 720, 0, 0},
      {"the render scale at half", [](RenderTargets&) { gRenderScale = 50; }, 1280, 720, 640, 360},
      {"a new race's cameras", [](RenderTargets& t) { t.NewRaceCameras(); }, 1280, 720, 640, 360},
      {"a HiDPI drawable",
       [](RenderTargets&) {
         gDrawableWidth = 2560;
         gDrawableHeight = 1440;
       },
       2560, 1440, 1280, 720},
      {"the render scale at full", [](RenderTargets&) { gRenderScale = 100; }, 2560, 1440, 0, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.change);
    step.apply(*this);
    const uint64_t fits = engine->targetFits;
    engine->FitTargets();
    ExpectDrawnAt(step.width, step.height, step.sceneWidth, step.sceneHeight);
    EXPECT_EQ(engine->targetFits, fits + 1);
    engine->FitTargets();
    EXPECT_EQ(engine->targetFits, fits + 1) << "nothing changed since";
    ExpectDrawnAt(step.width, step.height, step.sceneWidth, step.sceneHeight);
  }
}

}  // namespace
