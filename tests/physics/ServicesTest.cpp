/*
 * Exercises what a physics object offers beyond plain simulation: named force fields, a switchable
 * push, motion control, a network snapshot, and the messages sent when bodies enter a phantom or
 * touch. The tests call a service, advance the world with Run or Simulate, then read velocity or
 * pose back from the object's first part. The phantom and contact tests also install a fake race
 * behind the global link; world events reach it as text lines, which the tests compare.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "FakeRaceLink.h"
#include "PhysicsFixture.h"
#include "core/NameHash.h"
#include "physics/TPhyController.h"
#include "physics/TPhyRaceLink.h"

namespace {

using physics_test::PhysicsTest;
using phyfixtures::ColPart;

class Services : public PhysicsTest {
 protected:
  // Without gravity the velocities come from the service under test alone, so the expected numbers
  // stay exact. The contact test needs a falling box and turns gravity on again.
  Services() { gTPhyWorld->SetGravity(0, 0, 0); }
};

TEST_F(Services, NamedForceFields) {
  TPhyObject* o = Cube("o", {});
  EXPECT_EQ(o->CreateForceField("wind", 10, 0, 0, 1, 0, 0), 1);
  // A second creation under a name in use returns 0 and leaves the first field as it was: the
  // force read below is 10, not 99.
  EXPECT_EQ(o->CreateForceField("wind", 99, 5, 1, 0, 1, 0), 0);
  TPhyForceFieldController* wind = o->FindForceField("wind");
  ASSERT_NE(wind, nullptr);
  EXPECT_EQ(wind->force, 10.0f);
  EXPECT_EQ(wind->kind, kControllerForceField);
  EXPECT_EQ(o->FindForceField("Wind"), nullptr);
  EXPECT_EQ(o->SetForceFieldForce("wind", 20), 1);
  EXPECT_EQ(o->SetForceFieldEstablishSpeed("wind", 50), 1);
  EXPECT_EQ(o->SetForceFieldCentral("wind", 1), 1);
  EXPECT_EQ(o->SetForceFieldVector("wind", 1, 2, 3), 1);
  EXPECT_EQ(o->SetForceFieldActive("wind", 0), 1);
  // The pointer fetched before the setters shows the new values, so they change the controller in
  // place and do not replace it.
  EXPECT_EQ(wind->force, 20.0f);
  EXPECT_EQ(wind->establishSpeed, 50.0f);
  EXPECT_EQ(wind->central, 1);
  EXPECT_EQ(wind->vector.z, 3.0f);
  EXPECT_EQ(wind->enabled, 0);
  // The unary plus turns each lambda into a plain function pointer. Lambdas have distinct types,
  // and the braced list needs a single element type.
  for (auto set : {+[](TPhyObject* x) { return x->SetForceFieldForce("gust", 1); },
                   +[](TPhyObject* x) { return x->SetForceFieldActive("gust", 1); },
                   +[](TPhyObject* x) { return x->SetForceFieldVector("gust", 1, 1, 1); }})
    EXPECT_EQ(set(o), 0);
  EXPECT_EQ(o->RemoveForceField("wind"), 1);
  EXPECT_EQ(o->FindForceField("wind"), nullptr);
  // Removing a name that is gone still returns 1, whereas the setters return 0 for an unknown
  // name, so this result does not tell whether a field existed.
  EXPECT_EQ(o->RemoveForceField("wind"), 1);
}

TEST_F(Services, ConstantPushStartsOffAndVelocityKicksTurnWithTheBody) {
  TPhyObject* o = Cube("o", {});
  EXPECT_EQ(o->IsForceActive(), 0);
  o->SetForceActive(1);  // nothing to switch yet
  const float up[3] = {0, 0, 1};
  o->CreateForceController(up, 0.5f);
  // The earlier SetForceActive(1) is not remembered: a controller starts switched off, and the
  // first Run leaves the velocity at 0.
  EXPECT_EQ(o->IsForceActive(), 0);
  Run(0.1f);
  EXPECT_EQ(o->parts[0]->LinearVelocity().z, 0.0f);
  o->SetForceActive(1);
  Run(0.1f);
  EXPECT_NEAR(o->parts[0]->LinearVelocity().z, 5.0f, 1e-4);  // 10 steps of 0.5 on mass 1

  TPhyObject* turned = Cube("t", {5, 0, 0});
  // A quarter turn about z: the body's own x axis now points along world +y, and its y axis along
  // world -x.
  turned->parts[0]->SetPose({{5, 0, 0}, phys::QuatFromAxes({0, 1, 0}, {-1, 0, 0}, {0, 0, 1})});
  const float along[3] = {3, 0, 0};
  // The vector gives only a direction in the body's axes and the second argument gives the size: a
  // vector of length 3 with size 2 adds 2 along world y, not 6.
  turned->AddVelocityChange(along, 2);
  EXPECT_NEAR(turned->parts[0]->LinearVelocity().y, 2.0f, 1e-5);
  EXPECT_NEAR(turned->parts[0]->LinearVelocity().x, 0.0f, 1e-5);
}

TEST_F(Services, MotionControlFollowsItsTargetOnlyWhileStarted) {
  TPhyObject* o = Cube("o", {});
  // The target is kept while control is stopped. The body stays at 0 now and moves to 4 once
  // control starts, without the target being set again.
  o->SetMotionTarget({4, 0, 0});
  Run(0.5f);
  EXPECT_EQ(o->parts[0]->Pose().position.x, 0.0f);
  const float settings[7] = {0, 0, 0.9f, 0.7f, 140, 100, 4200};
  o->StartMotionControl(settings);
  EXPECT_EQ(o->motionController->settings.stiffness, 140.0f);
  EXPECT_EQ(o->motionController->settings.damping, 0.7f);
  EXPECT_EQ(o->motionController->settings.maxForce.y, 4200.0f);
  Run(3.0f);
  EXPECT_NEAR(o->parts[0]->Pose().position.x, 4.0f, 0.02);
  o->StopMotionControl();
  // With control stopped, speed 1 carries the body from 4 to 5 in one second; a controller still
  // running would draw it back towards 4.
  o->parts[0]->SetLinearVelocity({1, 0, 0});
  Run(1.0f);
  EXPECT_NEAR(o->parts[0]->Pose().position.x, 5.0f, 0.02);
}

TEST_F(Services, NetworkStateCarriesPositionVelocityAndOrientation) {
  TPhyObject* o = Cube("o", {1, 2, 3});
  EXPECT_EQ(o->GetNetworkState(nullptr), 0);
  o->parts[0]->SetLinearVelocity({10, 0, 0});
  gTPhyWorld->AdvanceTime(0.015f);  // steps to 0.02, the clock stands at 0.015
  gTPhyWorld->Simulate();
  float state[10];
  ASSERT_EQ(o->GetNetworkState(state), 1);
  // The position belongs to the clock, not to the last step: 1 + 10 * 0.015 = 1.15, where the step
  // at 0.02 would give 1.2.
  EXPECT_NEAR(state[0], 1.15f, 1e-4);
  EXPECT_FLOAT_EQ(state[3], 10.0f);
  // The snapshot ends with the orientation; an unturned body has 1 in the last of the ten floats.
  EXPECT_FLOAT_EQ(state[9], 1.0f);
}

using physics_test::AsEntity;
using physics_test::FakeEntity;
using physics_test::FakeRace;

// Counts as a pod and records the arguments of each Repulse call instead of moving, so a test can
// compare them exactly.
struct PodObject : TPhyObject {
  using TPhyObject::TPhyObject;
  int IsPod() override { return 1; }
  int Repulse(const gfx::V3d& v, float strength, float duration) override {
    repulsions.push_back({v.x, v.y, v.z, strength, duration});
    return 1;
  }
  std::vector<std::vector<float>> repulsions;
};

class Phantoms : public Services {
 protected:
  Phantoms() { gTPhyRaceLink = &race_; }
  // The global link must not outlive race_, which is destroyed right after this body has run.
  ~Phantoms() override { gTPhyRaceLink = nullptr; }

  // A gate that belongs to an entity and turns into a phantom.
  TPhyObject* Gate(const char* event) {
    gate_.name = "gate";
    gate_.event = event;
    Write("gate.COL", phyfixtures::ColFile({ColPart::Box("gate", {-1, -5, -5}, {1, 5, 5})}));
    TPhyObjectParams p = Params("gate");
    p.FlagDImmobilite = 1;
    auto gate = std::make_unique<TPhyObject>(p, "gate.COL", gTPhyWorld, AsEntity(&gate_));
    gate->ConvertToPhantom();
    // Moving the unique_ptr into objects_ leaves the object's address unchanged, so this raw
    // pointer remains good for as long as objects_ holds the gate.
    gate_.object = gate.get();
    race_.byName["gate"] = &gate_;
    objects_.push_back(std::move(gate));
    return gate_.object;
  }

  FakeRace race_;
  FakeEntity gate_;
};

TEST_F(Phantoms, PodEnteringIsToldToTheOwnerAndRemembered) {
  Gate("AltCol1");
  Write("pod.COL", phyfixtures::ColFile({ColPart::Box("hull", {-.5f, -.5f, -.5f}, {.5f, .5f, .5f})}));
  auto pod = std::make_unique<PodObject>(Params("Player1"), "pod.COL", gTPhyWorld, nullptr);
  FakeEntity player{"Player1", pod.get(), ""};
  race_.byName["Player1"] = &player;
  pod->parts[0]->SetPose({{-4, 0, 0}, {}});
  // The hull's front starts at x -3.5 and the gate begins at -1, so at speed 5 they meet after
  // half a second. The run ends with the hull at x 1, still overlapping the gate.
  pod->parts[0]->SetLinearVelocity({5, 0, 0});
  std::memset(gPhantomEntered, 0, sizeof gPhantomEntered);
  Run(1.0f);
  EXPECT_STREQ(gPhantomEntered, "AltCol1");
  EXPECT_EQ(race_.messages, std::vector<std::string>{"gate 26 Player1"});
  EXPECT_NEAR(pod->parts[0]->LinearVelocity().x, 5.0f, 1e-4);  // a phantom stops nothing
}

TEST_F(Phantoms, RepulsionPushesOtherPodsStrictlyWithinTheRadius) {
  Write("pod.COL", phyfixtures::ColFile({ColPart::Box("hull", {-.5f, -.5f, -.5f}, {.5f, .5f, .5f})}));
  std::vector<std::unique_ptr<PodObject>> objects;
  std::vector<FakeEntity> pods(4);
  const float xs[] = {0, 3, 5, -2};  // the user, a pod inside, one exactly at the radius, one inside
  for (int i = 0; i < 4; ++i) {
    pods[i].name = "pod" + std::to_string(i);
    objects.push_back(std::make_unique<PodObject>(Params(pods[i].name.c_str()), "pod.COL", gTPhyWorld,
                                                  AsEntity(&pods[i])));
    objects[i]->parts[0]->SetPose({{xs[i], 10, 0}, {}});
    pods[i].object = objects[i].get();
    race_.pods.push_back(&pods[i]);
  }
  EXPECT_EQ(objects[0]->UseRepulsionBonus(5, 7, 300), 1);
  EXPECT_TRUE(objects[0]->repulsions.empty());
  // The push vector is the pod's place minus the user's, (3,10,0) - (0,10,0), and is not
  // normalized. Strength and duration pass through unchanged.
  EXPECT_EQ(objects[1]->repulsions, (std::vector<std::vector<float>>{{3, 0, 0, 7, 300}}));
  EXPECT_TRUE(objects[2]->repulsions.empty());
  EXPECT_EQ(objects[3]->repulsions, (std::vector<std::vector<float>>{{-2, 0, 0, 7, 300}}));
  // With radius 1 the nearest other pod, at distance 2, is out of reach; the result 0 says that
  // nobody was pushed.
  EXPECT_EQ(objects[0]->UseRepulsionBonus(1, 7, 300), 0);
}

TEST_F(Phantoms, ObjectPartsRaiseARaceEventOthersNothing) {
  Gate("");
  EXPECT_STREQ(gate_.object->phantomListener->name, "gate");
  ColPart a = ColPart::Box("crate", {-.5f, -.5f, -.5f}, {.5f, .5f, .5f});
  ColPart b = ColPart::Box("lid", {-.5f, -.5f, -.5f}, {.5f, .5f, .5f});
  b.position = {0, 3, 0};
  TPhyObject* crate = Object("crate.COL", {a, b});  // bodies "crate_Object", "lid_Object"
  TPhyObject* rock = Cube("rock", {0, -3, 0});        // body named after its record: "rock"
  for (TPhyObject* o : {crate, rock})
    for (phys::Body* body : o->parts) {
      // Shifts the bodies back along x but keeps their y of 0, 3 and -3, so they cross the gate
      // side by side without touching one another.
      body->SetPose({body->StepPose().position + phys::Vec3{-4, 0, 0}, {}});
      body->SetLinearVelocity({5, 0, 0});
    }
  std::memset(gPhantomEntered, 0, sizeof gPhantomEntered);
  Run(1.0f);
  EXPECT_STREQ(gPhantomEntered, "");
  // Needed because the loop below would also pass over an empty list.
  ASSERT_FALSE(race_.messages.empty());
  for (const std::string& m : race_.messages) EXPECT_EQ(m, "race 3 gate");
}

TEST_F(Phantoms, ContactsTellBothEntitiesWhomTheyTouched) {
  gTPhyWorld->SetGravity(0, 0, -10);
  TPhyObjectParams fixed = Params("floor");
  fixed.FlagDImmobilite = 1;
  Write("floor.COL", phyfixtures::ColFile({ColPart::Box("floor", {-5, -5, -1}, {5, 5, 0})}));
  FakeEntity floor{"floor", nullptr, ""}, box{"box", nullptr, ""};
  auto floorObject = std::make_unique<TPhyObject>(fixed, "floor.COL", gTPhyWorld, AsEntity(&floor));
  Write("box.COL", phyfixtures::ColFile({ColPart::Box("box", {-.5f, -.5f, -.5f}, {.5f, .5f, .5f})}));
  TPhyObjectParams boxParams = Params("box");
  auto boxObject = std::make_unique<TPhyObject>(boxParams, "box.COL", gTPhyWorld, AsEntity(&box));
  boxObject->parts[0]->SetPose({{0, 0, 1}, {}});
  race_.byName["floor"] = &floor;
  race_.byName["box"] = &box;
  Run(1.0f);
  // The box drops half a unit and then lies on the floor for the rest of the second, yet the pair
  // is reported only once to either side.
  ASSERT_EQ(race_.messages.size(), 2u);
  // Which of the two entities hears first is left open; both orders pass.
  EXPECT_TRUE((race_.messages[0] == "floor 26 box" && race_.messages[1] == "box 26 floor") ||
              (race_.messages[0] == "box 26 floor" && race_.messages[1] == "floor 26 box"));
}

}  // namespace
