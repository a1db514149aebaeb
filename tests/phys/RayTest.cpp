#include <gtest/gtest.h>

#include "KitFixture.h"

namespace {

using namespace physkit_test;

TEST(Rays, ClosestHitWithDistanceAndNormal) {
  phys::Environment env({0, 0, 0});
  phys::Body* floor = Floor(env);
  Cube(env, {0, 0, 3});  // bottom face at z = 2.5
  phys::RayHit hit;
  ASSERT_TRUE(env.CastRay({0, 0, 10}, {0, 0, -1}, 20, {}, &hit));
  EXPECT_NEAR(hit.distance, 6.5f, 0.02);  // the hull's margin is all the slack there is
  ASSERT_TRUE(env.CastRay({10, 0, 10}, {0, 0, -1}, 20, {}, &hit));
  EXPECT_EQ(hit.body, floor);
  EXPECT_NEAR(hit.distance, 10.0f, 1e-4);
  EXPECT_NEAR(hit.normal.z, 1.0f, 1e-5);
  EXPECT_FALSE(env.CastRay({10, 0, 10}, {0, 0, -1}, 9.5f, {}, &hit));
  EXPECT_FALSE(env.CastRay({10, 0, 10}, {0, 0, 1}, 100, {}, &hit));
}

TEST(Rays, LeaveOutGivenBodiesSwitchedOffBodiesAndPhantoms) {
  phys::Environment env({0, 0, 0});
  phys::Body* floor = Floor(env);
  phys::Body* self = Cube(env, {0, 0, 3});
  phys::Body* off = Cube(env, {0, 0, 5});
  off->EnableCollisionDetection(false);
  phys::Body* ghost = Cube(env, {0, 0, 1});
  ghost->ConvertToPhantom(nullptr);
  const phys::Body* exclude[] = {self};
  phys::RayHit hit;
  ASSERT_TRUE(env.CastRay({0, 0, 3}, {0, 0, -1}, 20, exclude, &hit));
  EXPECT_EQ(hit.body, floor);
  EXPECT_NEAR(hit.distance, 3.0f, 1e-4);
}

// A body that stands still keeps its box from step to step, until the game moves it.
TEST(Rays, MeetAStillBodyWhereTheGameLastPutIt) {
  for (const bool frozen : {true, false}) {
    SCOPED_TRACE(frozen ? "frozen" : "unmovable");
    phys::Environment env({0, 0, -9.81f});
    phys::Body* floor = Floor(env);
    phys::Body* cube = Cube(env, {0, 0, 3});
    if (frozen) cube->EnableSimulation(false);
    else cube->SetUnmovable(true);
    double time = 0;
    const auto steps = [&](int count) { env.SimulateUntil(0, time += count * double(phys::Environment::kStepSeconds)); };
    steps(5);
    cube->SetPose({{20, 0, 3}, {}});
    for (const int count : {1, 3}) {
      steps(count);
      phys::RayHit hit;
      ASSERT_TRUE(env.CastRay({20, 0, 10}, {0, 0, -1}, 20, {}, &hit));
      EXPECT_EQ(hit.body, cube);
      ASSERT_TRUE(env.CastRay({0, 0, 10}, {0, 0, -1}, 20, {}, &hit));
      EXPECT_EQ(hit.body, floor);
    }
  }
}

TEST(Rays, ADroppedBodyComesToRestOnATrackMesh) {
  phys::Environment env({0, 0, -9.81f});
  phys::Body* track = Floor(env, "track");
  phys::Body* cube = Cube(env, {2, 3, 4}, 5.0f);
  env.SimulateUntil(4, 0);
  EXPECT_NEAR(cube->Pose().position.z, 0.5f, 0.02);
  EXPECT_LT(phys::Length(cube->LinearVelocity()), 1e-2);
  phys::RayHit hit;
  ASSERT_TRUE(env.CastRay({-7.25f, 11.5f, 42.125f}, {0, 0, -1}, 100, {}, &hit));
  EXPECT_EQ(hit.body, track);
  EXPECT_NEAR(hit.distance, 42.125f, 1e-4);
}

}  // namespace
