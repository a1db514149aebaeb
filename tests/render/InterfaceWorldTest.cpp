/*
 * Checks what CreateInterfaceWorld() builds, what a repeated call leaves alone, and what the
 * engine's destructor releases, all on the null back end. The fixture tests get a started engine
 * from NullEngineFixture and run inside a temporary directory, where they put the Setup.ini the
 * engine is to read. The teardown tests use no fixture, because the making or the destruction of
 * an engine is itself what they check. gTRenderEngine and the window size are globals that outlive
 * a test, so the code that changes them also puts them back.
 */
#include <gtest/gtest.h>

#include <memory>

#include "NullEngineFixture.h"
#include "core/AppState.h"
#include "core/GameState.h"
#include "gfx/Atomic.h"
#include "gfx/Camera.h"
#include "gfx/Clump.h"
#include "gfx/Light.h"
#include "gfx/Raster.h"
#include "gfx/Toolkit2d.h"
#include "gfx/World.h"
#include "game/GameMain.h"
#include "sfx/SfxRenderCallbacks.h"
#include "sfx/TCamera.h"
#include "sfx/TSFXManager.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/VectorExpect.h"
#include "gfx/Matrix.h"

namespace {

using testsupport::ExpectNear;
using testsupport::ScopedCurrentDir;
using testsupport::TempDir;

// The interface camera comes from the effects' library, as in the game.
class InterfaceWorld : public NullEngineFixture {
 protected:
  // The callbacks must be in place before a test calls CreateInterfaceWorld().
  void SetUp() override {
    InstallSfxRenderCallbacks();
    NullEngineFixture::SetUp();
  }
  // The first test enlarges the window; the size is put back once the engine is gone, so that
  // later tests start from 640 x 480.
  void TearDown() override {
    NullEngineFixture::TearDown();
    gWindowWidth = 640;
    gWindowHeight = 480;
  }
  // Must stay declared before cd, which is built from its path; members are destroyed in reverse
  // order, so cd goes first.
  TempDir dir;
  ScopedCurrentDir cd{dir.Path()};
};

TEST_F(InterfaceWorld, PlacesTheCameraBeforeTheOriginWithTheFocalOfSetupIni) {
  dir.Write("Setup.ini", "Camera_Interface_Focal 0.8\n");
  // The file and the window size are both set before the call, since the world takes its focal and
  // its raster sizes from them.
  gWindowWidth = 800;
  gWindowHeight = 600;
  ASSERT_EQ(engine->CreateInterfaceWorld(), 1);

  ASSERT_NE(engine->interfaceWorld, nullptr);
  const gfx::BBox& box = engine->interfaceWorld->BoundingBox();
  ExpectNear(box.inf, {0, 0, 0});
  ExpectNear(box.sup, {5000, 5000, 5000});
  ExpectNear(engine->interfaceOrigin, {0, 0, 0});

  ASSERT_NE(engine->cameraRaster, nullptr);
  ASSERT_NE(engine->depthRaster, nullptr);
  EXPECT_EQ(engine->cameraRaster->type, gfx::RasterType::kCamera);
  EXPECT_EQ(engine->depthRaster->type, gfx::RasterType::kZBuffer);
  EXPECT_EQ(engine->cameraRaster->width, 800);
  EXPECT_EQ(engine->depthRaster->height, 600);

  ASSERT_NE(engine->interfaceCamera, nullptr);
  gfx::Camera* camera = engine->interfaceCamera->camera;
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->GetWorld(), engine->interfaceWorld);
  EXPECT_EQ(camera->raster, engine->cameraRaster);
  EXPECT_EQ(camera->zRaster, engine->depthRaster);
  EXPECT_FLOAT_EQ(camera->viewWindow.x, 0.8f);
  // The height follows the window's proportions: 0.8 * 600 / 800 = 0.6.
  EXPECT_FLOAT_EQ(camera->viewWindow.y, 0.6f);
  EXPECT_FLOAT_EQ(camera->nearPlane, 0.05f);
  EXPECT_FLOAT_EQ(camera->farPlane, 1000);
  const gfx::Matrix& placed = engine->interfaceCamera->GetFrame()->GetLTM();
  // The camera stands on the z axis and looks back along it at the origin. Floats near 457 lie
  // about 3e-5 apart, so the tolerance allows some three steps of rounding.
  ExpectNear(placed.pos, {0, 0, 457}, 1e-4f);
  ExpectNear(placed.at, {0, 0, -1});

