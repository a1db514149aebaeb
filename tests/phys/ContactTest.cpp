/*
 * Drops and slides cubes through small worlds and checks what is told of their touching. Collision
 * listeners hear of a landing, ContactsOf answers for the present state, and phantom listeners
 * hear of bodies passing through a volume that stops nothing. Simulation time is absolute, so a
 * later SimulateUntil in the same world goes on from the earlier one. The filter tests also look
 * at where a body ends up, since a pair kept apart must fall through as well as go unreported.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KitFixture.h"
#include "phys/Listeners.h"

namespace {

using namespace physkit_test;

struct Contacts : phys::CollisionListener {
  void OnCollision(const phys::Contact& c) override { seen.push_back(c); }
  std::vector<phys::Contact> seen;
};

TEST(Contacts, ABodyLandingIsReportedOnceWithItsImpact) {
  phys::Environment env({0, 0, -10});
  phys::Body* floor = Floor(env);
  phys::Body* cube = Cube(env, {0, 0, 1.5f});
  Contacts listener;
  cube->AddCollisionListener(&listener);
  floor->AddCollisionListener(&listener);  // one report per listener, not per body
  // The cube lands after about 0.45 s and then lies on the floor for the rest of the 2 s, so a
  // report for every touching step would show up as more than one.
  env.SimulateUntil(2, 0);
  ASSERT_EQ(listener.seen.size(), 1u);
  const phys::Contact& c = listener.seen[0];
  EXPECT_TRUE((c.a == cube && c.b == floor) || (c.a == floor && c.b == cube));
  // Either body may be a. The normal points from b toward a and the velocity is a's relative to b,
  // so swapping the two flips both signs.
  const float sign = c.a == cube ? 1.0f : -1.0f;
  EXPECT_NEAR(c.normal.z * sign, 1.0f, 1e-3);                   // from the floor toward the cube
  // From 1.5 the cube's underside starts 1 m up: v = sqrt(2 * 10 * 1), about 4.47 m/s. One 0.01 s
  // step changes the speed by 0.1, which the tolerance has to cover.
  EXPECT_NEAR(c.relativeVelocity.z * sign, -std::sqrt(20.0f), 0.15);  // fell 1 m
  EXPECT_NEAR(c.point.z, 0.0f, 0.02);
  EXPECT_NEAR(cube->Pose().position.z, 0.5f, 0.02);
}

TEST(Contacts, ABodyAtRestTellsItsContactsForAsLongAsItTouches) {
  // Told after every step, where a listener hears of the landing alone; a body that has been
  // lifted off touches nothing.
  phys::Environment env({0, 0, -10});
  phys::Body* floor = Floor(env);
  phys::Body* cube = Cube(env, {0, 0, 1.5f});
  EXPECT_TRUE(env.ContactsOf(*cube).empty());
  env.SimulateUntil(2, 0);
  const std::vector<phys::Contact> resting = env.ContactsOf(*cube);
  ASSERT_FALSE(resting.empty());
  for (const phys::Contact& c : resting) {
    // The body asked about comes first here, unlike in a listener's report, so the normal needs no
    // sign correction; asked of the floor, the same contact gives -1.
    EXPECT_EQ(c.a, cube);
    EXPECT_EQ(c.b, floor);
    EXPECT_NEAR(c.normal.z, 1.0f, 1e-3);  // from the floor toward the cube
    EXPECT_NEAR(c.point.z, 0.0f, 0.02);
  }
  ASSERT_FALSE(env.ContactsOf(*floor).empty());
  EXPECT_NEAR(env.ContactsOf(*floor).front().normal.z, -1.0f, 1e-3);
  cube->SetPose({{0, 0, 3}, {}});
  // Two steps past the 2 s already simulated: the cube is still falling from 3, far above the
  // floor.
  env.SimulateUntil(2, 0.02);
  EXPECT_TRUE(env.ContactsOf(*cube).empty());
}

// A listener that takes bodies out of the collisions as it hears of a contact (their owner is
// gone): the contacts of that step still to be told leave them out.
TEST(Contacts, ABodyTakenOutOfTheCollisionsByAListenerHasNoMoreContactsToldInItsStep) {
  struct Remover : Contacts {
    void OnCollision(const phys::Contact& c) override {
      Contacts::OnCollision(c);
      // Takes out both cubes at the first report, including the one whose landing has not been
      // told yet. That second contact must be dropped, so one report is seen and not two.
      for (phys::Body* body : bodies) body->EnableCollisionDetection(false);
    }
    std::vector<phys::Body*> bodies;
  };
  phys::Environment env({0, 0, -10});
  Floor(env);
  Remover listener;
  // Two cubes that land in the same step.
  listener.bodies = {Cube(env, {0, 0, 1.5f}), Cube(env, {3, 0, 1.5f})};
  for (phys::Body* cube : listener.bodies) cube->AddCollisionListener(&listener);
  env.SimulateUntil(2, 0);
  EXPECT_EQ(listener.seen.size(), 1u);
}

TEST(Contacts, GroupFilterAndCollisionSwitchKeepPairsApart) {
  struct Case {
    const char* what;
    const char* groupA;
    const char* groupB;
    bool detectA;
    bool contact;
  };
  // An empty group shuts nothing out, even when both are empty. Names count up to 8 characters:
  // abcdefghX and abcdefghY both come down to abcdefgh and are the same group.
  const Case cases[] = {
      {"no groups", "", "", true, true},
      {"same group", "up", "up", true, false},
      {"one group", "up", "", true, true},
      {"different groups", "up", "down", true, true},
      {"equal in their first 8 characters", "abcdefghX", "abcdefghY", true, false},
      {"detection off", "", "", false, false},
  };
  for (const Case& c : cases) {
    phys::Environment env({0, 0, -10});
    phys::Body* base = Cube(env, {0, 0, 0});
    // Held in place, or both cubes would fall together and the gap between them would not close.
    base->SetUnmovable(true);
    phys::Body* cube = Cube(env, {0, 0, 1.2f});
    base->SetCollisionGroup(c.groupA);
    cube->SetCollisionGroup(c.groupB);
    // Switched off on the base alone: one side is enough to keep the pair apart.
    base->EnableCollisionDetection(c.detectA);
    Contacts listener;
    cube->AddCollisionListener(&listener);
    env.SimulateUntil(1, 0);
    EXPECT_EQ(!listener.seen.empty(), c.contact) << c.what;
    // Resting on the base puts the upper cube's centre at 1.0; with nothing to stop it, one second
    // of falling takes it from 1.2 to about -3.8.
    EXPECT_EQ(cube->Pose().position.z > 0.9f, c.contact) << c.what;
  }
}

TEST(Contacts, CustomPairFilterReplacesTheGroupFilter) {
  struct OnlyNamedPod : phys::PairFilter {
    bool ShouldCollide(const phys::Body& a, const phys::Body& b) const override {
      return std::string(a.Name()) == "pod" || std::string(b.Name()) == "pod";
    }
  };
  phys::Environment env({0, 0, -10}, std::make_unique<OnlyNamedPod>());
  Floor(env);
  phys::Body* pod = Cube(env, {0, 0, 1}, 1.0f, "pod");
  phys::Body* rock = Cube(env, {3, 0, 1}, 1.0f, "rock");
  env.SimulateUntil(1, 0);
  EXPECT_NEAR(pod->Pose().position.z, 0.5f, 0.02);
  // Neither the rock nor the floor is called pod, so the rock falls about 5 m from 1, while the
  // pod comes to rest on the same floor.
  EXPECT_LT(rock->Pose().position.z, -1.0f);
}

struct Intrusions : phys::PhantomListener {
  void OnEnter(phys::Body& phantom, phys::Body& intruder) override {
    entered.push_back(&intruder);
    // Copied during the call, to show that the intruder is already in the phantom's list when its
    // entry is told.
    insideAtEntry = phantom.Intruders();
  }
  void OnLeave(phys::Body&, phys::Body& intruder) override { left.push_back(&intruder); }
  std::vector<phys::Body*> entered, left, insideAtEntry;
};

TEST(Phantoms, ReportBodiesEnteringAndLeavingWithoutStoppingThem) {
  phys::Environment env({0, 0, 0});
  phys::Body* gate = env.CreatePolygonBody(At({0, 0, 0}), phyfixtures::BoxSurface({-1, -5, -5}, {1, 5, 5}),
                                           phys::ShapeKind::ConvexHulls);
  gate->SetUnmovable(true);
  Intrusions listener;
  gate->ConvertToPhantom(&listener);
  Contacts contacts;
  phys::Body* cube = Cube(env, {-3, 0, 0});
  cube->AddCollisionListener(&contacts);
  cube->SetLinearVelocity({4, 0, 0});
  // At 4 m/s the front face goes from -2.5 to -0.5 in half a second, past the gate's near side at
  // -1.
  env.SimulateUntil(0, 0.5);  // front face at x = -0.5: inside
  ASSERT_EQ(listener.entered, std::vector<phys::Body*>{cube});
  EXPECT_EQ(listener.insideAtEntry, std::vector<phys::Body*>{cube});
  EXPECT_EQ(gate->Intruders().size(), 1u);
  // The rear face passes the far side at x = 1 once the centre is at 1.5, after about 1.1 s, so
  // the leaving is told well before 2 s.
  env.SimulateUntil(2, 0);  // through and out on the other side
  EXPECT_EQ(listener.left, std::vector<phys::Body*>{cube});
  EXPECT_TRUE(gate->Intruders().empty());
  EXPECT_NEAR(cube->LinearVelocity().x, 4.0f, 1e-4);
  EXPECT_TRUE(contacts.seen.empty());
}

}  // namespace
