/*
 * Checks the controllers that act on a physics body: hover ray, drag, propulsion, force and force
 * field. A test builds a cube, attaches a controller, usually calls its Step by hand with a fixed
 * step, and compares the body's new velocity with a value worked out beforehand. Gravity is off,
 * so the velocity a cube gains comes from its controller. The propulsion delay test runs the world
 * instead, which steps the controller without a direct call.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"
#include "physics/TPhyController.h"
#include "physics/TPhyRayController.h"
#include "physics/TPhyTrack.h"

namespace {

using physics_test::PhysicsTest;
using phyfixtures::ColPart;

// Step length, its inverse and the simulated time; the force test's second step of 0.02 s
// accordingly carries 0.03.
constexpr phys::StepInfo kStep{0.01f, 100.0f, 0.01};

class Controllers : public PhysicsTest {
 protected:
  Controllers() { gTPhyWorld->SetGravity(0, 0, 0); }

  // A flat track surface at z = 0 with the given part values, solid from the start.
  TPhyTrack* Ground(int hoverFlag, int kind) {
    ColPart part;
    part.name = "ground";
    part.hoverFlag = hoverFlag;
    part.kind = kind;
    part.surface = phys::SerializeCompactSurface(phyfixtures::FloorSurface(50, 0));
    Write("ground.COL", phyfixtures::ColFile({part}));
    track_ = std::make_unique<TPhyTrack>(Params("track"), "ground.COL", gTPhyWorld, nullptr);
    track_->BeforeStep();
    return track_.get();
  }

  // A hover ray straight down from the centre of a cube at height h.
  std::unique_ptr<TPhyRayController> Ray(TPhyObject* cube, float maxRepulsive = 1e20f, float maxAdhesive = 1e20f) {
    // The limits default to 1e20, far above the forces here, so clamping shows only in a test that
    // passes its own limit.
    return std::unique_ptr<TPhyRayController>(cube->CreateRayController(
        0, 0, -1, 0, 0, 0, 1, 0, maxRepulsive, maxAdhesive, 0.5f, 10, 2, 0.1f, 0.8f, 0, 0, cube->parts[0]));
  }

  std::unique_ptr<TPhyTrack> track_;
};

TEST_F(Controllers, HoverRayIsADampedSpringAboutItsRestLength) {
  Ground(1, 2);
  struct Case {
    float height;
    int sign;  // of the velocity change along z
  };
  // The ray balances at 1.5: a cube at 1.0 is pushed up and one at 2.0 pulled down.
  const Case cases[] = {{1.5f, 0}, {1.0f, 1}, {2.0f, -1}};
  for (const Case& c : cases) {
    TPhyObject* cube = Cube("pod", {0, 0, c.height});
    auto ray = Ray(cube);
    ray->Step(kStep);
    EXPECT_EQ(ray->hitting, 1);
    EXPECT_EQ(ray->shapeCode, 2);
    EXPECT_EQ(ray->hitPart, track_->parts[0]);
    EXPECT_NEAR(ray->hitDistance, c.height, 1e-5);
    const float vz = cube->parts[0]->LinearVelocity().z;
    if (c.sign == 0) EXPECT_NEAR(vz, 0, 1e-3) << c.height;
    else EXPECT_GT(vz * c.sign, 0.5f) << c.height;
    objects_.clear();
  }
}

TEST_F(Controllers, HoverRayForcesStayWithinTheirLimits) {
  Ground(1, 0);
  TPhyObject* low = Cube("low", {0, 0, 0.9f});
  auto push = Ray(low, 50.0f, 1e20f);
  push->Step(kStep);
  EXPECT_NEAR(low->parts[0]->LinearVelocity().z, 50.0f * 0.01f, 1e-4);  // mass 1: Δv = J
  // Set 3 units aside to keep clear of the first cube. At 2.5 the ray is stretched, and the
  // adhesive limit gives -20 × 0.01 = -0.2.
  TPhyObject* high = Cube("high", {3, 0, 2.5f});
  auto pull = Ray(high, 1e20f, 20.0f);
  pull->Step(kStep);
  EXPECT_NEAR(high->parts[0]->LinearVelocity().z, -20.0f * 0.01f, 1e-4);
}

TEST_F(Controllers, NonReactingSurfaceSetsTheShapeButPushesNothing) {
  TPhyObjectParams fixed = Params("slab");
  fixed.FlagDImmobilite = 1;
  Object("slab.COL", {ColPart::Box("slab", {-5, -5, -1}, {5, 5, 0}, 0, 4)}, fixed);
  TPhyObject* cube = Cube("pod", {0, 0, 1.0f});
  auto ray = Ray(cube);
  // A marker value: the step must leave the old distance alone when the surface does not count as
  // a hit.
  ray->hitDistance = 7;
  ray->Step(kStep);
  EXPECT_EQ(ray->hitting, 0);
  EXPECT_EQ(ray->shapeCode, 4);
  EXPECT_EQ(ray->hitPart, nullptr);
  EXPECT_EQ(ray->hitDistance, 7.0f);
  EXPECT_EQ(cube->parts[0]->LinearVelocity().z, 0.0f);
}

TEST_F(Controllers, DisabledRayKeepsCastingAndMissKeepsTheLastResults) {
  Ground(1, 1);
  TPhyObject* cube = Cube("pod", {0, 0, 1.0f});
  auto ray = Ray(cube);
  // Disabling stops only the push; the cast still fills hitting and hitDistance.
  ray->enabled = 0;
  ray->Step(kStep);
  EXPECT_EQ(ray->hitting, 1);
  EXPECT_NEAR(ray->hitDistance, 1.0f, 1e-5);
  EXPECT_EQ(cube->parts[0]->LinearVelocity().z, 0.0f);
  cube->parts[0]->SetPose({{0, 0, 20}, {}});  // out of reach
  // A miss clears hitting and hitPart but not shapeCode or hitDistance, so those two are current
  // only while hitting is 1.
  ray->Step(kStep);
  EXPECT_EQ(ray->hitting, 0);
  EXPECT_EQ(ray->hitPart, nullptr);
  EXPECT_EQ(ray->shapeCode, 1);
  EXPECT_NEAR(ray->hitDistance, 1.0f, 1e-5);
}

TEST_F(Controllers, RayNeverMeetsItsOwnObject) {
  Ground(1, 0);
  TPhyObject* cube = Cube("pod", {0, 0, 1.0f});
  auto ray = Ray(cube);
  EXPECT_EQ(ray->CastRay(), 1);
  EXPECT_NEAR(ray->hitDistance, 1.0f, 1e-5);  // from the cube's centre, through its own hull
}

TEST_F(Controllers, DragGrowsWithTheSquareOfTheSpeed) {
  TPhyObject* cube = Cube("c", {});
  phys::Body& body = *cube->parts[0];
  TPhyDragController drag(body);
  drag.coefficient = 0.001f;
  drag.extra2 = 0.001f;
  drag.Step(kStep);
  EXPECT_EQ(phys::Length(body.LinearVelocity()), 0.0f);
  for (float v : {10.0f, 20.0f}) {
    body.SetLinearVelocity({v, 0, 0});
    drag.Step(kStep);
    // The coefficient is the sum 0.001 + 0.001 = 0.002, so a speed of 10 loses about 0.052 and 20
    // loses about 0.207, four times as much.
    EXPECT_NEAR(v - body.LinearVelocity().x, v * v * 0.01f * 0.002f * 25.92f, 1e-4) << v;
  }
  EXPECT_FLOAT_EQ(drag.currentCoefficient, 0.002f);
  drag.useSum = 0;
  drag.alternativeCoefficient = 0.5f;
  drag.Step(kStep);
  EXPECT_FLOAT_EQ(drag.currentCoefficient, 0.5f);
}

TEST_F(Controllers, PropulsionGripsWithinTheSkidSpeedAndSlidesBeyond) {
  TPhyObject* cube = Cube("c", {});
  phys::Body& body = *cube->parts[0];
  TPhyPropulsionController grip(body);
  grip.maxSpeed = 30;
  grip.extraSpeed1 = 6;  // limit 36 km/h = 10 units/s
  grip.factorWithin = 0.5f;
  grip.factorBeyond = 0.1f;
  grip.factorBeyondLatched = 0.9f;
  // Only the sideways x speed is held against the limit: exactly 10 is still within, though the
  // whole speed is about 10.44. The factor 0.5 then halves x and leaves y alone.
  body.SetLinearVelocity({10, 3, 0});
  grip.Latch();  // within the threshold: the latch is held but not engaged
  grip.Step(kStep);
  EXPECT_NEAR(body.LinearVelocity().x, 5, 1e-4);
  EXPECT_NEAR(body.LinearVelocity().y, 3, 1e-5);
  EXPECT_EQ(grip.beyond, 0);
  EXPECT_EQ(grip.latchEngaged, 0);
  body.SetLinearVelocity({-20, 0, 0});
  // Beyond the limit the unlatched factor applies, -20 × (1 - 0.1) = -18, because Latch was called
  // while the body was within.
  grip.Step(kStep);
  EXPECT_NEAR(body.LinearVelocity().x, -18, 1e-4);
  EXPECT_EQ(grip.beyond, 1);
  // A latch already held does not engage later by itself: it is released and taken again while
  // beyond is 1. Then 0.9 applies and -18 becomes -1.8.
  grip.Unlatch();
  grip.Latch();
  EXPECT_EQ(grip.latchEngaged, 1);
  grip.Step(kStep);
  EXPECT_NEAR(body.LinearVelocity().x, -1.8f, 1e-4);
}

TEST_F(Controllers, PropulsionDelayCountsSimulatedTime) {
  TPhyObject* cube = Cube("c", {});
  phys::Body& body = *cube->parts[0];
  TPhyPropulsionController grip(body);
  grip.factorBeyond = 1;
  // The delay is in milliseconds: 0.49 s of running changes nothing, and 0.02 s more passes it.
  grip.SetDelay(500);
  body.SetLinearVelocity({4, 0, 0});
  Run(0.49f);
  EXPECT_NEAR(body.LinearVelocity().x, 4, 1e-5);
  Run(0.02f);
  EXPECT_NEAR(body.LinearVelocity().x, 0, 1e-4);
}

TEST_F(Controllers, ForcePushesTheSameImpulseEveryStep) {
  TPhyObject* cube = Cube("c", {}, 2.0f);
  TPhyForceController force(*cube->parts[0]);
  force.magnitude = 1;
  force.direction = {0, 0, 3};
  force.Step(kStep);
  // Twice the step length but the same push: each step adds 1 / 2 = 0.5 for mass 2, and the
  // direction's length of 3 has no effect.
  force.Step({0.02f, 50.0f, 0.03});
  EXPECT_NEAR(cube->parts[0]->LinearVelocity().z, 1.0f, 1e-5);
  force.direction = {};
  force.Step(kStep);
  EXPECT_NEAR(cube->parts[0]->LinearVelocity().z, 1.0f, 1e-5);
}

TEST_F(Controllers, ForceFieldBuildsUpWithSpeedAlongIt) {
  TPhyObject* a = Cube("a", {});
  TPhyForceFieldController full(*a->parts[0], 100, 0, 0, {1, 0, 0});
  full.Step(kStep);
  full.Step(kStep);
  EXPECT_NEAR(a->parts[0]->LinearVelocity().x, 2.0f, 1e-4);

  TPhyObject* b = Cube("b", {10, 0, 0});
  TPhyForceFieldController building(*b->parts[0], 100, 36, 1, {10, 0, 5});  // centre above the body
  building.Step(kStep);
  EXPECT_NEAR(b->parts[0]->LinearVelocity().z, 1.0f, 1e-4);  // the first step pushes in full
  EXPECT_NEAR(building.lastDirection.z, 1.0f, 1e-6);
  building.Step(kStep);
  // The body moves at 1 unit/s, or 3.6 km/h, so the second push is 1 - exp(-0.1), about 0.095 of
  // the full one.
  const float scaled = 1.0f * (1 - std::exp(-3.6f * 1.0f / 36));
  EXPECT_NEAR(b->parts[0]->LinearVelocity().z, 1.0f + scaled, 1e-4);
}

}  // namespace