  // The 2D toolkit draws on the interface camera's frame buffer.
  float width = 0, height = 0;
  gfx::Get2dClipSize(&width, &height);
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);

  // Lights that light atomics only, black; the directional one turned 45 degrees about x.
  ASSERT_NE(engine->directionalLight, nullptr);
  ASSERT_NE(engine->ambientLight, nullptr);
  EXPECT_EQ(engine->directionalLight->GetType(), gfx::Light::Type::Directional);
  EXPECT_EQ(engine->ambientLight->GetType(), gfx::Light::Type::Ambient);
  EXPECT_EQ(engine->directionalLight->flags, gfx::kLightLightAtomics);
  EXPECT_EQ(engine->ambientLight->flags, gfx::kLightLightAtomics);
  EXPECT_EQ(engine->directionalLight->color.alpha, 0);
  EXPECT_EQ(engine->ambientLight->color.alpha, 1);
  EXPECT_EQ(engine->ambientLight->color.red, 0);
  ASSERT_NE(engine->directionalLight->GetFrame(), nullptr);
  // Comparing with RotationMatrix() keeps the sign convention of a turn out of the test.
  ExpectNear(engine->directionalLight->GetFrame()->GetLTM().at, gfx::RotationMatrix({1, 0, 0}, 45).at);
}

TEST_F(InterfaceWorld, WithoutTheFocalTheCameraKeepsItsOwnViewWindow) {
  // The view window a camera is made with.
  gfx::World* scratch = gfx::World::Create({{1, 1, 1}, {0, 0, 0}});
  // The expected window is read from a real camera instead of being written here, so the test
  // holds if that default changes. The camera goes before the world it was made with.
  auto* plain = new TCamera(scratch, nullptr, nullptr);
  const gfx::V2d made = plain->camera->viewWindow;
  plain->Destroy();
  delete plain;
  gfx::World::Destroy(scratch);

  struct Case {
    const char* setupIni;  // null: no file
    bool logged;
  };
  // The order of the cases matters: the file written for the second stays in the directory, so the
  // case without a file has to run first. Only a missing file is logged; a file without the
  // interface focal is accepted silently, and the call returns 1 either way.
  for (const Case& c : {Case{nullptr, true}, Case{"Camera_Other_Focal 2\n", false}}) {
    SCOPED_TRACE(c.setupIni ? c.setupIni : "no Setup.ini");
    if (c.setupIni) dir.Write("Setup.ini", c.setupIni);
    testsupport::LogCapture log;
    // Without this the second round would find the world of the first and keep it, and its
    // Setup.ini would go untested. In the first round there is no interface world yet.
    engine->DestroyWorlds();
    ASSERT_EQ(engine->CreateInterfaceWorld(), 1);
    EXPECT_EQ(log.Contains("Impossible de loader Setup.ini"), c.logged);
    EXPECT_EQ(engine->interfaceCamera->camera->viewWindow.x, made.x);
    EXPECT_EQ(engine->interfaceCamera->camera->viewWindow.y, made.y);
  }
}

TEST_F(InterfaceWorld, ASecondCallKeepsTheWorldItsCameraAndRasters) {
  ASSERT_EQ(engine->CreateInterfaceWorld(), 1);
  // Addresses are compared, so a world torn down and rebuilt with equal contents would normally
  // show up as a failure.
  gfx::World* world = engine->interfaceWorld;
  TCamera* camera = engine->interfaceCamera;
  gfx::Raster* raster = engine->cameraRaster;
  gfx::Light* light = engine->directionalLight;
  ASSERT_EQ(engine->CreateInterfaceWorld(), 1);
  EXPECT_EQ(engine->interfaceWorld, world);
  EXPECT_EQ(engine->interfaceCamera, camera);
  EXPECT_EQ(engine->cameraRaster, raster);
  EXPECT_EQ(engine->directionalLight, light);
  EXPECT_EQ(camera->camera->raster, engine->cameraRaster);
}

