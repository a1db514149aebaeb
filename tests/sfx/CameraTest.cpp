#include <gtest/gtest.h>

#include <memory>

#include "SfxFixture.h"
#include "gfx/Camera.h"
#include "race/TEntity.h"
#include "sfx/TCamera.h"
#include "support/VectorExpect.h"

namespace {

using testsupport::ExpectNear;

class CameraTest : public SfxFixture {
 protected:
  void SetUp() override {
    SfxFixture::SetUp();
    camera = std::make_unique<TCamera>(world, raster, zRaster);
  }
  void TearDown() override {
    camera->Destroy();
    SfxFixture::TearDown();
  }

  std::unique_ptr<TCamera> camera;
};

TEST_F(CameraTest, MadeInItsWorldWithTheRastersAndLeavesItOnDestroy) {
  camera->Destroy();
  TCamera made(world, raster, zRaster);
  ASSERT_NE(made.camera, nullptr);
  ASSERT_NE(made.GetFrame(), nullptr);
  EXPECT_EQ(made.camera->GetFrame(), made.GetFrame());
  EXPECT_EQ(made.camera->raster, raster);
  EXPECT_EQ(made.camera->zRaster, zRaster);
  EXPECT_EQ(made.camera->GetWorld(), world);
  ASSERT_EQ(world->Cameras().size(), 1u);

  made.Destroy();
  EXPECT_TRUE(world->Cameras().empty());
  EXPECT_EQ(made.camera, nullptr);
  EXPECT_EQ(made.GetFrame(), nullptr);
  made.Destroy();  // a second destroy finds nothing left to free
}

TEST_F(CameraTest, FollowsItsTargetFromBehindAndAboveAndStaysPutWithout) {
  TEntity pod(kEntityPod, "Player1", nullptr, nullptr, 0);
  pod.clump = ClumpAt({10, 0, 20});
  // Posed as a pod on a road whose up is +y, its nose (-up) towards +z and its top (at) up.
  gfx::Matrix& pose = pod.clump->GetFrame()->MatrixForEdit();
  pose.right = {1, 0, 0};
  pose.up = {0, 0, -1};
  pose.at = {0, 1, 0};
  pod.clump->GetFrame()->UpdateObjects();
  TCamera follow(world, raster, zRaster);

  follow.Update();  // no target: the camera keeps its place
  ExpectNear(follow.GetFrame()->GetLTM().pos, {0, 0, 0});

  follow.SetTarget(&pod);
  EXPECT_EQ(follow.target, &pod);
  const gfx::Matrix& placed = follow.GetFrame()->GetLTM();
  ExpectNear(placed.pos, {15, 5, 25});
  ExpectNear(placed.at, gfx::Normalize(gfx::V3d{-5, -5, -5}));

  pod.clump->GetFrame()->Translate({0, 0, 10}, gfx::CombineOp::Postcombine);
  follow.Update();
  const gfx::Matrix& m = follow.GetFrame()->GetLTM();
  EXPECT_LT(m.pos.z, 30.0f) << "behind the target, which faces +z";
  EXPECT_GT(m.pos.y, 0.0f) << "above it";
  ExpectNear(m.at, gfx::Normalize(gfx::V3d{10, 0, 30} - m.pos));
  EXPECT_NEAR(gfx::Dot(m.right, m.up), 0, 1e-5f);

  follow.ClearTarget();
  const gfx::V3d before = follow.GetFrame()->GetLTM().pos;
  pod.clump->GetFrame()->Translate({0, 0, 50}, gfx::CombineOp::Postcombine);
  follow.Update();
  ExpectNear(follow.GetFrame()->GetLTM().pos, before);
  follow.Destroy();
}

TEST_F(CameraTest, SwitchViewCyclesTheThreeViews) {
  for (int expected : {1, 2, 0, 1}) {
    camera->SwitchView();
    EXPECT_EQ(camera->view, expected);
  }
}

TEST_F(CameraTest, EventsAreIgnoredWhileOffAndOnlyEightUnlocksASevenLock) {
  camera->eventsEnabled = 0;
  camera->SetEvent(1, 120);
  EXPECT_EQ(camera->collision, 0);
  EXPECT_EQ(camera->eventCode, 0);

  camera->eventsEnabled = 1;
  camera->SetEvent(1, 120);
  EXPECT_EQ(camera->collision, 1);
  EXPECT_EQ(camera->eventCode, 1);
  EXPECT_EQ(camera->eventValue, 120);

  camera->collision = 0;
  camera->SetEvent(7, 0);
  EXPECT_EQ(camera->locked, 1);
  for (int code : {1, 3, 7, 10}) camera->SetEvent(code, 5);
  EXPECT_EQ(camera->collision, 0) << "a locked camera takes no collision";
  EXPECT_EQ(camera->eventCode, 7);
  EXPECT_EQ(camera->locked, 1);

  camera->SetEvent(8, 0);
  EXPECT_EQ(camera->locked, 0);
  camera->SetEvent(3, 2);
  EXPECT_EQ(camera->eventCode, 3);
}

}  // namespace
