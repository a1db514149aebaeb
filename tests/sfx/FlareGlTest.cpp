// A light streak drawn by the render engine on the GL back end and read back: it adds its light
// over what lies behind it, and whatever stands between it and the camera hides it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "../render/GlFixture.h"
#include "../render/NullEngineFixture.h"
#include "../render/SquareAtomic.h"
#include "core/GameState.h"
#include "demodata/DemoEffects.h"
#include "gfx/Camera.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "gfx/World.h"
#include "modelwriter/ModelWriter.h"
#include "render/AtomicRenderModes.h"
#include "render/TRenderEngine.h"
#include "render/TSortedAtomics.h"
#include "sfx/TCamera.h"
#include "sfx/TSFXManager.h"
#include "sfx/TSFX_Flare.h"
#include "support/TempDir.h"

namespace {

// The race's cameras on one 640 x 480 picture, looking along +z from the origin; a flare
// trailing the atomic "tip" of a clump 20 units ahead, which swings up and down every step.
class FlareGl : public EngineFixture {
 protected:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;

  FlareGl() : EngineFixture(gfx::gl::CreateGlDevice) {}

  void SetUp() override {
    EngineFixture::SetUp();
    ASSERT_TRUE(demodata::WriteDemoEffects(dir.Path().string()));
    gGameState = 2;
    picture = gfx::RasterCreate(kWidth, kHeight, 32, gfx::RasterType::kCamera);
    depth = gfx::RasterCreate(kWidth, kHeight, 24, gfx::RasterType::kZBuffer);
    engine->raceCamera = new TCamera(nullptr, picture, depth);
    engine->objectsWorld = gfx::World::Create({{1000, 1000, 1000}, {-1000, -1000, -1000}});
    engine->objectsCamera = gfx::Camera::Create();
    engine->objectsCamera->SetFrame(gfx::Frame::Create());
    engine->objectsCamera->raster = picture;
    engine->objectsCamera->zRaster = depth;
    engine->objectsCamera->viewWindow = engine->raceCamera->camera->viewWindow = {0.5f, 0.375f};
    engine->objectsWorld->AddCamera(engine->objectsCamera);
    gTSFXManager = &manager;

    parent = gfx::Clump::Create();
    parent->SetFrame(gfx::Frame::Create());
    parent->GetFrame()->Translate({0, 0, 20}, gfx::CombineOp::Replace);
    gfx::Frame* tip = gfx::Frame::Create();
    parent->GetFrame()->AddChild(tip);
    gfx::Material* material = modelwriter::BuildMaterial("tip", {255, 255, 255, 255});
    gfx::Geometry* geometry =
        modelwriter::BuildGeometry(modelwriter::BoxMesh({-0.01f, -0.01f, -0.01f}, {0.01f, 0.01f, 0.01f}), {material});
    gfx::Material::Destroy(material);
    modelwriter::AddAtomic(*parent, tip, geometry, "tip");
    gfx::Geometry::Destroy(geometry);
  }

  void TearDown() override {
    manager.DeleteAll();
    gTSFXManager = nullptr;
    gSortedAtomics.Clear();
    gfx::Clump::Destroy(parent);
    DestroyAtomicsWithFrames(occluders);
    engine->raceCamera->Destroy();
    delete engine->raceCamera;
    engine->raceCamera = nullptr;
    gfx::Frame* f = engine->objectsCamera->GetFrame();
    gfx::Camera::Destroy(engine->objectsCamera);
    gfx::Frame::Destroy(f);
    engine->objectsCamera = nullptr;
    gfx::World::Destroy(engine->objectsWorld);
    engine->objectsWorld = nullptr;
    gfx::RasterDestroy(picture);
    gfx::RasterDestroy(depth);
    gGameState = 0;
    EngineFixture::TearDown();
  }

  // Steps and draws a few race frames, the tip swinging 3 units each step: a streak a unit wide
  // (a third of the way moved) between y = -1.5 and 1.5.
  void Frames(int n = 4) {
    for (int i = 0; i < n; ++i) {
      swing = -swing;
      parent->Atomics()[0]->GetFrame()->Translate({0, swing, 0}, gfx::CombineOp::Replace);
      engine->RenderRace();
    }
  }

  // An opaque grey square at depth 10 centred at (x, 0), hiding what lies behind it.
  void Occlude(float x, float half) {
    gfx::Material* grey = gfx::Material::Create();
    grey->color = {40, 40, 40, 255};
    gfx::Atomic* square = CreateSquareAtomic(10, half, gfx::kGeometryModulateMaterialColor, grey);
    square->GetFrame()->Translate({x, 0, 0}, gfx::CombineOp::Postcombine);
    AtomicSetRenderMode(square, kRenderModeOpaque);
    engine->objectsWorld->AddAtomic(square);
    occluders.push_back(square);
  }

  // The light at a pixel: the sum of its colour channels.
  int Brightness(int x, int y) {
    const std::vector<int> rgba = ReadPixel(*picture, x, y);
    return rgba.size() == 4 ? rgba[0] + rgba[1] + rgba[2] : -1;
  }

  testsupport::TempDir dir;
  testsupport::ScopedCurrentDir cd{dir.Path()};
  TSFXManager manager;
  gfx::Raster* picture = nullptr;
  gfx::Raster* depth = nullptr;
  gfx::Clump* parent = nullptr;
  std::vector<gfx::Atomic*> occluders;
  float swing = 1.5f;
};

TEST_F(FlareGl, AStreakShinesUntilSomethingStandsBetweenItAndTheCamera) {
  auto* flare = new TSFX_Flare("tip", "", "");
  flare->SetClump(parent);
  ASSERT_EQ(manager.AddSFX("flare", flare), 1);
  flare->SetActive(1);
  Frames();
  // The streak stands in the middle of the picture on the black clear; its sides stay dark.
  const int lit = Brightness(kWidth / 2, kHeight / 2);
  EXPECT_GT(lit, 500) << "additive light of the strip's warm white";
  EXPECT_LT(Brightness(kWidth / 2 + 60, kHeight / 2), 10);

  // A square covering the streak's -x half (the camera's right axis points to the left of its
  // picture): that half shows the square alone, the other shines as before.
  Occlude(-5.01f, 5);
  Frames();
  EXPECT_EQ(Brightness(kWidth / 2 + 4, kHeight / 2), 120) << "the square's grey alone";
  EXPECT_EQ(Brightness(kWidth / 2 - 4, kHeight / 2), lit);
  // Covered whole, the streak gives no light.
  Occlude(5.01f, 5);
  Frames();
  for (int x : {kWidth / 2 - 4, kWidth / 2 + 4}) EXPECT_EQ(Brightness(x, kHeight / 2), 120) << x;

  // Stopped, it leaves the picture.
  DestroyAtomicsWithFrames(occluders);
  occluders.clear();
  flare->SetActive(0);
  Frames();
  EXPECT_LT(Brightness(kWidth / 2, kHeight / 2), 10);
}

}  // namespace