// The destructor takes every world down without touching what was added to them, and stops the
// kit; anything left over shows as a leak in the sanitizer build.
TEST(RenderEngineTeardown, ReleasesWorldsCamerasAndTheKitButNotTheirContents) {
  gfx::SetDeviceFactory(gfx::null::CreateNullDevice);
  // Declared outside the block because these objects have to outlive the engine, whose destructor
  // runs at the closing brace.
  gfx::Clump* clump = nullptr;
  gfx::Atomic* loose = nullptr;
  gfx::Light* light = nullptr;
  {
    TRenderEngine engine;
    ASSERT_EQ(engine.Open(nullptr), 1);
    ASSERT_EQ(engine.Start(), 1);
    // Made once the plugins are in, as the game's objects are.
    clump = gfx::Clump::Create();
    loose = gfx::Atomic::Create();
    light = gfx::Light::Create(gfx::Light::Type::Point);
    gTRenderEngine = &engine;
    InstallSfxRenderCallbacks();
    ASSERT_EQ(engine.CreateInterfaceWorld(), 1);
    const gfx::BBox box{{100, 100, 100}, {-100, -100, -100}};
    engine.trackWorld = gfx::World::Create(box);
    engine.objectsWorld = gfx::World::Create(box);
    // The race camera shares the rasters made for the interface camera, and the objects camera
    // shares the race camera's frame, so the teardown meets the same object through more than one
    // owner.
    engine.raceCamera = new TCamera(engine.trackWorld, engine.cameraRaster, engine.depthRaster);
    engine.objectsCamera = gfx::Camera::Create();
    engine.objectsCamera->SetFrame(engine.raceCamera->GetFrame());
    engine.objectsWorld->AddCamera(engine.objectsCamera);
    clump->AddAtomic(gfx::Atomic::Create());
    engine.interfaceWorld->AddClump(clump);
    engine.objectsWorld->AddAtomic(loose);
    engine.trackWorld->AddLight(light);
    // With the debug display on, PrintText() queues the text; nothing draws it, so the destructor
    // finds a queue that is not empty.
    gDisplayInfo = 1;
    ASSERT_EQ(engine.PrintText("left over", 0, 0, 0), 1);
    // Cleared while the engine still exists, or the global would point at a dead local object.
    gTRenderEngine = nullptr;
  }
  EXPECT_EQ(gfx::GetEngineState(), gfx::EngineState::kNone);
  // The objects are still alive but belong to no world, the clump's own atomic included; the test
  // then destroys them itself, after the kit has stopped.
  EXPECT_EQ(clump->GetWorld(), nullptr);
  EXPECT_EQ(clump->Atomics().front()->GetWorld(), nullptr);
  EXPECT_EQ(loose->GetWorld(), nullptr);
  EXPECT_EQ(light->GetWorld(), nullptr);
  gfx::Clump::Destroy(clump);
  gfx::Atomic::Destroy(loose);
  gfx::Light::Destroy(light);
}

TEST(RenderEngineTeardown, MakingTheGamesEngineCountsOnePodLight) {
  gfx::SetDeviceFactory(gfx::null::CreateNullDevice);
  // Any value but 1 would do: it shows that the count is set, not merely left as it was or raised
  // by one.
  gTSFX_PodLightCount = 5;
  ASSERT_EQ(CreateRenderEngine(), 1);
  EXPECT_EQ(gTSFX_PodLightCount, 1);
  // CreateRenderEngine() leaves the engine in the global, and the test has to delete it.
  delete gTRenderEngine;
  gTRenderEngine = nullptr;
}

}  // namespace
