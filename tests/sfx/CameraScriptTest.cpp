/*
 * Runs small Lua scripts that call the camera functions and then reads the result from the C++
 * camera object. The camera is hooked into the render engine as its race camera, which is where
 * the functions look for it. Settings are held in one record per view and event, so most checks
 * are about which record a call wrote.
 */
#include <gtest/gtest.h>

#include "EffectScriptFixture.h"
#include "core/GameState.h"
#include "render/TRenderEngine.h"
#include "sfx/TCamera.h"
#include "support/VectorExpect.h"

namespace {

using testsupport::ExpectNear;

// The camera script functions act on the render engine's race camera, run from a script.
class CameraScriptTest : public EffectScriptTest {
 protected:
  void SetUp() override {
    EffectScriptTest::SetUp();
    camera = new TCamera(world, raster, zRaster);
    engine->raceCamera = camera;
  }
  void TearDown() override {
    // Unhooked before it is destroyed, so the engine holds no pointer to a deleted camera while
    // the base tears down.
    engine->raceCamera = nullptr;
    camera->Destroy();
    delete camera;
    gGameState = 0;
    EffectScriptTest::TearDown();
  }

  void Run(const std::string& lua) {
    WriteEffectScript("camera_test", lua);
    // The last argument forces a reload. The file name is the same for every run, so without it a
    // second Run in one test would execute nothing.
    ASSERT_TRUE(gTScriptManager->LoadScript("camera_test", "SFX\\", 1));
  }

  TCamera* camera = nullptr;
};

TEST_F(CameraScriptTest, ScriptsWriteTheRecordsOfTheirViewsAndEvents) {
  Run(R"(
    setCameraPositionInMode(0, 5, 2, 1)
    setCameraTargetInMode(1, 2, 3, 2)
    setCameraAmortiInMode(0.5, 1)
    setCameraPositionOnEventInMode(7, 8, 9, 7, 3)
    setCameraTargetOnEventInMode(4, 5, 6, 2, 0)
    setCameraAmortiOnEventInMode(0.25, 6, 2)
    setCameraRollOnEventInMode(0, 3, 1)
    setCameraPositionInMode(9, 9, 9, 4)
    setCameraAmortiOnEventInMode(0.75, 8, 1)
    cloneCameraConfig(0, 5)
    setCameraTurboMode(0.5, 1.5, 0.4)
    setShake(1, 2.5)
    setCamEffectOnTurbo(1)
    setCamEffectOnTurbo(0)
    setCameraOffset(1, 2, 3)
  )");
  // Config takes the view, then the event. A call without an event writes event 0 of its view, so
  // setCameraPositionInMode(0, 5, 2, 1) lands in Config(1, 0); with one,
  // setCameraPositionOnEventInMode(7, 8, 9, 7, 3) lands in Config(3, 7).
  ExpectNear(camera->Config(1, 0).position, {0, 5, 2});
  ExpectNear(camera->Config(2, 0).target, {1, 2, 3});
  EXPECT_FLOAT_EQ(camera->Config(1, 0).damping, 0.5f);
  ExpectNear(camera->Config(3, 7).position, {7, 8, 9});
  ExpectNear(camera->Config(0, 2).target, {4, 5, 6});
  EXPECT_FLOAT_EQ(camera->Config(2, 6).damping, 0.25f);
  EXPECT_EQ(camera->Config(1, 3).roll, 0);
  ExpectNear(camera->Config(1, 5).position, {0, 5, 2});  // cloned from event 0
  EXPECT_FLOAT_EQ(camera->Config(1, 5).damping, 0.5f);
  // All records are searched because an unchecked event 8 could spill into a neighbouring view's
  // record.
  for (const TCameraConfig& c : camera->configs) EXPECT_NE(c.damping, 0.75f) << "event 8 is out of range";
  EXPECT_FLOAT_EQ(camera->rampIn, 0.5f);
  EXPECT_FLOAT_EQ(camera->rampOut, 1.5f);
  EXPECT_FLOAT_EQ(camera->zoomAmount, 0.4f);
  EXPECT_EQ(camera->shakeRequest, 1);
  EXPECT_FLOAT_EQ(camera->shakeAmplitude, 2.5f);
  EXPECT_EQ(camera->turboZoomEnabled, 1) << "0 never clears it";
}

TEST_F(CameraScriptTest, SetCameraNeedsBothEntities) {
  Entity("Pod1", {0, 0, 0});
  Entity("Gate", {0, 0, 10});
  Run(R"(setCamera("Pod1", "Nobody"))");
  // The failed call leaves the view at 1; only when both names are found does it change to 3.
  EXPECT_EQ(camera->view, 1);
  EXPECT_TRUE(log.Contains("TScriptFncCamera: setCamera() error, entity is NULL"));
  Run(R"(setCamera("Pod1", "Gate"))");
  EXPECT_EQ(camera->view, 3);
  ASSERT_NE(camera->scriptedLookAt, nullptr);
  EXPECT_EQ(camera->scriptedLookAt->name, "Gate");
}

TEST_F(CameraScriptTest, WithoutARaceCameraTheFunctionsDoNothing) {
  engine->raceCamera = nullptr;
  Run(R"(
    setCameraPositionInMode(0, 5, 2, 1)
    setShake(1, 2)
    setCamera("a", "b")
  )");
  // The camera still exists but is unhooked, so its untouched values show that the calls had no
  // effect.
  EXPECT_EQ(camera->shakeRequest, 0);
  ExpectNear(camera->Config(1, 0).position, {0, 0, 0});
}

}  // namespace
