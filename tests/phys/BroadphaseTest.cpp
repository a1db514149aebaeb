#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "KitFixture.h"
#include "phys/EnvironmentImpl.h"

namespace {

using namespace physkit_test;

// The bodies whose leaves a walk of the broadphase's tree along a ray visits.
class LeavesVisited : public btBroadphaseRayCallback {
 public:
  bool process(const btBroadphaseProxy* proxy) override {
    visited.push_back(phys::BodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)));
    return true;
  }
  std::vector<const phys::Body*> visited;
};

// A walk 20 straight down from a place, through the broadphase of the body's environment.
std::vector<const phys::Body*> WalkDown(const phys::Body& any, phys::Vec3 from) {
  LeavesVisited walk;
  walk.m_rayDirectionInverse = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, -1);
  walk.m_signs[0] = walk.m_signs[1] = 0;
  walk.m_signs[2] = 1;
  walk.m_lambda_max = 20;
  const btVector3 start = phys::ToBt(from);
  any.State().env->broadphase->rayTest(start, start - btVector3(0, 0, 20), walk);
  return walk.visited;
}

int Leaves(const phys::Body& any) {
  const btDbvtBroadphase& broadphase = *any.State().env->broadphase;
  return broadphase.m_sets[0].m_leaves + broadphase.m_sets[1].m_leaves;
}

// Whether a cube dropped just above the body's top comes to touch it.
bool ACubeDroppedOnItTouchesIt(phys::Environment& env, phys::Body& body) {
  const phys::Vec3 top = body.StepPose().position + phys::Vec3{0, 0, 1.1f};
  phys::Body* dropped = Cube(env, top);
  for (int step = 1; step <= 30; ++step) {
    env.SimulateUntil(0, env.StepTime() + double(phys::Environment::kStepSeconds));
    for (const phys::Contact& contact : env.ContactsOf(*dropped))
      if (contact.b == &body) return true;
  }
  return false;
}

// A pooled missile or a waiting rock: frozen, colliding with nothing, moved by the game while it
// waits. It is out of the broadphase until it may be met again, and comes back where it was put.
TEST(Broadphase, AFrozenBodyThatCollidesWithNothingHasNoLeafAndComesBackWhereTheGameLastPutIt) {
  const struct {
    const char* how;
    std::function<void(phys::Body&)> bringBack;
  } rows[] = {
      {"its collisions switched on while frozen", [](phys::Body& b) { b.EnableCollisionDetection(true); }},
      {"thawed, then its collisions switched on",
       [](phys::Body& b) {
         b.EnableSimulation(true);
         EXPECT_TRUE(b.State().rigid->getBroadphaseHandle()) << "a moving body keeps its leaf";
         b.EnableCollisionDetection(true);
         b.EnableSimulation(false);
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.how);
    phys::Environment env({0, 0, -9.81f});
    phys::Body* floor = Floor(env);
    phys::Body* waiting = Cube(env, {0, 0, 0.5f}, 1.0f, "waiting");
    waiting->EnableCollisionDetection(false);
    waiting->EnableSimulation(false);
    double time = 0;
    const auto steps = [&](int count) { env.SimulateUntil(0, time += count * double(phys::Environment::kStepSeconds)); };
    steps(3);
    EXPECT_EQ(Leaves(*floor), 1);
    waiting->SetPose({{20, 0, 0.5f}, {}});
    steps(3);
    for (const phys::Vec3 place : {phys::Vec3{0, 0, 10}, phys::Vec3{20, 0, 10}})
      EXPECT_EQ(WalkDown(*floor, place), std::vector<const phys::Body*>{floor});

    row.bringBack(*waiting);
    EXPECT_EQ(Leaves(*floor), 2);
    steps(3);
    phys::RayHit hit;
    ASSERT_TRUE(env.CastRay({20, 0, 10}, {0, 0, -1}, 20, {}, &hit));
    EXPECT_EQ(hit.body, waiting);
    EXPECT_NEAR(hit.distance, 9.0f, 0.02f);
    ASSERT_TRUE(env.CastRay({0, 0, 10}, {0, 0, -1}, 20, {}, &hit));
    EXPECT_EQ(hit.body, floor);
    EXPECT_TRUE(ACubeDroppedOnItTouchesIt(env, *waiting));
  }
}

// Frozen with its collisions on (a pod frozen by a hit, a slab an event stops), a body keeps its
// leaf: rays meet it and bodies touch it.
TEST(Broadphase, AFrozenBodyThatCollidesKeepsItsLeafAndIsMet) {
  phys::Environment env({0, 0, -9.81f});
  phys::Body* floor = Floor(env);
  phys::Body* frozen = Cube(env, {0, 0, 0.5f}, 1.0f, "frozen");
  frozen->EnableSimulation(false);
  env.SimulateUntil(0, 0.1);
  EXPECT_EQ(WalkDown(*floor, {0, 0, 10}).size(), 2u);
  phys::RayHit hit;
  ASSERT_TRUE(env.CastRay({0, 0, 10}, {0, 0, -1}, 20, {}, &hit));
  EXPECT_EQ(hit.body, frozen);
  EXPECT_TRUE(ACubeDroppedOnItTouchesIt(env, *frozen));
}

}  // namespace
