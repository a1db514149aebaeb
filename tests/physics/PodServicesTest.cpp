#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "physics/TPhyNetController.h"

namespace {

using physics_test::PhysicsTest;

class PodServices : public PhysicsTest {
 protected:
  PodServices() { gTPhyWorld->SetGravity(0, 0, 0); }
};

TEST_F(PodServices, NetworkFollowerKeepsUpWithTheReportedMotion) {
  TPhyObject* o = Cube("o", {});
  phys::MotionSettings s;
  s.stiffness = 10;
  TPhyNetController follower(*o->parts[0], s);
  follower.SetTarget({0, 0, 0}, {5, 0, 0}, {}, 0.0);
  Run(1.0f);
  EXPECT_EQ(o->parts[0]->Pose().position.x, 0.0f) << "inactive";
  follower.SetTarget({5, 0, 0}, {5, 0, 0}, {}, 1.0);
  follower.active = 1;
  Run(5.0f);
  // Caught up: where the reported motion says, at its speed, without a lag behind it.
  EXPECT_NEAR(o->parts[0]->Pose().position.x, 30.0f, 0.1f);
  EXPECT_NEAR(o->parts[0]->LinearVelocity().x, 5.0f, 0.05f);
}

}  // namespace
