#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "KitFixture.h"
#include "phys/Joints.h"
#include "phys/Values.h"

namespace {

using namespace physkit_test;

TEST(ControlValues, NamedInputsAndDifferences) {
  phys::Environment env({0, 0, 0});
  phys::ControlValue* left = env.CreateControlValue("Left_P1");
  phys::ControlValue* right = env.CreateControlValue("Right_P1", 2);
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(env.CreateControlValue("Left_P1"), nullptr);
  phys::ControlValue* diff = env.CreateDifferenceValue("Diff_P1", "Left_P1", "Right_P1");
  ASSERT_NE(diff, nullptr);
  EXPECT_TRUE(diff->IsDerived());
  EXPECT_EQ(env.CreateDifferenceValue("Other", "Left_P1", "Nothing"), nullptr);
  EXPECT_EQ(diff->Get(), -2.0f);
  left->Set(5);
  diff->Set(100);  // a difference cannot be set
  EXPECT_EQ(diff->Get(), 3.0f);
  EXPECT_EQ(env.FindControlValue("Right_P1"), right);
  EXPECT_STREQ(right->Name(), "Right_P1");
  env.RemoveControlValue("Left_P1");
  EXPECT_EQ(env.FindControlValue("Left_P1"), nullptr);
  EXPECT_EQ(diff->Get(), 3.0f);  // readers keep what they read
}

TEST(ControlValues, AValueRemovedByItsOwnNameLeavesTheOthers) {
  // Held by the environment alone, the value and its name go as the scan passes it, with values
  // still to compare after it.
  phys::Environment env({0, 0, 0});
  phys::ControlValue* first = env.CreateControlValue("First");
  for (const char* name : {"Second", "Third", "Fourth"}) env.CreateControlValue(name);
  env.RemoveControlValue(first->Name());
  EXPECT_EQ(env.FindControlValue("First"), nullptr);
  for (const char* name : {"Second", "Third", "Fourth"}) EXPECT_NE(env.FindControlValue(name), nullptr) << name;
}

TEST(ForceActuator, PushesAlongItsAnchorsWithTheValueAsForce) {
  phys::Environment env({0, 0, 0});
  phys::Body* cube = Cube(env, {}, 2.0f);
  phys::ControlValue* thrust = env.CreateControlValue("Accelerate");
  // Anchors on the body's y axis: a positive value pushes toward -y, from B at +1 to A at -1.
  phys::ForceActuator actuator(*cube, {0, -1, 0}, {0, 1, 0}, *thrust);
  env.SimulateUntil(0, 0.5);
  EXPECT_EQ(cube->LinearVelocity().y, 0.0f);  // a value of 0 pushes nothing
  thrust->Set(4);
  env.SimulateUntil(1, 0);
  EXPECT_NEAR(cube->LinearVelocity().y, -1.0f, 1e-4);  // 4 N on 2 kg for 0.5 s
  // The line turns with the body.
  cube->SetLinearVelocity({});
  cube->SetPose({cube->StepPose().position, phys::QuatFromAxes({0, 1, 0}, {-1, 0, 0}, {0, 0, 1})});
  env.SimulateUntil(1, 0.5);
  EXPECT_NEAR(cube->LinearVelocity().x, 1.0f, 1e-3);
  EXPECT_NEAR(cube->LinearVelocity().y, 0.0f, 1e-3);
}

TEST(Spring, PullsTwoBodiesToItsRestLength) {
  phys::Environment env({0, 0, 0});
  phys::Body* a = Cube(env, {0, 0, 0});
  phys::Body* b = Cube(env, {4, 0, 0});
  phys::Spring spring(*a, {0.5f, 0, 0}, *b, {-0.5f, 0, 0}, 50, 1, 5);
  env.SimulateUntil(5, 0);
  const float gap = b->Pose().position.x - a->Pose().position.x - 1;
  EXPECT_NEAR(gap, 1.0f, 1e-2);
  EXPECT_NEAR(a->Pose().position.x + b->Pose().position.x, 4.0f, 1e-3);  // equal and opposite
  spring.restLength = 2;
  env.SimulateUntil(10, 0);
  EXPECT_NEAR(b->Pose().position.x - a->Pose().position.x - 1, 2.0f, 1e-2);
}

TEST(Joints, BallSocketKeepsItsPointTogether) {
  phys::Environment env({0, 0, -10});
  phys::Body* hanging = Cube(env, {0, 0, 5});
  hanging->SetAngularVelocity({0, 3, 0});
  auto joint = env.CreateBallSocket(*hanging, nullptr, {0, 0, 6});
  env.SimulateUntil(2, 0);
  const phys::Vec3 top = phys::ToWorld(hanging->Pose(), {0, 0, 1});
  EXPECT_NEAR(top.z, 6.0f, 0.02);
  EXPECT_NEAR(hanging->Pose().position.z, 5.0f, 0.2);
}

TEST(Joints, HingeMotorTurnsAtItsSpeedAboutItsAxis) {
  phys::Environment env({0, 0, 0});
  phys::Body* wheel = Cube(env, {0, 0, 0});
  auto hinge = env.CreateHinge(*wheel, nullptr, {0, 0, 0}, {0, 0, 1});
  hinge->EnableMotor(2.0f, 10.0f);
  env.SimulateUntil(1, 0);
  EXPECT_NEAR(wheel->AngularVelocity().z, 2.0f, 1e-2);
  EXPECT_NEAR(wheel->AngularVelocity().x, 0.0f, 1e-3);
  EXPECT_NEAR(std::fabs(hinge->Angle()), 2.0f, 0.1);
  EXPECT_EQ(hinge->MotorSpeed(), 2.0f);
  hinge->DisableMotor();
  EXPECT_EQ(hinge->MotorSpeed(), 0.0f);
}

TEST(Joints, HingeKeepsItsBodyOnItsAxisAgainstTheGround) {
  // A blade hinged about the upright, 3.5 degrees off level with its low tip in the floor, so
  // that its motor drives that tip through the ground: the ground may slow it, but the blade
  // stays on its pivot and its axis, and turns on about it.
  phys::Environment env({0, 0, -10});
  Floor(env);
  const float tilt = 3.5f * 3.14159265f / 180;
  phys::BodySettings settings = At({0, 0, 0.5f});
  settings.pose.orientation =
      phys::QuatFromAxes({std::cos(tilt), 0, -std::sin(tilt)}, {0, 1, 0}, {std::sin(tilt), 0, std::cos(tilt)});
  phys::Body* blade = env.CreatePolygonBody(settings, phyfixtures::BoxSurface({-2, -.1f, -.5f}, {2, .1f, .5f}),
                                            phys::ShapeKind::ConvexHulls);
  auto hinge = env.CreateHinge(*blade, nullptr, {0, 0, 0.5f}, {0, 0, 1});
  hinge->EnableMotor(1.5f, 30000);
  // The hinge's axis in the blade's own frame.
  const phys::Vec3 axis = phys::InverseRotate(settings.pose.orientation, {0, 0, 1});
  float offAxis = 0, offPivot = 0, turned = 0, last = hinge->Angle();
  for (int step = 1; step <= 200; ++step) {
    env.SimulateUntil(step * 0.01, 0);
    const phys::Transform pose = blade->Pose();
    offAxis = std::max(offAxis, std::acos(std::min(1.0f, phys::Rotate(pose.orientation, axis).z)));
    offPivot = std::max(offPivot, phys::Length(pose.position - phys::Vec3{0, 0, 0.5f}));
    turned += std::remainder(hinge->Angle() - std::exchange(last, hinge->Angle()), 2 * 3.14159265f);
  }
  EXPECT_LT(offAxis, 0.1f * 3.14159265f / 180);
  EXPECT_LT(offPivot, 1e-3f);
  EXPECT_GT(std::fabs(turned), 1.0f) << "radians turned in 2 s against the ground";
}

TEST(Joints, SliderMovesOnlyAlongItsAxisWithinItsLimits) {
  phys::Environment env({0, 0, -10});
  phys::Body* carriage = Cube(env, {0, 0, 0});
  auto slider = env.CreateSlider(*carriage, nullptr, {0, 0, 0}, {1, 1, 0}, -1, 1);
  carriage->SetLinearVelocity({3, 0, 0});
  env.SimulateUntil(2, 0);
  const phys::Vec3 p = carriage->Pose().position;
  EXPECT_NEAR(p.x, p.y, 1e-2);
  EXPECT_NEAR(p.z, 0.0f, 1e-2);
  EXPECT_LE(std::fabs(slider->Position()), 1.02f);
  EXPECT_LE(phys::Length(p), 1.05f);
  EXPECT_GT(p.x, 0.1f);
}

TEST(Joints, FixedJointCarriesTheSecondBodyAndBreaksWithIt) {
  phys::Environment env({0, 0, 0});
  phys::Body* hover = Cube(env, {0, 0, 0});
  phys::Body* ball = env.CreateBallBody(At({0, 0, 2}), 0.4f);
  auto fixed = env.CreateFixedJoint(*hover, *ball);
  hover->SetLinearVelocity({2, 0, 0});
  env.SimulateUntil(1, 0);
  // The pair moves and turns as one body: the ball stays at its place in the hover body's frame.
  const phys::Vec3 expected = phys::ToWorld(hover->Pose(), {0, 0, 2});
  EXPECT_NEAR(phys::Length(ball->Pose().position - expected), 0.0f, 1e-2);
  EXPECT_GT(hover->Pose().position.x, 0.5f);
  env.DestroyBody(ball);
  EXPECT_TRUE(fixed->IsBroken());
  env.SimulateUntil(1, 0.1);  // the world steps on without the body
}

}  // namespace
