/*
 * Checks box and sphere trigger volumes: how a shape, a size and a matrix become bounding volumes,
 * which points and entities lie in them, and when the manager's update picks up a moved frame.
 * Triggers come from the fixture's own manager and are placed with InitTrigger before they are
 * asked about points or entities. Positions are kept as a history, with index 0 the newest and
 * higher indices older; the last test writes an entity's history by hand. Failing calls are judged
 * by their return value and by the captured log.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "gfx/Frame.h"
#include "gfx/Matrix.h"
#include "race/TEntityManager.h"
#include "race/TEntityTrigger.h"
#include "support/LogCapture.h"
#include "support/VectorExpect.h"

namespace {

// Triggers of a manager of their own, placed by matrices.
class Trigger : public ::testing::Test {
 protected:
  // The downcast is unchecked and holds only because the kind asked for is kEntityTrigger. The
  // model name is a dummy, since a trigger's clump is expected to stay null.
  TEntityTrigger* Make(const char* name) {
    return static_cast<TEntityTrigger*>(manager.CreateEntity(kEntityTrigger, name, "ignored.dff", "", 4));
  }
  // Sets the position alone; the tests count on a default matrix having unturned axes.
  static gfx::Matrix At(gfx::V3d position) {
    gfx::Matrix m;
    m.pos = position;
    return m;
  }

  // Declared before the manager, so it is built first and destroyed last and outlives whatever the
  // manager logs.
  testsupport::LogCapture log;
  TEntityManager manager;
};

TEST_F(Trigger, ANewTriggerIsAStaticVisibleVolumeWithItsOwnFrameAndNoSegmentTest) {
  TEntityTrigger* t = Make("t");
  EXPECT_EQ(t->isStatic, 1);
  EXPECT_EQ(t->visible, 1);
  EXPECT_EQ(t->segmentFilter, 0);
  EXPECT_NE(t->triggerFrame, nullptr);
  EXPECT_EQ(t->clump, nullptr);
}

TEST_F(Trigger, TheShapeGivesTheBoundingVolumes) {
  TEntityTrigger* box = Make("box");
  const gfx::Matrix m = At({1, 2, 3});
  // The size is given as full edge lengths: {10, 4, 6} becomes a box from -{5, 2, 3} to {5, 2, 3}.
  // That box stays in the trigger's own space, while the sphere's centre is in world space.
  ASSERT_EQ(box->InitTrigger(kTriggerBox, {10, 4, 6}, &m), 1);
  EXPECT_EQ(box->triggerType, kTriggerBox);
  testsupport::ExpectNear(box->boundingBox->sup, {5, 2, 3});
  testsupport::ExpectNear(box->boundingBox->inf, {-5, -2, -3});
  // Half the box's diagonal, so the sphere reaches the corners: the square root of 38, about 6.16.
  EXPECT_NEAR(box->boundingSphere->radius, std::sqrt(25.0f + 4 + 9), 1e-5f);
  testsupport::ExpectNear(box->boundingSphere->center, {1, 2, 3});
  // Placing fills the whole history, so a new trigger shows no jump from the origin.
  for (const gfx::V3d& p : box->position) testsupport::ExpectNear(p, {1, 2, 3});
  testsupport::ExpectNear(box->triggerFrame->GetMatrix().pos, {1, 2, 3});

  TEntityTrigger* ball = Make("ball");
  // A sphere takes its radius from the first component alone; the two ones have no effect.
  ASSERT_EQ(ball->InitTrigger(kTriggerSphere, {7, 1, 1}, &m), 1);
  EXPECT_FLOAT_EQ(ball->boundingSphere->radius, 7);
  EXPECT_EQ(ball->boundingBox, nullptr);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(Trigger, PointsOnTheSurfaceAreIn) {
  TEntityTrigger* box = Make("box");
  gfx::Matrix turned = At({10, 0, 0});
  turned.right = {0, 1, 0};  // a quarter turn about z: the box's x runs along the world's y
  turned.up = {-1, 0, 0};
  box->InitTrigger(kTriggerBox, {10, 4, 6}, &turned);
  TEntityTrigger* ball = Make("ball");
  const gfx::Matrix m = At({0, 0, 0});
  ball->InitTrigger(kTriggerSphere, {2, 0, 0}, &m);
  struct Case {
    TEntityTrigger* trigger;
    gfx::V3d point;
    int32_t in;
  };
  // After the turn the box reaches 5 along the world's y and 2 along its x, about x = 10. So {12,
  // 0, 0} lies on a face and is in, while {15, 0, 0} is out, though it would touch a face of the
  // unturned box.
  const Case cases[] = {
      {box, {10, 5, 3}, 1},     {box, {10, -5, -3}, 1}, {box, {12, 0, 0}, 1},  {box, {10, 5.01f, 0}, 0},
      {box, {12.01f, 0, 0}, 0}, {box, {15, 0, 0}, 0},   {ball, {0, 2, 0}, 1},  {ball, {0, 0, -2.01f}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.trigger->IsVertexIn(c.point), c.in) << c.trigger->name << " " << c.point.x << "," << c.point.y << ","
                                                    << c.point.z;
}

TEST_F(Trigger, AnUnknownShapeOrNoMatrixLeavesNoVolume) {
  TEntityTrigger* odd = Make("odd");
  const gfx::Matrix m = At({0, 0, 0});
  EXPECT_EQ(odd->InitTrigger(3, {1, 1, 1}, &m), 0);
  // This must come before IsVertexIn, which does log an error for the same trigger.
  EXPECT_TRUE(log.Lines().empty()) << "an unknown shape is not logged";
  EXPECT_EQ(odd->boundingSphere, nullptr);
  EXPECT_EQ(odd->IsVertexIn({0, 0, 0}), 0);
  EXPECT_TRUE(log.Contains("Error in TEntityTrigger::IsVertexIn(...): bad trigger type !\n"));

  TEntityTrigger* lost = Make("lost");
  EXPECT_EQ(lost->InitTrigger(kTriggerBox, {1, 1, 1}, nullptr), 0);
  EXPECT_TRUE(log.Contains("In TEntityTrigger::InitTrigger(...): ltm is NULL for lost !\n"));
  EXPECT_EQ(lost->IsVertexIn({0, 0, 0}), 0);
  EXPECT_TRUE(log.Contains("Error in TEntityTrigger::IsVertexIn(...): boundingBox is NULL !\n"));
}

TEST_F(Trigger, AMovedTriggerKeepsTheInverseOfItsPlaceBefore) {
  TEntityTrigger* box = Make("box");
  const gfx::Matrix m = At({0, 0, 0});
  box->InitTrigger(kTriggerBox, {2, 2, 2}, &m);
  // Moving the frame does not touch the stored positions; UpdatePosition shifts the old place to
  // index 1 and reads the new one into index 0.
  box->triggerFrame->Translate({10, 0, 0}, gfx::CombineOp::Postcombine);
  box->UpdatePosition();
  testsupport::ExpectNear(box->position[0], {10, 0, 0});
  testsupport::ExpectNear(box->position[1], {0, 0, 0});
  EXPECT_EQ(box->IsVertexIn({10.5f, 0, 0}), 1);
  EXPECT_EQ(box->IsVertexIn({0, 0, 0}), 0);
  gfx::Matrix now, before;
  // Index 0 gives the inverse for the present place and index 1 the one before, so each takes its
  // own place back to the origin.
  ASSERT_TRUE(box->GetInvLtm(0, &now));
  ASSERT_TRUE(box->GetInvLtm(1, &before));
  testsupport::ExpectNear(gfx::TransformPoint({10, 0, 0}, now), {0, 0, 0});
  testsupport::ExpectNear(gfx::TransformPoint({0, 0, 0}, before), {0, 0, 0});
}

TEST_F(Trigger, ThePassRefreshesThePlaceOfMovingOrAnimatedTriggersOnly) {
  struct Case {
    const char* name;
    int32_t isStatic;
    uint16_t flags;
    bool refreshed;
  };
  const Case cases[] = {
      {"still", 1, 0, false},
      {"moving", 0, 0, true},
      {"animated", 1, kEntityAnimated, true},
  };
  const gfx::Matrix m = At({0, 0, 0});
  for (const Case& c : cases) {
    TEntityTrigger* t = Make(c.name);
    t->InitTrigger(kTriggerSphere, {1, 0, 0}, &m);
    t->isStatic = c.isStatic;
    t->flags = c.flags;
    // UpdatePosition is left out on purpose here, so that only the manager's pass can bring the
    // new place in.
    t->triggerFrame->Translate({0, 5, 0}, gfx::CombineOp::Postcombine);
  }
  EXPECT_EQ(manager.Update(0.02f), 1);
  for (const Case& c : cases) {
    auto* t = static_cast<TEntityTrigger*>(manager.GetTrigger(c.name));
    EXPECT_FLOAT_EQ(t->position[0].y, c.refreshed ? 5 : 0) << c.name;
    // With radius 1, a trigger still held at the origin does not reach a point 5 away.
    EXPECT_EQ(t->IsVertexIn({0, 5, 0}), c.refreshed ? 1 : 0) << c.name;
  }
  EXPECT_EQ(manager.current, nullptr);
}

TEST_F(Trigger, EnteringAndLeavingCompareTheEntitysLastTwoMoves) {
  TEntityTrigger* box = Make("box");
  TEntityTrigger* ball = Make("ball");
  const gfx::Matrix m = At({0, 0, 0});
  box->InitTrigger(kTriggerBox, {4, 4, 4}, &m);
  ball->InitTrigger(kTriggerSphere, {2, 0, 0}, &m);
  TEntity* pod = manager.CreateEntity(kEntityPod, "pod", nullptr, "", 0);
  const gfx::V3d out{10, 0, 0}, in{1, 0, 0}, beyond{-10, 0, 0};
  struct Case {
    const char* what;
    gfx::V3d twoAgo, oneAgo, now;
    int32_t inNow, entering, leaving;
  };
  // Only the positions themselves count, not the path between them: going from 10 to -10 crosses
  // the volume without entering or leaving. In "staying" the oldest position is outside, yet
  // nothing enters, because the one before the newest is already in.
  const Case cases[] = {
      {"entering", out, out, in, 1, 1, 0},
      {"staying", out, in, in, 1, 0, 0},
      {"leaving", in, in, out, 0, 0, 1},
      {"passing through", out, out, beyond, 0, 0, 0},
      {"far", out, out, out, 0, 0, 0},
  };
  // Both shapes reach 2 along x, so x = 1 is in and x = 10 or -10 is out for either, and one table
  // serves both.
  for (TEntityTrigger* t : {box, ball})
    for (const Case& c : cases) {
      pod->position[2] = c.twoAgo;
      pod->position[1] = c.oneAgo;
      pod->position[0] = c.now;
      EXPECT_EQ(t->IsEntityIn(pod, 0), c.inNow) << t->name << ": " << c.what;
      EXPECT_EQ(t->IsEntityEntering(pod), c.entering) << t->name << ": " << c.what;
      EXPECT_EQ(t->IsEntityLeaving(pod), c.leaving) << t->name << ": " << c.what;
    }
  TEntityTrigger* odd = Make("odd");
  odd->InitTrigger(3, {4, 4, 4}, &m);
  pod->position[0] = in;
  EXPECT_EQ(odd->IsEntityIn(pod, 0), 0) << "a trigger without a shape holds nothing";
}

}  // namespace
