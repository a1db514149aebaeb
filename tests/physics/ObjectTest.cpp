/*
 * Checks the general physics object: speeds, slowing, parameter setters, pose access, per-part
 * switches and the rule that lets certain parts pass through each other. Tests change an object
 * through its own methods and then look at the underlying body, or set the body and read the
 * object. Gravity is off and the world is not stepped except in the last test, so results must
 * show at once.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"
#include "support/LogCapture.h"

namespace {

using physics_test::PhysicsTest;
using phyfixtures::ColPart;

class PhyObject : public PhysicsTest {
 protected:
  PhyObject() { gTPhyWorld->SetGravity(0, 0, 0); }
};

TEST_F(PhyObject, SpeedsAreInKilometresPerHour) {
  TPhyObject* cube = Cube("c", {});
  phys::Body& body = *cube->parts[0];
  body.SetLinearVelocity({6, 8, 0});
  // Speed is the length of the velocity times 3.6: (6, 8, 0) is 10 units/s, or 36 km/h.
  EXPECT_FLOAT_EQ(cube->GetSpeed(), 36.0f);
  // Along the body's own y axis, whatever way the body faces.
  body.SetPose({{}, phys::QuatFromAxes({0, 0, 1}, {1, 0, 0}, {0, 1, 0})});
  // The pose above turns the body's y axis onto world x, so motion along world x reads as 36 in y.
  body.SetLinearVelocity({10, 0, 0});
  gfx::V3d v;
  EXPECT_EQ(cube->GetVelocity(&v), &v);
  EXPECT_NEAR(v.x, 0, 1e-5);
  EXPECT_NEAR(v.y, 36, 1e-4);
  EXPECT_NEAR(v.z, 0, 1e-5);
}

TEST_F(PhyObject, SlowKeepsTheRestOfTheVelocity) {
  struct Case {
    float fraction;
    int result;
    float speedLeft;
  };
  // The fraction is the part taken away: 0.25 leaves 7.5 of 10. Both ends, 0 and 1, are accepted;
  // values outside them return 0 and change nothing.
  const Case cases[] = {{0, 1, 10}, {0.25f, 1, 7.5f}, {1, 1, 0}, {1.5f, 0, 10}, {-0.1f, 0, 10}};
  for (const Case& c : cases) {
    TPhyObject* cube = Cube("c", {});
    phys::Body& body = *cube->parts[0];
    body.SetLinearVelocity({10, 0, 0});
    body.SetAngularVelocity({0, 0, 2});
    EXPECT_EQ(cube->Slow(c.fraction), c.result) << c.fraction;
    EXPECT_FLOAT_EQ(body.LinearVelocity().x, c.speedLeft) << c.fraction;
    EXPECT_FLOAT_EQ(body.AngularVelocity().z, 2) << c.fraction;
  }
}

TEST_F(PhyObject, SettersUpdateTheBodyAndTheRecord) {
  TPhyObject* cube = Cube("c", {}, 2.0f);
  TPhyObjectParams p = cube->params;
  p.Masse = 8;
  p.Friction = 0.9f;
  p.Elasticite = 0.3f;
  p.FlagDImmobilite = 1;
  p.AmortissementTranslation = 2;
  p.AmortissementRotationY = 4;
  p.CoefChocConstant = 77;
  p.CoefChocAngle = 88;
  std::strcpy(p.name, "renamed");
  // Read before SetParams, since the record could be overwritten by it; 77 must not arrive.
  const float chocConstant = cube->params.CoefChocConstant;
  cube->SetParams(p);
  EXPECT_EQ(cube->params.Masse, 8.0f);
  EXPECT_EQ(cube->parts[0]->Mass(), 8.0f);
  EXPECT_EQ(cube->parts[0]->GetMaterial().Friction(), 0.9f);
  EXPECT_EQ(cube->parts[0]->GetMaterial().Elasticity(), 0.3f);
  EXPECT_TRUE(cube->parts[0]->IsUnmovable());
  EXPECT_STREQ(cube->params.name, "renamed");
  EXPECT_EQ(cube->params.AmortissementRotationY, 4.0f);
  EXPECT_EQ(cube->params.CoefChocConstant, chocConstant);  // the collision values are not applied
  // The result counts the terminating zero: three letters give 4.
  EXPECT_EQ(cube->SetName("abc"), 4);
}

TEST_F(PhyObject, MassOfZeroOrLessIsRefused) {
  testsupport::LogCapture log;
  TPhyObject* cube = Cube("c", {}, 2.0f);
  cube->SetMass(0);
  cube->SetMass(-3);
  EXPECT_EQ(cube->params.Masse, 2.0f);
  EXPECT_EQ(cube->parts[0]->Mass(), 2.0f);
  EXPECT_TRUE(log.Contains("TPhyObject::SetMass(c): mass 0 refused"));
  // An object made with no mass in its record still moves, with the kit's default.
  TPhyObject* light = Cube("light", {}, 0.0f);
  // An inverse mass of zero would make the body immovable.
  EXPECT_GT(light->parts[0]->InverseMass(), 0.0f);
}

TEST_F(PhyObject, SetMatrixMovesAtOnceAndGetMatrixFollowsTheClock) {
  TPhyObject* cube = Cube("c", {});
  gfx::Matrix m = gfx::RotationMatrix({0, 0, 1}, 90);
  m.pos = {1, 2, 3};
  cube->SetMatrix(m);
  gfx::Matrix out;
  ASSERT_EQ(cube->GetMatrix(&out), 1);
  EXPECT_NEAR(out.right.y, m.right.y, 1e-6);
  EXPECT_NEAR(out.up.x, m.up.x, 1e-6);
  EXPECT_FLOAT_EQ(out.pos.z, 3);
  gfx::Quat q;
  cube->GetOrientation(&q);
  const gfx::Quat expected = gfx::QuatFromMatrix(m);
  // A quaternion and its negative are the same rotation, so only the size of the real part is
  // compared.
  EXPECT_NEAR(std::fabs(q.real), std::fabs(expected.real), 1e-6);
  // Filled with 9 so that the zero in the fourth place proves it was written.
  float p4[4] = {9, 9, 9, 9};
  cube->GetPosition4(p4);
  EXPECT_EQ(p4[3], 0.0f);
  EXPECT_EQ(p4[1], 2.0f);
}

TEST_F(PhyObject, CollisionAndSimulationSwitchesActOnEveryPart) {
  TPhyObject* o = Object("two.COL", {ColPart::Box("a", {-1, -1, -1}, {1, 1, 1}),
                                     ColPart::Box("b", {-1, -1, -1}, {1, 1, 1})});
  EXPECT_EQ(o->IsCollisionDetectionEnabled(), 1);
  o->EnableCollisions(0);
  EXPECT_EQ(o->IsCollisionDetectionEnabled(), 0);
  o->parts[1]->EnableCollisionDetection(true);
  // One enabled part is enough for the object to count as enabled.
  EXPECT_EQ(o->IsCollisionDetectionEnabled(), 1);
  o->EnableSimulation(0);
  EXPECT_FALSE(o->parts[0]->IsSimulated());
  EXPECT_FALSE(o->parts[1]->IsSimulated());
  // The plain object's answers; a TPhyMissile returns 1 from IsMissile.
  EXPECT_EQ(o->IsPod(), 0);
  EXPECT_EQ(o->IsMissile(), 0);
  EXPECT_EQ(o->StartNetworkControl(1), 0);
  EXPECT_EQ(o->ApplyNetworkState(nullptr), 0);
}

TEST_F(PhyObject, UpPartsNeverMeetEachOther) {
  // Overrides the fixture's zero gravity, as this test needs things to fall.
  gTPhyWorld->SetGravity(0, 0, -10);
  ColPart base = ColPart::Box("base_up", {-2, -2, -0.5f}, {2, 2, 0.5f});
  TPhyObjectParams fixed = Params("base");
  fixed.FlagDImmobilite = 1;
  Object("base.COL", {base}, fixed);
  ColPart fall = ColPart::Box("fall_down", {-.5f, -.5f, -.5f}, {.5f, .5f, .5f});
  fall.position = {0, 0, 2};
  TPhyObject* down = Object("fall.COL", {fall});
  ColPart other = ColPart::Box("plain", {-.5f, -.5f, -.5f}, {.5f, .5f, .5f});
  // Offset by 1 in x and y so that the two falling boxes of width 1 do not overlap.
  other.position = {1, 1, 2};
  TPhyObject* plain = Object("plain.COL", {other});
  Run(1.0f);
  // The _down part falls through the _up part: free fall for 1 s takes it from 2 to about -3. The
  // plain box lands on the top at 0.5 and rests with its centre at 1.0.
  EXPECT_LT(down->parts[0]->Pose().position.z, -1.0f);
  EXPECT_NEAR(plain->parts[0]->Pose().position.z, 1.0f, 0.05);
}

}  // namespace
