// The pod's rig: bodies, joints, control values and actuators, and how it hovers and runs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PodHandlingFixture.h"
#include "core/NameHash.h"
#include "phys/Values.h"
#include "physics/TCollisionListener.h"
#include "physics/TPhyController.h"
#include "physics/TPhyRayController.h"
#include "support/LogCapture.h"
#include "support/VectorExpect.h"

namespace {

using PodRig = physics_test::PodHandling;

// Both vectors go to the shared helper component by component, so one tolerance covers x, y and z.
void ExpectNear(phys::Vec3 a, phys::Vec3 b, float tol) {
  testsupport::ExpectNear({a.x, a.y, a.z}, {b.x, b.y, b.z}, tol);
}

TEST_F(PodRig, FirstPlayersRigHasHullHoverBodyAndBall) {
  TPhyPod* pod = Make("Player1", kPhyEntityPlayer1);
  // The size is asserted, not just expected, because parts[1] and parts[2] are indexed right after
  // it.
  ASSERT_EQ(pod->parts.size(), 3u);
  EXPECT_EQ(pod->parts[1], pod->hoverBody);
  EXPECT_EQ(pod->parts[2], pod->ball);
  EXPECT_EQ(pod->ballJoint, nullptr) << "only a computer pod joins its ball";
  for (phys::Body* body : {pod->hoverBody, pod->ball}) {
    // The cast is unchecked, so it relies on the rig having stored a TPhyPartRecord as client data
    // on both bodies.
    const auto* record = static_cast<const TPhyPartRecord*>(body->ClientData());
    EXPECT_EQ(record->kind, kPodPartKind);
    EXPECT_STREQ(record->name, "Player1");
  }
  // Ball radius 0.9 x the smallest of xmax, ymax and zmax: seen from above, its top is at 0.9.
  phys::RayHit hit;
  const phys::Body* others[] = {pod->parts[0], pod->hoverBody};
  // Hull and hover body are left out of the cast, so the ray from z 5 first meets the ball's top
  // at 0.9, after 5 - 0.9 = 4.1 units.
  ASSERT_TRUE(pod->environment->CastRay({0, 0, 5}, {0, 0, -1}, 10, others, &hit));
  EXPECT_EQ(hit.body, pod->ball);
  EXPECT_NEAR(hit.distance, 4.1f, 1e-3);

  // Corner springs at (+-hx, +-hy, -hz), nose and tail actuators at -+hx along y, bank ones at +-hy along x.
  ExpectNear(pod->springs[0]->pointA, {-2, -3, -1}, 1e-6);
  ExpectNear(pod->springs[3]->pointA, {2, 3, -1}, 1e-6);
  ASSERT_EQ(pod->actuators.size(), 8u);
  // The half extents are 2, 3 and 1. Nose and tail anchors use the x extent 2 as their y, while
  // the bank anchors below use the y extent 3 as their x.
  ExpectNear(pod->actuators[0]->anchorA, {2, 2, 0}, 1e-6);
  ExpectNear(pod->actuators[2]->anchorA, {0, -2, 1}, 1e-6);
  ExpectNear(pod->actuators[4]->anchorA, {3, 0, -1}, 1e-6);
  ExpectNear(pod->actuators[7]->anchorB, {3, 0, 0}, 1e-6);
  for (auto& ray : pod->rays) ASSERT_NE(ray, nullptr);
  ExpectNear(pod->rays[0]->start, {-2, -3, -1}, 1e-6);
  ExpectNear(pod->rays[3]->start, {2, 3, -1}, 1e-6);

  // The listener knows the first player by the hash of its name, kept as two halves with the low
  // one first.
  const uint64_t key = NameHash64("Player1");
  EXPECT_EQ(gTPhyWorld->collisionListener->player1Key[0], HashLow(key));
  EXPECT_EQ(gTPhyWorld->collisionListener->player1Key[1], HashHigh(key));
  EXPECT_NE(pod->environment->FindControlValue(pod->ControlValueName("sv_ReactRightInterValue_").c_str()), nullptr);
  EXPECT_EQ(pod->shape, -1);
  EXPECT_EQ(pod->commandMap, pod->groundMap);
}

TEST_F(PodRig, OtherPodsHaveNoBallAndCollideOnlyWithTheirHoverBody) {
  struct Case {
    int32_t flags;
    size_t parts;
    bool ballJoint, ballCollides;
  };
  // The Player1 flag brings the ball as a third part, and the Computer flag on top of it adds the
  // joint. Either Computer or Player2 alone leaves two parts.
  const Case cases[] = {{kPhyEntityComputer, 2, false, false},
                        {kPhyEntityPlayer2, 2, false, false},
                        {kPhyEntityComputer | kPhyEntityPlayer1, 3, true, true}};
  int n = 0;
  for (const Case& c : cases) {
    // Each pod gets its own name and stands 20 further along y, so the rigs stay apart while all
    // three exist.
    TPhyPod* pod = Make(("pod" + std::to_string(n)).c_str(), c.flags, {0, 20.0f * n, 0});
    ++n;
    EXPECT_EQ(pod->parts.size(), c.parts) << c.flags;
    EXPECT_EQ(pod->ballJoint != nullptr, c.ballJoint) << c.flags;
    EXPECT_FALSE(pod->parts[0]->IsCollisionDetectionEnabled()) << c.flags;
    EXPECT_TRUE(pod->hoverBody->IsCollisionDetectionEnabled()) << c.flags;
    if (pod->ball) {
      EXPECT_EQ(pod->ball->IsCollisionDetectionEnabled(), c.ballCollides);
    }
  }
  // "pod1" is the second case, the one made with the Player2 flag.
  EXPECT_EQ(gTPhyWorld->collisionListener->player2Key[0], HashLow(NameHash64("pod1")));
}

TEST_F(PodRig, ABoxThatDoesNotContainTheOriginGetsNoBall) {
  TPhyPodParams records[kPodShapeRecords];
  for (TPhyPodParams& r : records) {
    r = HandlingRecord();
    // The name is written after the record is assigned, since the assignment overwrites the whole
    // record.
    std::strcpy(r.object.name, "Player1");
  }
  // The capture has to exist before the pod does, because the message is logged during
  // construction.
  testsupport::LogCapture log;
  // The box ends at z 0, so the ball's radius would be 0.9 x min(2, 3, 0) = 0.
  TPhyPod* pod = Pod("Player1", kPhyEntityPlayer1, At(0, 0, 0), records, {-2, -3, -1}, {2, 3, 0});
  EXPECT_EQ(pod->ball, nullptr);
  EXPECT_EQ(pod->parts.size(), 2u);
  EXPECT_TRUE(log.Contains("TPhyPod::TPhyPod(Player1): no ball, its radius would be 0"));
  // Both calls run with a null ball, so code that walks the rig must not take the ball for
  // granted.
  pod->EnableCollisions(1);
  EXPECT_EQ(pod->Slow(0.5f), 1);
}

TEST_F(PodRig, ControlValuesDriveTheDifferences) {
  TPhyPod* pod = Make("P", kPhyEntityPlayer1);
  for (int v = kPodReactLeft; v < kPodValueCount; ++v) EXPECT_EQ(pod->GetValue(TPhyPodValue(v)), 0.0f);
  pod->SetValue(kPodAccelerate, 10);
  pod->SetValue(kPodStrafeLeftTurn, 4);
  // Left is accelerate less the left turn, 10 - 4 = 6. The brake set further down takes off
  // another 8, giving -2, so a side can push backwards.
  EXPECT_EQ(pod->GetValue(kPodReactLeft), 6.0f);
  EXPECT_EQ(pod->GetValue(kPodReactRight), 10.0f) << "the right side pushes harder: a left turn";
  pod->SetValue(kPodBrakeLeft, 8);
  EXPECT_EQ(pod->GetValue(kPodReactLeft), -2.0f);
  pod->SetValue(kPodDownHead, 3);
  pod->SetValue(kPodUpHead, 1);
  pod->SetValue(kPodUpBack, 5);
  // Front is down less up, 3 - 1 = 2. The rear counts the other way round: its up input of 5 gives
  // +5.
  EXPECT_EQ(pod->GetValue(kPodReactFront), 2.0f);
  EXPECT_EQ(pod->GetValue(kPodReactRear), 5.0f);
}

TEST_F(PodRig, TwoPodsOfOneNameEachHaveTheirOwnValuesWhichLeaveWithTheirPod) {
  // A pod made again under its name while the one it replaces still waits for its destruction.
  TPhyPod* old = Make("Same", 0);
  TPhyPod* twin = Make("Same", 0, {0, 30, 0});
  for (TPhyPod* pod : {old, twin}) {
    for (int v = 0; v < kPodValueCount; ++v) EXPECT_NE(pod->values[v], nullptr) << v;
    EXPECT_EQ(pod->actuators.size(), 8u);
  }
  twin->SetValue(kPodAccelerate, 5);
  EXPECT_EQ(old->GetValue(kPodAccelerate), 0.0f);
  phys::Environment* env = gTPhyWorld->environment.get();
  // The name is fetched while the old pod still exists; the erase below destroys it and leaves the
  // pointer dangling.
  const std::string oldName = old->ControlValueName("sv_ReactRearValue_");
  // The fixture owns the pods in the order they were made, so the first entry is the old one.
  pods_.erase(pods_.begin());
  EXPECT_EQ(env->FindControlValue(oldName.c_str()), nullptr) << "the old pod's values leave with it";
  EXPECT_EQ(env->FindControlValue(twin->ControlValueName("sv_ReactRearValue_").c_str()), twin->values[kPodReactRear]);
  EXPECT_EQ(twin->GetValue(kPodReactLeft), 5.0f) << "the new pod's stay";
}

TEST_F(PodRig, SlowScalesEveryBody) {
  gTPhyWorld->SetGravity(0, 0, 0);
  TPhyPod* pod = Make("P", kPhyEntityPlayer1);
  for (phys::Body* b : pod->parts) b->SetLinearVelocity({4, 0, 0});
  // Factors 2 and -0.1 are refused with 0 and leave the velocities at 4. The accepted 0.5 then
  // halves them to 2.
  EXPECT_EQ(pod->Slow(2), 0);
  EXPECT_EQ(pod->Slow(-0.1f), 0);
  for (phys::Body* b : pod->parts) EXPECT_EQ(b->LinearVelocity().x, 4.0f);
  EXPECT_EQ(pod->Slow(0.5f), 1);
  for (phys::Body* b : pod->parts) EXPECT_EQ(b->LinearVelocity().x, 2.0f);
}

TEST_F(PodRig, SettersActOnHullAndHoverBody) {
  TPhyPod* pod = Make("P", kPhyEntityPlayer1);
  pod->SetMass(3);
  for (phys::Body* b : pod->parts) EXPECT_EQ(b->Mass(), 3.0f);
  // A mass of 0 is refused, so the parameters keep the 3 set before.
  pod->SetMass(0);
  EXPECT_EQ(pod->params.Masse, 3.0f);
  pod->SetFriction(0.25f);
  EXPECT_EQ(pod->hoverBody->GetMaterial().Friction(), 0.25f);
  EXPECT_EQ(pod->parts[0]->GetMaterial().Friction(), 0.25f);
  pod->SetImmobile(1);
  EXPECT_TRUE(pod->hoverBody->IsUnmovable());
  EXPECT_TRUE(pod->parts[0]->IsUnmovable());
  // Starting from the pod's current parameters keeps the other fields as they are. Clearing the
  // immobility flag undoes SetImmobile(1) through SetParams alone.
  TPhyObjectParams p = pod->params;
  p.Elasticite = 0.75f;
  p.FlagDImmobilite = 0;
  pod->SetParams(p);
  EXPECT_EQ(pod->hoverBody->GetMaterial().Elasticity(), 0.75f);
  EXPECT_FALSE(pod->hoverBody->IsUnmovable());
}

TEST_F(PodRig, PoseAccessorsFollowTheHoverBody) {
  gTPhyWorld->SetGravity(0, 0, 0);
  TPhyPod* pod = Make("P", kPhyEntityPlayer1);
  gfx::Matrix m = gfx::RotationMatrix({0, 0, 1}, 90);
  m.pos = {5, 6, 7};
  pod->SetMatrix(m);
  for (phys::Body* b : pod->parts) ExpectNear(b->StepPose().position, {5, 6, 7}, 1e-5);
  gfx::Matrix out;
  EXPECT_EQ(pod->GetMatrix(nullptr), 0);
  ASSERT_EQ(pod->GetMatrix(&out), 1);
  // A quarter turn about z takes right from +x to +y, and up from +y to -x.
  EXPECT_NEAR(out.right.y, 1, 1e-5);
  EXPECT_NEAR(out.up.x, -1, 1e-5);
  EXPECT_EQ(out.pos, (gfx::V3d{5, 6, 7}));
  gfx::V3d up;
  EXPECT_EQ(pod->GetUpVector(nullptr), 0);
  ASSERT_EQ(pod->GetUpVector(&up), 1);
  // This is the pod's top, its body's z axis, and not the matrix's up row, which points from nose
  // to tail.
  EXPECT_NEAR(up.z, 1, 1e-5);
  // The pod's left (+x of its body) now lies along world +y.
  EXPECT_EQ(pod->GetSideOfPoint({5, 9, 7}), 2);
  // This point is 3 units to the right of the pod, which gives 1; the left gives 2. The next one
  // lies straight ahead of the nose, on neither side, and gives 0.
  EXPECT_EQ(pod->GetSideOfPoint({5, 3, 7}), 1);
  EXPECT_EQ(pod->GetSideOfPoint({9, 6, 7}), 0);
}

TEST_F(PodRig, PitchIsTheNoseAngleAboveTheHorizontalOfAYUpWorld) {
  gTPhyWorld->SetGravity(0, 0, 0);
  TPhyPod* pod = Make("P", kPhyEntityPlayer1);
  struct Case {
    float turnAboutX;
    float pitch;
  };
  // Turned by -90 degrees about x the pod's top is world +y; 30 more lifts its nose by 30.
  for (const Case& c : {Case{-90, 0}, Case{-120, 30}, Case{-60, -30}}) {
    // The nose is the body's -y, so after a turn by a its world y is -cos(a). For -120 that is
    // 0.5, a pitch of 30; for -60 it is -0.5, a pitch of -30.
    pod->SetMatrix(gfx::RotationMatrix({1, 0, 0}, c.turnAboutX));
    EXPECT_NEAR(pod->GetPitchAngle(), c.pitch, 1e-3) << c.turnAboutX;
  }
}

TEST_F(PodRig, HoversOnAFlatRoad) {
  Road();
  TPhyPod* pod = Make("Player1", kPhyEntityPlayer1, {0, 0, 3});
  // 300 steps make five seconds, time for the drop from 3 to settle at the resting height.
  for (int i = 0; i < 300; ++i) Run(1.0f / 60);
  // The rays start 1 below the centre and rest at 1.5.
  const phys::Transform pose = pod->hoverBody->StepPose();
  EXPECT_NEAR(pose.position.z, 2.5f, 0.15f);
  EXPECT_NEAR(pod->hoverBody->LinearVelocity().z, 0, 0.05f);
  EXPECT_NEAR(pod->parts[0]->StepPose().position.z, pose.position.z, 0.05f) << "the hull goes with it";
  EXPECT_EQ(pod->GetTrackShape(), -1);
  EXPECT_EQ(pod->GetHitPart(), track_->parts[0]);
  // The floating height counts from the ray starts, not from the centre, which rests 1 higher at
  // 2.5.
  EXPECT_EQ(pod->GetFloatingHeight(), 1.5f);
}

TEST_F(PodRig, FullThrustHoldsTopSpeed) {
  Road();
  TPhyPodParams r = HandlingRecord();
  r.working.VitesseMax = 100;
  // The pod starts at its hover height and far up the y axis because it runs toward -y: 20 s at
  // 100 / 3.6 = 27.8 units a second can take it some 556 units.
  TPhyPod* pod = Make("Player1", kPhyEntityPlayer1, {0, 500, 2.5f}, r);
  for (int i = 0; i < 60 * 20; ++i) {
    // The command is given again before every step, as a held key would, with 255 as its full
    // level.
    EXPECT_EQ(pod->ApplyCommand(kCommandAccelerate, 255, 1), 1);
    Run(1.0f / 60);
  }
  // Thrust equals drag at the top speed: the pod runs nose first (-y) at 100 km/h.
  const phys::Vec3 v = pod->hoverBody->LinearVelocity();
  // The sign is flipped because the nose points along -y, and 3.6 turns units a second into km/h.
  EXPECT_NEAR(-v.y * 3.6f, 100.0f, 3.0f);
  EXPECT_NEAR(v.x, 0, 0.1f);
  EXPECT_EQ(pod->drag->useSum, 1);
  EXPECT_EQ(pod->grip->latchHeld, 1);
}

}  // namespace
