/*
 * Drives a phys::Environment by absolute time and checks what each call leaves behind. Steps of
 * 0.01 s run until they reach the time asked for; StepPose then gives the last step and Pose a
 * place between the last two. Small worlds with one body cover gravity, freezing, damping and
 * mass. The last test builds two equal Scenes, takes both through the same frames and compares
 * their bodies bit for bit.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "KitFixture.h"
#include "phys/Controller.h"
#include "phys/Joints.h"
#include "phys/Values.h"

namespace {

using namespace physkit_test;

// Steps are rounded up, so the world is at or past the time asked for: 0.005 s already needs step
// 1, 0.01 s needs no more, and 0.025 s needs 3. Asking for the same time again runs nothing.
// Time() answers with the time asked for, not with the time the steps have reached.
TEST(Stepping, RunsWholeStepsUpToTheAbsoluteTime) {
  phys::Environment env({0, 0, -10});
  struct Case {
    double whole, fraction;
    uint64_t steps;
  };
  // Each case continues from the one before: the count is the total.
  const Case cases[] = {{0, 0.0, 0}, {0, 0.005, 1}, {0, 0.01, 1}, {0, 0.025, 3}, {0, 0.025, 3}, {1, 0.0, 100},
                        {12, 0.75, 1275}};
  for (const Case& c : cases) {
    env.SimulateUntil(c.whole, c.fraction);
    EXPECT_EQ(env.StepCount(), c.steps) << c.whole << " + " << c.fraction;
    EXPECT_DOUBLE_EQ(env.Time(), c.whole + c.fraction);
  }
}

TEST(Stepping, PoseIsInterpolatedBetweenTheLastTwoSteps) {
  phys::Environment env({0, 0, -10});
  phys::Body* cube = Cube(env, {0, 0, 100});
  env.SimulateUntil(0, 0.02);
  // The place after step 2, the older end of the interpolation below.
  const float z1 = cube->StepPose().position.z;
  env.SimulateUntil(0, 0.025);  // runs step 3, shows halfway between steps 2 and 3
  const float z2 = cube->StepPose().position.z;
  EXPECT_EQ(env.StepCount(), 3u);
  EXPECT_NEAR(cube->Pose().position.z, (z1 + z2) / 2, 1e-4);
  // The time has now caught up with step 3, so Pose and StepPose agree.
  env.SimulateUntil(0, 0.03);
  EXPECT_FLOAT_EQ(cube->Pose().position.z, z2);
}

TEST(Stepping, GravityAcceleratesFreeBodiesAndSetPoseMovesAtOnce) {
  phys::Environment env({0, 0, -10});
  phys::Body* cube = Cube(env, {0, 0, 100});
  env.SimulateUntil(1, 0);
  // 100 steps of 0.01 s add -0.1 each.
  EXPECT_NEAR(cube->LinearVelocity().z, -10.0f, 1e-3);
  // Both poses must jump together: if only the step's pose moved, Pose would slide from the old
  // place to the new one.
  cube->SetPose({{5, 6, 7}, {}});
  EXPECT_FLOAT_EQ(cube->Pose().position.x, 5);
  EXPECT_FLOAT_EQ(cube->StepPose().position.z, 7);
  env.SetGravity({0, 0, 0});
  EXPECT_FLOAT_EQ(env.Gravity().z, 0);
}

TEST(Stepping, FrozenBodiesStayWhereTheyAre) {
  phys::Environment env({0, 0, -10});
  phys::Body* cube = Cube(env, {0, 0, 10});
  cube->EnableSimulation(false);
  env.SimulateUntil(0, 0.5);
  EXPECT_FLOAT_EQ(cube->Pose().position.z, 10);
  cube->EnableSimulation(true);
  // Half a second of free fall is about 1.25 m, well past the 0.5 m asked for, and shows that the
  // freeze can be undone.
  env.SimulateUntil(1, 0);
  EXPECT_LT(cube->Pose().position.z, 9.5f);
}

TEST(Stepping, DampingSlowsPerStepAndPerAxis) {
  phys::Environment env({0, 0, 0});
  phys::BodySettings s = At({});
  s.linearDamping = 10;
  s.rotationDamping = {10, 0, 0};
  phys::Body* ball = env.CreateBallBody(s, 0.5f);
  ball->SetLinearVelocity({1, 0, 0});
  ball->SetAngularVelocity({1, 1, 0});
  env.SimulateUntil(0, 0.01);
  // One step divides the speed by 1 + damping * dt = 1 + 10 * 0.01. The tolerance is tight enough
  // to tell 0.90909 from the 0.9 of a plain subtraction and the 0.90484 of an exponential.
  EXPECT_NEAR(ball->LinearVelocity().x, 1 / 1.1f, 1e-5);
  EXPECT_NEAR(ball->AngularVelocity().x, 1 / 1.1f, 1e-4);
  EXPECT_NEAR(ball->AngularVelocity().y, 1.0f, 1e-4);
}

TEST(Stepping, MassChangesScaleInertiaAndRefuseZero) {
  phys::Environment env({0, 0, 0});
  phys::Body* cube = Cube(env, {}, 2.0f);
  const phys::Vec3 inertia = cube->Inertia();
  EXPECT_TRUE(cube->SetMass(4.0f));
  EXPECT_FLOAT_EQ(cube->Inertia().x, inertia.x * 2);
  EXPECT_FLOAT_EQ(cube->InverseMass(), 0.25f);
  // A refused mass must leave the old one in force, as the check for 4 shows.
  EXPECT_FALSE(cube->SetMass(0.0f));
  EXPECT_FALSE(cube->SetMass(-1.0f));
  EXPECT_FLOAT_EQ(cube->Mass(), 4.0f);
  cube->SetUnmovable(true);
  // Unmovable is expressed as an inverse mass of 0; the real mass is kept aside and comes back
  // when the body is released.
  EXPECT_EQ(cube->InverseMass(), 0.0f);
  cube->SetUnmovable(false);
  EXPECT_FLOAT_EQ(cube->InverseMass(), 0.25f);
}

// A busy little world: a stack of cubes on a floor, a ball thrown in, a controller pushing, an
// actuator, a spring and a hinge.
struct Scene {
  struct Push : phys::Controller {
    using Controller::Controller;
    void Step(const phys::StepInfo& step) override {
      // Scaled by dt, the impulse acts as a steady force of 3 along x. It is applied off the
      // centre, so it turns the cube as well as pushing it.
      ControlledBody()->ApplyImpulse(ControlledBody()->StepPose().position + phys::Vec3{0, 0.1f, 0.2f},
                                     {step.dt * 3, 0, 0});
    }
    int Priority() const override { return 1; }
  };
  // Declared first and so destroyed last: the controller, actuator, spring and hinge below go
  // before the world and bodies they act on.
  phys::Environment env{{0, 0, -9.81f}};
  std::vector<phys::Body*> bodies;
  std::unique_ptr<Push> push;
  std::unique_ptr<phys::ForceActuator> actuator;
  std::unique_ptr<phys::Spring> spring;
  std::unique_ptr<phys::HingeJoint> hinge;
  Scene() {
    Floor(env);
    // Each cube starts 0.01 above the one below and 0.1 further along x, so the leaning stack has
    // contacts to work out from the start.
    for (int i = 0; i < 5; ++i) bodies.push_back(Cube(env, {0.1f * i, 0, 0.5f + 1.01f * i}));
    phys::Body* ball = env.CreateBallBody(At({-5, 0, 2}, 3.0f), 0.4f);
    ball->SetLinearVelocity({6, 0, 1});
    bodies.push_back(ball);
    push = std::make_unique<Push>(*bodies[0]);
    phys::ControlValue* thrust = env.CreateControlValue("thrust", 2.5f);
    actuator = std::make_unique<phys::ForceActuator>(*bodies[4], phys::Vec3{0.3f, 0, 0}, phys::Vec3{0, 0.2f, 0.1f},
                                                     *thrust);
    spring = std::make_unique<phys::Spring>(*bodies[3], phys::Vec3{0.5f, 0, 0}, *ball, phys::Vec3{}, 20, 2, 1);
    phys::Body* door = Cube(env, {8, 0, 3});
    hinge = env.CreateHinge(*door, nullptr, {8, 0.5f, 3}, {0, 0, 1});
    hinge->EnableMotor(1.5f, 5);
    bodies.push_back(door);
  }
};

TEST(Stepping, RepeatRunsAreBitIdentical) {
  Scene a, b;
  for (int frame = 1; frame <= 300; ++frame) {
    // Whole seconds and the rest are passed apart: frame 61 gives 1 and 1/60. Frames of 1/60 s do
    // not line up with steps of 1/100 s, so a frame runs one or two steps and most poses compared
    // are interpolated ones.
    a.env.SimulateUntil(frame / 60, (frame % 60) / 60.0);
    b.env.SimulateUntil(frame / 60, (frame % 60) / 60.0);
  }
  for (size_t i = 0; i < a.bodies.size(); ++i) {
    const phys::Transform pa = a.bodies[i]->Pose(), pb = b.bodies[i]->Pose();
    // Comparing bytes is stricter than ==, which takes 0 and -0 as equal.
    EXPECT_EQ(std::memcmp(&pa, &pb, sizeof pa), 0) << "body " << i;
    const phys::Vec3 va = a.bodies[i]->LinearVelocity(), vb = b.bodies[i]->LinearVelocity();
    EXPECT_EQ(std::memcmp(&va, &vb, sizeof va), 0) << "body " << i;
  }
  // The scene did move: the ball knocked into the stack.
  EXPECT_GT(a.bodies.back()->Pose().position.x, -4.0f);
}

}  // namespace
