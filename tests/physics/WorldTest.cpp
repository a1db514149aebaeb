/*
 * Tests the physics world itself: creating its environment, turning clock time into fixed steps of
 * 0.01, and filtering collisions in a network world. AdvanceTime and SetTime only move the clock;
 * Simulate then runs the steps needed to reach it.
 */
#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "physics/TCollisionListener.h"

namespace {

using physics_test::PhysicsTest;
using phyfixtures::ColPart;

TEST(World, EnvironmentIsMadeOnceWithItsGravity) {
  TPhyWorld world;
  EXPECT_EQ(world.environment, nullptr);
  EXPECT_EQ(world.GetTime(), 0.0f);
  ASSERT_NE(world.collisionListener, nullptr);
  EXPECT_EQ(world.CreateEnvironment(0, 0, -9.81f), 1);
  // The refused second call changes nothing, as the gravity read next shows; SetGravity is the way
  // to alter it later.
  EXPECT_EQ(world.CreateEnvironment(1, 2, 3), 0);
  EXPECT_FLOAT_EQ(world.environment->Gravity().z, -9.81f);
  world.SetGravity(0, 1, 0);
  EXPECT_FLOAT_EQ(world.environment->Gravity().y, 1);
}

TEST(World, ClockSplitsIntoWholeSecondsAndFraction) {
  TPhyWorld world;
  world.CreateEnvironment(0, 0, 0);
  world.Simulate();
  EXPECT_EQ(world.environment->StepCount(), 0u);
  EXPECT_FLOAT_EQ(world.AdvanceTime(0.5f), 0.5f);
  world.Simulate();
  EXPECT_EQ(world.environment->StepCount(), 50u);
  world.AdvanceTime(0);  // a frame time of 0 has nothing to simulate
  world.Simulate();
  EXPECT_EQ(world.environment->StepCount(), 50u);
  world.SetTime(12.75f);
  world.Simulate();
  // The count is a total: Simulate continues from step 50 up to 12.75 / 0.01 = 1275.
  EXPECT_EQ(world.environment->StepCount(), 1275u);
  EXPECT_DOUBLE_EQ(world.environment->Time(), 12.75);
}

TEST(World, SimulatingWithoutEnvironmentDoesNothing) {
  TPhyWorld world;
  world.AdvanceTime(1);
  world.Simulate();
  EXPECT_EQ(world.environment, nullptr);
}

class NetworkWorld : public PhysicsTest {
 protected:
  NetworkWorld() {
    // Replaces the global world before a test builds any object in it.
    delete gTPhyWorld;
    gTPhyWorld = new TPhyWorld;
    gTPhyWorld->CreateEnvironment(0, 0, -10, true);
  }
  TPhyObject* FixedFloor() {
    TPhyObjectParams p = Params("floor");
    p.FlagDImmobilite = 1;
    return Object("floor.COL", {ColPart::Box("floor", {-10, -10, -1}, {10, 10, 0})}, p);
  }
};

TEST_F(NetworkWorld, OnlyPairsWithAPodBodyCollide) {
  FixedFloor();
  TPhyObject* crate = Cube("crate", {0, 0, 1});
  TPhyObject* pod = Cube("pod", {3, 0, 1});
  static_cast<TPhyPartRecord*>(pod->parts[0]->ClientData())->kind = kPodPartKind;
  pod->parts[0]->EnableCollisionDetection(false);  // asks the filter again with the new kind
  pod->parts[0]->EnableCollisionDetection(true);
  Run(1.0f);
  // The crate has fallen through the floor, whose underside is at -1, while the pod rests on top
  // with its centre at 0.5.
  EXPECT_LT(crate->parts[0]->Pose().position.z, -1.0f);
  EXPECT_NEAR(pod->parts[0]->Pose().position.z, 0.5f, 0.05);
}

}  // namespace
