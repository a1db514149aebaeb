/*
 * Exercises the race's track events from the script side. A test builds entities through the
 * fixture, runs Lua text whose joined return values come back as one string such as "110", steps
 * the physics world, then reads the event, entity or rigid body to see what happened. Physics time
 * passes only in the frame helper, while events that run on the race clock need that clock
 * advanced separately, before their update call. The later tests take entities away from events,
 * or replace events within one script call, and check that nothing stale is held or acted on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/LuaResult.h"
#include "RaceBodiesFixture.h"
#include "core/FrameTime.h"
#include "physics/TPhyController.h"
#include "race/TEventAlternateCollision.h"
#include "race/TEventFallingObjects.h"
#include "race/TEventForceField.h"
#include "race/TEventJumper.h"
#include "race/TEventPichnette.h"
#include "race/TEventRotativeObject.h"
#include "gfx/Random.h"
#include "gfx/Spline.h"
#include "gfx/Stream.h"
#include "race/TEventTranslation.h"
#include "phys/Body.h"
#include "physics/TCollisionListener.h"
#include "physics/TPhyWorld.h"
#include "race/TEventJump.h"
#include "script/EntityNames.h"
#include "script/TScriptManager.h"

namespace {

using testsupport::LuaResult;

// The spline file of a jumper, in the objects' folder.
void WriteSpline(testsupport::TempDir& dir, const char* file, const gfx::Spline& spline) {
  // The stream writes into this vector, so it is closed before the bytes are copied to the file. A
  // failed assertion here leaves only this helper: the calling test goes on without its spline.
  std::vector<uint8_t> bytes;
  gfx::Stream* w = gfx::Stream::OpenMemoryWrite(&bytes);
  ASSERT_TRUE(gfx::WriteSpline(*w, spline));
  gfx::Stream::Close(w);
  dir.Write(std::string("OBJETS3D/") + file, std::string(bytes.begin(), bytes.end()));
}

// Track events made and driven by scripts in a race without gravity, stepped frame by frame.
class TrackEvents : public race_test::RaceBodiesTest {
 protected:
  // Scripts run through a global manager, so it has to exist before the first Lua call of a test
  // and is replaced for each one.
  TrackEvents() { gTScriptManager = new TScriptManager; }
  ~TrackEvents() override {
    // Events go first, while the entities they hold and the script manager still exist. The
    // selection and the frame time are globals too, and are reset so that nothing carries over
    // into the next test.
    DeleteEventsOf(&manager_);
    gSelectedEntities.Clear();
    delete gTScriptManager;
    gTScriptManager = nullptr;
    gFrameTime = 0;
  }
  static std::string Lua(const std::string& text) { return LuaResult(text); }
  // At the default step 50 frames make one second. The frame time stays set after the return, so a
  // script update called next sees the step just simulated. The race clock is not moved here:
  // tests of clock driven events advance it themselves, 20 ms per frame.
  void Frames(int count, float dt = 0.02f) {
    gFrameTime = dt;
    for (int i = 0; i < count; ++i) {
      gTPhyWorld->AdvanceTime(dt);
      gTPhyWorld->Simulate();
    }
  }
  // The pod is put at the place and the alternating collision "Alt" records what lies in its twins.
  void PutAndRecord(TEntityPod* pod, gfx::V3d at) {
    // The frames run between the move and the update, so the event looks at a world already
    // stepped with the pod in its new place. The pod's rotation is reset as well, since the whole
    // matrix is replaced.
    gfx::Matrix m = gfx::IdentityMatrix();
    m.pos = at;
    pod->GetPhyPod()->SetMatrix(m);
    Frames(2);
    Lua("AlternateCollisionUpdate('Alt')");
  }
  // The pod "Pod" that the jumper "Hop" carries from the trigger "Launcher" along an arc 40 long
  // over 2 s, to stop it dead at the end; null when the jumper does not take it.
  TEntityPod* PodInHop() {
    // Everything stands at the origin, where the path begins: it runs to y = -40 and rises to z =
    // 10 half way.
    Trigger("Launcher", {0, 0, 0});
    TEntityPod* pod = RacePod("Pod");
    WriteSpline(dir_, "arc.spl", {gfx::kSplineOpen, {{0, 0, 0}, {0, -20, 10}, {0, -40, 0}}});
    // Both calls answer 1 on success and Lua's .. joins them to "11". A 0 from either gives null,
    // so callers assert the pointer before using it.
    return Lua("result = CreateEventJumper('Hop', 'Launcher', 'arc.spl', 2000, 1, 1, 1, 400, 100000, 100000) .."
               " JumperInsertEntity('Hop', 'Pod')") == "11"
               ? pod
               : nullptr;
  }
  // The position comes from the physics object, not from the event's idea of where the entity is.
  // The entity must exist and have a physics object.
  static gfx::V3d Where(TEntity* entity) {
    gfx::V3d at;
    entity->phyObject->GetPosition(&at);
    return at;
  }
};

// Two names are at work after a renaming. Stopping, querying and deleting go by the name given at
// creation, which stays the registry's key, while selecting from an event compares the event's
// current name.
TEST_F(TrackEvents, TheRegistryKeepsOneEventPerCreationNameWhateverItsLaterName) {
  Trigger("T", {0, 0, 0});
  Trigger("U", {9, 0, 0});
  EXPECT_EQ(Lua("result = ForceFieldCreateEvent('A', 'T', 1, 0, 0, 1, 0, 0, 1)"), "1");
  EXPECT_EQ(Lua("result = ForceFieldCreateEvent('A', 'U', 1, 0, 0, 1, 0, 0, 1)"), "0") << "the name is taken";
  // A refused creation must not leave its trigger pointing at an event.
  EXPECT_EQ(manager_.GetEntity("U")->event, nullptr);
  // A trigger that does not exist refuses the event altogether, so the name 'B' is not registered
  // either.
  EXPECT_EQ(Lua("result = ForceFieldCreateEvent('B', 'Nobody', 1, 0, 0, 1, 0, 0, 1)"), "0");
  EXPECT_EQ(Lua("result = IsEventActivated('B')"), "0");

  EXPECT_EQ(Lua("StartEvent('A') result = IsEventActivated('A')"), "1");
  EXPECT_EQ(Lua("result = RenameEvent('A', 'C')"), "1");
  EXPECT_EQ(Lua("result = StopEvent('C')"), "0") << "still registered under its creation name";
  EXPECT_EQ(Lua("StopEvent('A') result = IsEventActivated('A')"), "0");
  EXPECT_EQ(Lua("result = SelectEntityFromEvent('C')"), "1") << "the selection compares the new name";
  // Selecting from an event selects the trigger it was made on, which is then reachable under the
  // name SELECTED.
  EXPECT_EQ(GetEntityByName("SELECTED"), manager_.GetEntity("T"));
  EXPECT_EQ(Lua("result = SelectEntityFromEvent('A')"), "0");

  EXPECT_EQ(Lua("result = DeleteEvent('A')"), "1");
  EXPECT_EQ(manager_.GetEntity("T")->event, nullptr);
  // Query, deletion and start of an event that is gone each answer 0, joined to "000".
  EXPECT_EQ(Lua("result = IsEventActivated('A') .. DeleteEvent('A') .. StartEvent('A')"), "000");
}

// The mask is a set of bits: 1 takes pods, 3 takes pods and missiles, so the missile's bit is 2.
// Holding an entity has two sides, the entity's event pointer and a controller on its physics
// object, and letting go must undo both.
TEST_F(TrackEvents, AForceFieldPushesOnlyTheKindsItsMaskNamesAndOnlyWhileItRuns) {
  Trigger("FieldZone", {0, 0, 0});
  TEntityPod* pod = RacePod("Pod");
  Block("Crate", {0, 10, 0});
  Block("Rocket", {0, 20, 0}, kEntityMissile);
  EXPECT_EQ(Lua("result = ForceFieldCreateEvent('Wind', 'FieldZone', 50, 0, 0, 1, 0, 0, 1)"), "1");
  // One digit for each insertion: the pod is taken, the crate and the rocket are refused under
  // mask 1.
  EXPECT_EQ(Lua("result = ForceFieldInsertEntity('Wind', 'Pod') .. ForceFieldInsertEntity('Wind', 'Crate') .."
                " ForceFieldInsertEntity('Wind', 'Rocket')"),
            "100");
  EXPECT_EQ(Lua("result = ForceFieldControlEntityWithMask('Wind', 'Rocket')"), "0");
  // The pod belongs to the field from its insertion on, before the event is started.
  EXPECT_EQ(pod->event, FindEvent("Wind"));
  Lua("StartEvent('Wind')");
  // Half a second of push. The crate was refused, so it has no controller and must stay where it
  // was.
  Frames(25);
  EXPECT_GT(Where(pod).x, 0.5f) << "pushed along x";
  EXPECT_NEAR(Where(manager_.GetEntity("Crate")).x, 0, 1e-4) << "objects are not in the mask";

  Lua("StopEvent('Wind')");
  // The pod still has the speed the field gave it. It is slowed before the measurement, so that a
  // move beyond 0.05 could only come from a field that goes on pushing.
  pod->GetPhyPod()->Slow(1);
  const float stopped = Where(pod).x;
  Frames(25);
  EXPECT_NEAR(Where(pod).x, stopped, 0.05f) << "a stopped field pushes no more";

  // Pods and missiles; then pods only drops the missile already in.
  Lua("ForceFieldSetForceFieldMask('Wind', 3) ForceFieldInsertEntity('Wind', 'Rocket')");
  auto* field = static_cast<TEventForceField*>(FindEvent("Wind"));
  EXPECT_EQ(field->entities.size(), 2u);
  // Narrowing the mask is applied at once to the entities already held, not only to later
  // insertions.
  Lua("ForceFieldSetForceFieldMask('Wind', 1)");
  ASSERT_EQ(field->entities.size(), 1u);
  EXPECT_EQ(field->entities[0], pod);
  EXPECT_EQ(manager_.GetEntity("Rocket")->event, nullptr);
  // A controller left behind would tie the rocket to a field that no longer lists it.
  EXPECT_EQ(manager_.GetEntity("Rocket")->phyObject->FindForceField("Wind"), nullptr);

  // The first removal finds the pod and the second finds nothing, hence "10".
  EXPECT_EQ(Lua("result = ForceFieldRemoveEntity('Wind', 'Pod') .. ForceFieldRemoveEntity('Wind', 'Pod')"), "10");
  EXPECT_EQ(pod->phyObject->FindForceField("Wind"), nullptr);
}

// Both events are made on the same trigger, and each holds one more entity. The held entities are
// deleted first and the trigger last, so the events outlive everything they refer to.
TEST_F(TrackEvents, AnEntityDeletedWhileEventsHoldItIsLetGoByEach) {
  Trigger("Zone", {0, 0, 0});
  Object("Door", "door.dff", {0, 5, 0});
  Block("Crate", {0, 9, 0});
  Lua("ForceFieldCreateEvent('Wind', 'Zone', 5, 0, 0, 1, 0, 0, 4) ForceFieldInsertEntity('Wind', 'Crate')"
      " CreateEventAlternateCollision('Alt', 'Zone', 0) StartEvent('Alt') AlternateCollisionAttachEntity('Alt', 'Door')");
  manager_.DeleteEntity("Crate");
  manager_.DeleteEntity("Door");
  manager_.DeleteEntity("Zone");
  // The names deleted by hand are taken off the fixture's list, which then names only entities
  // that still exist.
  std::erase(made_, "Crate");
  std::erase(made_, "Door");
  std::erase(made_, "Zone");
  EXPECT_EQ(manager_.GetEntity("Door_Phantom"), nullptr) << "the twin goes with its object";
  // Each of these calls would walk the held entities or their twins. The results are not looked
  // at: what counts is that the calls run through with nothing left to act on.
  Lua("StartEvent('Wind') ForceFieldSetForceValue('Wind', 9) EnableCollisions('Alt', 1) AlternateCollisionUpdate('Alt')");
  EXPECT_TRUE(static_cast<TEventForceField*>(FindEvent("Wind"))->entities.empty());
  // The event survives its trigger and stays registered, with no owner.
  EXPECT_EQ(FindEvent("Wind")->owner, nullptr);
}

// A central field has no direction of its own: the vector given is 0, 0, 0 and the trigger's
// position 3, 4, 5 is stored in its place.
TEST_F(TrackEvents, ACentralForceFieldTakesItsTriggersPlaceAndItsSettersReachTheFields) {
  Trigger("Core", {3, 4, 5});
  RacePod("Pod");
  Lua("ForceFieldCreateEvent('Pull', 'Core', 10, 2, 1, 0, 0, 0, 1) ForceFieldInsertEntity('Pull', 'Pod')");
  EXPECT_EQ(Lua("result = ForceFieldGetFlagDirectionCentral('Pull')"), "1");
  auto* field = static_cast<TEventForceField*>(FindEvent("Pull"));
  EXPECT_FLOAT_EQ(field->vector[0], 3);
  EXPECT_FLOAT_EQ(field->vector[2], 5);
  // The pod is already inserted, so every setter has to reach the controller on its physics object
  // as well as the event. The checks below read the controller for that reason.
  Lua("ForceFieldSetForceValue('Pull', 7) ForceFieldSetEstablishSpeed('Pull', 3)"
      " ForceFieldSetForceFieldDirection('Pull', 0, 0, 1) ForceFieldSetFlagDirectionCentral('Pull', 256)");
  const TPhyForceFieldController* controller = manager_.GetEntity("Pod")->phyObject->FindForceField("Pull");
  ASSERT_NE(controller, nullptr);
  EXPECT_FLOAT_EQ(controller->force, 7);
  EXPECT_FLOAT_EQ(controller->establishSpeed, 3);
  EXPECT_FLOAT_EQ(controller->vector.z, 1);
  EXPECT_EQ(controller->central, 0) << "256 keeps its low byte, 0";
  // The two numbers are joined without a separator: force 7 and speed 3 read "73".
  EXPECT_EQ(Lua("result = ForceFieldGetForceValue('Pull') .. ForceFieldGetEstablishSpeed('Pull')"), "73");
  // Another kind's getters and setters leave a force field alone.
  Lua("JumpCreateEvent('Hop', 'Core', 0, 0, 1, 0, 0, 0, 0) ForceFieldSetForceValue('Hop', 99)");
  EXPECT_EQ(Lua("result = ForceFieldGetForceValue('Hop')"), "0");
}

// Whether the pod missed the jump is decided at its removal, by its airborne flag: on the ground
// it is simply let go, in the air it crashes and gets a respawn place at the restart trigger.
TEST_F(TrackEvents, APodLeavingAJumpOnTheGroundIsReleasedInTheAirItCrashesAtTheRestartTriggerRaised) {
  Trigger("Ramp", {0, 0, 0});
  Trigger("Restart", {0, 50, 0});
  Block("NotATrigger", {0, 0, 9});
  // The restart trigger stands at z = 0, so this height gives the 2 expected of the respawn place
  // at the end.
  track_.restartHeight = 2;
  TEntityPod* pod = RacePod("Pod");
  EXPECT_EQ(Lua("result = JumpCreateEvent('Jump', 'Ramp', 0, 1, 30, 0, 0, -1, 2)"), "1");
  // Only a trigger is accepted as the restart place. A block under a valid name is refused.
  EXPECT_EQ(Lua("result = JumpSetRestartTrigger('Jump', 'NotATrigger')"), "0");
  EXPECT_EQ(Lua("result = JumpSetRestartTrigger('Jump', 'Restart')"), "1");
  // The insertion answers 0 although the pod is taken, so the pod's own state is what tells that
  // it worked.
  EXPECT_EQ(Lua("result = JumpInsertEntity('Jump', 'Pod')"), "0");
  EXPECT_EQ(pod->inJump, 1);
  EXPECT_FLOAT_EQ(pod->GetPhyPod()->jumpGravityMagnitude, 30);
  EXPECT_FLOAT_EQ(pod->GetPhyPod()->jumpGravityDirection[2], -1);

  pod->GetPhyPod()->airborne = 0;
  // The second removal finds the pod gone and answers 0, without crashing it.
  EXPECT_EQ(Lua("result = JumpRemoveEntity('Jump', 'Pod') .. JumpRemoveEntity('Jump', 'Pod')"), "10");
  EXPECT_EQ(pod->inJump, 0);
  EXPECT_EQ(pod->event, nullptr);
  EXPECT_EQ(pod->crashStage, kCrashRacing);

  clock_.Advance(2000);
  Lua("JumpInsertEntity('Jump', 'Pod')");
  // The flag is set by hand in place of a flight, and no frame is run between this and the removal
  // that reads it.
  pod->GetPhyPod()->airborne = 1;
  Lua("JumpRemoveEntity('Jump', 'Pod')");
  EXPECT_EQ(pod->crashStage, kCrashCrashed);
  ASSERT_NE(pod->respawnMatrix, nullptr);
  EXPECT_FLOAT_EQ(pod->respawnMatrix->pos.y, 50);
  EXPECT_FLOAT_EQ(pod->respawnMatrix->pos.z, 2) << "raised along the trigger's at axis";
}

// Deleted with a pod in it, even in the air, a jump gives the pod its own jump gravity back, and
// the pod has not missed the jump.
TEST_F(TrackEvents, AJumpDeletedWithAPodInItGivesItsOwnJumpGravityBack) {
  Trigger("Ramp", {0, 0, 0});
  TEntityPod* pod = RacePod("Pod");
  TPhyPod* body = pod->GetPhyPod();
  // Puts the pod's own values in force before they are read, so that the comparison at the end is
  // with what a reset gives.
  body->ResetJumpGravity();
  const float own = body->jumpGravityMagnitude;
  const float ownZ = body->jumpGravityDirection[2];
  Lua("JumpCreateEvent('Jump', 'Ramp', 0, 1, 30, 0, 0, -1, 2) JumpInsertEntity('Jump', 'Pod')");
  ASSERT_FLOAT_EQ(body->jumpGravityMagnitude, 30);
  // If the pod's own magnitude were 30 too, the check after the deletion would pass without
  // anything having been given back.
  ASSERT_NE(own, 30);
  // Removal in this state would count as a missed jump. Deleting the event must take the other way
  // and leave the pod racing.
  body->airborne = 1;
  EXPECT_EQ(Lua("result = DeleteEvent('Jump')"), "1");
  EXPECT_EQ(pod->inJump, 0);
  EXPECT_FLOAT_EQ(body->jumpGravityMagnitude, own);
  EXPECT_FLOAT_EQ(body->jumpGravityDirection[2], ownZ);
  EXPECT_EQ(pod->crashStage, kCrashRacing);
}

// The flags are bytes that count whenever they are set, not only at 1; 256 keeps its low byte.
TEST_F(TrackEvents, JumpAndForceFieldFlagBytesCountWheneverSet) {
  // The trigger stands away from the origin so that its position can be told from a direction
  // vector in the force field half of the test.
  Trigger("Ramp", {3, 4, 5});
  TEntityPod* pod = RacePod("Pod");
  struct Case {
    int useDefault, directionFlag;
    float wantMagnitude, wantDirectionZ;
  };
  // Worked through: {0, 256} takes the magnitude 30, but the low byte of 256 is 0, so the
  // direction stays at the 0 set before. {2, 1} asks for the default, so neither value is taken.
  // {256, 1} has a default byte of 0 and takes both, 30 and -1.
  const Case cases[] = {{0, 1, 30, -1}, {0, 2, 30, -1}, {0, 256, 30, 0}, {2, 1, 0, 0}, {1, 1, 0, 0}, {256, 1, 30, -1}};
  int n = 0;
  for (const Case& c : cases) {
    // Zeroed before each case, so a value left by the case before cannot pass for one the jump has
    // set.
    pod->GetPhyPod()->SetJumpGravity(0, 0, 0, 0, 0);
    // The earlier jumps stay registered, and a taken name would refuse the creation, so each case
    // gets its own.
    const std::string name = "Jump" + std::to_string(n++);
    Lua("JumpCreateEvent('" + name + "', 'Ramp', " + std::to_string(c.useDefault) + ", " +
        std::to_string(c.directionFlag) + ", 30, 0, 0, -1, 0) JumpInsertEntity('" + name + "', 'Pod')");
    EXPECT_FLOAT_EQ(pod->GetPhyPod()->jumpGravityMagnitude, c.wantMagnitude) << c.useDefault << " " << c.directionFlag;
    EXPECT_FLOAT_EQ(pod->GetPhyPod()->jumpGravityDirection[2], c.wantDirectionZ) << c.useDefault << " " << c.directionFlag;
    // The pod is let go before the next jump is to take it.
    Lua("JumpRemoveEntity('" + name + "', 'Pod')");
  }
  // The direction given is 0, 0, 0, so the x of 3 can only come from the trigger's position.
  for (int central : {1, 2, 255}) {
    const std::string name = "Pull" + std::to_string(central);
    Lua("ForceFieldCreateEvent('" + name + "', 'Ramp', 10, 2, " + std::to_string(central) + ", 0, 0, 0, 1)");
    auto* field = static_cast<TEventForceField*>(FindEvent(name.c_str()));
    ASSERT_NE(field, nullptr);
    EXPECT_FLOAT_EQ(field->vector[0], 3) << central << ": a central field pulls to its trigger";
  }
  // With a low byte of 0 the field keeps its direction 0, 0, 1. Were it central, the last
  // component would be the trigger's 5.
  Lua("ForceFieldCreateEvent('Flat', 'Ramp', 10, 2, 256, 0, 0, 1, 1)");
  EXPECT_FLOAT_EQ(static_cast<TEventForceField*>(FindEvent("Flat"))->vector[2], 1) << "256 is not central";
}

// The wall has a twin that blocks nothing. While the wall is passable, the update records the pods
// lying in the twin as intruders, and turning the collisions on makes the wall solid and strikes
// one of them. The call answers 1 when it has caught someone.
TEST_F(TrackEvents, AnAlternatingWallIsPassableUntilItsCollisionsComeBackAndThenKillsTheFirstPodCaught) {
  TEntity* gate = Object("Gate", "gate.dff", {0, -10, 0});
  TEntityPod* first = RacePod("First");
  TEntityPod* second = RacePod("Second");
  EXPECT_EQ(Lua("result = CreateEventAlternateCollision('Alt', 'Gate', 0)"), "1");
  EXPECT_EQ(Lua("result = AlternateCollisionAttachEntity('Alt', 'Gate')"), "1");
  TEntity* twin = manager_.GetEntity("Gate_Phantom");
  ASSERT_NE(twin, nullptr);
  EXPECT_TRUE(twin->phyObject->parts.front()->IsPhantom());
  EXPECT_EQ(gate->phyObject->IsCollisionDetectionEnabled(), 0) << "the selector starts at 0: passable";
  // The wall answers 0 as it is passable, but an event that does not exist answers 1, as if its
  // collisions were on.
  EXPECT_EQ(Lua("result = IsCollisionEnable('Alt') .. IsCollisionEnable('Nothing')"), "01");

  EXPECT_EQ(Lua("result = EnableCollisions('Alt', 1)"), "0") << "a stopped event changes nothing";
  Lua("StartEvent('Alt')");
  // Both pods are put in the same place inside the wall, one after the other, so that they are
  // recorded in this order.
  for (TEntityPod* pod : {first, second}) PutAndRecord(pod, {0, -10, 0});
  auto* event = static_cast<TEventAlternateCollision*>(FindEvent("Alt"));
  ASSERT_EQ(event->intruders.size(), 2u);
  EXPECT_EQ(Lua("result = EnableCollisions('Alt', 1)"), "1");
  EXPECT_NE(gate->phyObject->IsCollisionDetectionEnabled(), 0);
  EXPECT_EQ(first->dead, 1);
  EXPECT_EQ(second->dead, 0) << "one caught entity per call";
  // The switch turns the solid wall passable again, which the query then confirms. The second pod
  // stays recorded, so the next call can strike it without another update.
  EXPECT_EQ(Lua("result = AlternateCollisionSwitchCollisions('Alt') .. IsCollisionEnable('Alt')"), "00");
  EXPECT_EQ(Lua("result = EnableCollisions('Alt', 1)"), "1");
  EXPECT_EQ(second->dead, 1);

  // The script learns only that the event and the entity were found; the event itself knows what it let go.
  EXPECT_EQ(Lua("result = AlternateCollisionDetachEntity('Alt', 'Gate') .. AlternateCollisionDetachEntity('Alt', 'Gate')"),
            "11");
  // Detaching removes the twin along with the attachment, and its name no longer finds anything.
  EXPECT_EQ(manager_.GetEntity("Gate_Phantom"), nullptr);
  EXPECT_EQ(gate->event, nullptr);
  EXPECT_TRUE(event->entities.empty());
  // The event's own method answers whether the entity was attached, where the script call above
  // answered 1 both times.
  EXPECT_EQ(event->DetachEntity(gate), 0) << "not attached";
  EXPECT_EQ(Lua("result = AlternateCollisionDetachEntity('Alt', 'Nobody') .. AlternateCollisionAttachEntity('Nothing', 'Gate')"),
            "00");
}

// A pod recorded driving into the passable wall and gone on before the wall turns solid is out of
// its reach; one still inside is caught.
TEST_F(TrackEvents, AnAlternatingWallSparesThePodsThatHaveLeftItAndCatchesTheOneStillInside) {
  Object("Gate", "gate.dff", {0, -10, 0});
  Lua("CreateEventAlternateCollision('Alt', 'Gate', 0) AlternateCollisionAttachEntity('Alt', 'Gate') StartEvent('Alt')");
  TEntityPod* gone = RacePod("Gone");
  TEntityPod* inside = RacePod("Inside");
  for (TEntityPod* pod : {gone, inside}) PutAndRecord(pod, {0, -10, 0});
  auto* event = static_cast<TEventAlternateCollision*>(FindEvent("Alt"));
  ASSERT_EQ(event->intruders.size(), 2u);
  // The pod is moved by hand and the world stepped, but no update of the event follows. Its list
  // therefore still names this pod, and turning the collisions on has to check for itself who is
  // still inside.
  gfx::Matrix m = gfx::IdentityMatrix();
  m.pos = {0, 1000, 0};
  gone->GetPhyPod()->SetMatrix(m);
  Frames(2);
  EXPECT_EQ(Lua("result = EnableCollisions('Alt', 1)"), "1");
  EXPECT_EQ(gone->dead, 0) << "gone on before the wall turned solid";
  EXPECT_EQ(inside->dead, 1);
  // One intruder was struck and the other found to be outside. Neither stays on the list, so a
  // later call cannot strike them for this crossing.
  EXPECT_TRUE(event->intruders.empty()) << "the pod gone is forgotten";
}

// The damage of a wall that hurts is the caught pod's speed times its multiplier plus its damage,
// and a script's values beyond the integers stop at their ends instead of turning into a heal.
TEST_F(TrackEvents, AnAlternatingWallsDamageStopsAtTheIntegersEnds) {
  Object("Gate", "gate.dff", {0, -10, 0});
  Lua("CreateEventAlternateCollision('Alt', 'Gate', 2) AlternateCollisionAttachEntity('Alt', 'Gate') StartEvent('Alt')");
  // First row: 0 * 1 + 10 = 10 taken from 100 leaves 90. In the second the damage is the largest
  // integer, and in the third the speed times the multiplier goes far beyond it. A result wrapped
  // to a negative number would raise the life instead of ending it.
  const struct {
    float speed;  // km/h
    const char* multiplier;
    const char* damage;
    float life;  // of 100; 0 for a dead pod
  } cases[] = {{0, "1", "10", 90}, {0, "1", "2147483647", 0}, {36, "2147483647", "0", 0}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const std::string name = "Pod" + std::to_string(i);
    TEntityPod* pod = RacePod(name.c_str());
    // Caught inside the wall while it is passable.
    Lua("EnableCollisions('Alt', 0)");
    PutAndRecord(pod, {0, -10, 0});
    // Set after the frames run inside PutAndRecord, directly before the wall turns solid, so the
    // damage is worked out from this speed.
    pod->GetPhyPod()->speed = c.speed;
    Lua("SetEntityDamageMult('" + name + "', " + c.multiplier + ") SetEntityDamage('" + name + "', " + c.damage + ")");
    EXPECT_EQ(Lua("result = EnableCollisions('Alt', 1)"), "1") << i;
    PutAndRecord(pod, {0, 1000, 0});  // out of the next pod's way
    EXPECT_EQ(pod->dead, c.life == 0 ? 1 : 0) << i;
    if (c.life > 0) {
      EXPECT_FLOAT_EQ(pod->life, c.life) << i;
    }
  }
}

// A copy goes through a cycle: launched from the area, falling, touched, parked as a trigger at
// the template's place, then ready to be launched again. The event makes a fixed number of copies,
// here 3, and reuses them.
TEST_F(TrackEvents, FallingObjectsLaunchAtTheirRateTouchTheFloorParkAsTriggersAndComeBack) {
  Trigger("Sky", {0, 20, 0}, {8, 2, 8});
  Object("Rock", "rock.dff", {100, 0, 0}, 0.5f);
  TEntity* floor = Block("Floor", {0, -31, 0}, kEntityObject, 30);  // its top at y = -1
  // The floor must hold its place when a rock lands on it, as the world has no gravity and nothing
  // else keeps it there.
  floor->phyObject->SetImmobile(1);
  // No entity has the marker's name, and the event is made all the same.
  EXPECT_EQ(Lua("result = CreateEventFallingObjects('Rain', 'Sky', 'Rock', 'NoMarker', 3)"), "1");
  auto* rain = static_cast<TEventFallingObjects*>(FindEvent("Rain"));
  ASSERT_EQ(rain->records.size(), 3u);
  // Copies are named after the template and numbered from 0, so a template's name also decides the
  // names that must be free.
  TEntity* rock0 = manager_.GetEntity("RockFallingObjects_0");
  ASSERT_NE(rock0, nullptr);
  EXPECT_EQ(rock0->event, rain);
  EXPECT_EQ(Lua("result = FallingObjectsGetLaunchPptiesLaunchRate('Rain') .. ' ' .."
                " FallingObjectsGetTouchPptiesFlagStayTrigger('Rain') .. ' ' .."
                " FallingObjectsGetGravityValue('Rain', 'Sky')"),
            "2 1 1000000");
  // The style is kept as a byte: 300 - 256 = 44. It is put back to 0 before the event starts.
  EXPECT_EQ(Lua("FallingObjectsSetLaunchPptiesGenerationStyle('Rain', 300)"
                " result = FallingObjectsGetLaunchPptiesGenerationStyle('Rain')"),
            "44");
  Lua("FallingObjectsSetLaunchPptiesGenerationStyle('Rain', 0) FallingObjectsChangeGravityValue('Rain', 'Sky', 40)");

  Lua("StartEvent('Rain')");
  // Each round simulates a tenth of a second and then updates the event, which finds the frame
  // time left by the simulation.
  const auto step = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      Frames(1, 0.1f);
      Lua("FallingObjectsUpdate('Rain')");
    }
  };
  // At a rate of 2 per second the launches are half a second apart. The rounds end at 0.1 s with
  // one launch, at 0.3 s with still one, and at 0.6 s with the second.
  step(1);
  EXPECT_EQ(rain->totalLaunched, 1) << "one in the first half second of the window";
  step(2);
  EXPECT_EQ(rain->totalLaunched, 1) << "still one at 0.3 s";
  step(3);
  EXPECT_EQ(rain->totalLaunched, 2) << "two from the half second";
  const gfx::V3d launched = Where(rock0);
  // The area is 8 wide about the origin, so a launch lies within 4 of it on either side, with a
  // little room for rounding.
  EXPECT_NEAR(launched.x, 0, 4.01f);
  EXPECT_NEAR(launched.z, 0, 4.01f);
  EXPECT_EQ(rain->records[0].state, kFallingFalling);

  // The clock of the test now stands at 2.3 s, some 2.2 s after the first rock was launched.
  step(17);  // two seconds: the rock has fallen on the floor
  EXPECT_EQ(rain->records[0].state, kFallingTrigger) << "parked as a trigger";
  EXPECT_NEAR(Where(rock0).x, 100, 1e-3) << "at the template's place";
  // There are only three copies, so a total above 3 proves that one of them has been launched a
  // second time.
  step(25);  // past the trigger's life: recycled and launched again
  EXPECT_GT(rain->totalLaunched, 3);

  Lua("StopEvent('Rain')");
  EXPECT_EQ(Lua("result = IsEventActivated('Rain')"), "0");
  // Stopping the event also takes the copies out of collision. They still exist until the event is
  // deleted.
  EXPECT_EQ(rock0->phyObject->IsCollisionDetectionEnabled(), 0);
  Lua("DeleteEvent('Rain')");
  // Deleted entities are destroyed at the end of a frame. No game loop runs here, so the test does
  // that step itself.
  manager_.DestroyDeleted();  // the frame's end
  EXPECT_EQ(manager_.GetEntity("RockFallingObjects_0"), nullptr) << "the copies go with the event";
}

// A falling object that meets another entity its event holds without its falling (the area it
// falls from, the template it is made from) has touched something, whichever of the two the
// contact names first.
TEST_F(TrackEvents, AFallingObjectTouchingItsEventsAreaOrTemplateHasTouchedWhicheverPartyComesFirst) {
  // The area is an object this time, not a trigger, because the contact made below needs a body
  // for it.
  TEntity* area = Object("Sky", "rock.dff", {0, 20, 0}, 0.5f);
  TEntity* templ = Object("Rock", "rock.dff", {100, 0, 0}, 0.5f);
  ASSERT_EQ(Lua("result = CreateEventFallingObjects('Rain', 'Sky', 'Rock', 'NoMarker', 1)"), "1");
  auto* rain = static_cast<TEventFallingObjects*>(FindEvent("Rain"));
  TEntity* rock0 = manager_.GetEntity("RockFallingObjects_0");
  ASSERT_NE(rock0, nullptr);
  for (TEntity* held : {area, templ}) {
    // The event pointer of the area and of the template leads to the same event as a copy's, so
    // the event itself must tell which party of a contact is the falling one.
    ASSERT_EQ(held->event, rain) << held->name;
    for (const bool heldFirst : {true, false}) {
      SCOPED_TRACE(held->name + (heldFirst ? " first" : " second"));
      // Set back for each of the four rounds, as the contact of the round before has left the copy
      // touched.
      rain->records[0].state = kFallingFalling;
      phys::Contact contact;
      contact.normal = {0, 1, 0};
      contact.a = BodyOf(heldFirst ? held : rock0);
      contact.b = BodyOf(heldFirst ? rock0 : held);
      // The contact is handed to the world's listener directly. No frame is simulated, so the
      // order of the two bodies is under the test's control.
      gTPhyWorld->collisionListener->OnCollision(contact);
      EXPECT_EQ(rain->records[0].state, kFallingTouched);
    }
  }
}

// A script's launch rate beyond the integers lets every ready object go at once, and one below
// them or no number at all (0/0) lets none go.
TEST_F(TrackEvents, FallingObjectsAtARateBeyondTheIntegersAllOrNoneLaunch) {
  Trigger("Sky", {0, 20, 0}, {8, 2, 8});
  // Lua gives infinity for 1/0 and a value that is no number for 0/0. Neither can be converted to
  // an integer in C++ with a defined result. Each event has three copies, so 3 means that all went
  // at once.
  const std::pair<const char*, int> kRows[] = {{"1e30", 3}, {"1/0", 3}, {"-1e30", 0}, {"0/0", 0}};
  for (size_t i = 0; i < std::size(kRows); ++i) {
    const auto& [rate, launched] = kRows[i];
    const std::string n = std::to_string(i);
    // Each row needs its own template, since the copies take their names from it and those of the
    // earlier rows still exist.
    Object(("Rock" + n).c_str(), "rock.dff", {100, 0, 0}, 0.5f);
    Lua("CreateEventFallingObjects('Rain" + n + "', 'Sky', 'Rock" + n + "', 'NoMarker', 3)"
        " FallingObjectsSetLaunchPptiesLaunchRate('Rain" + n + "', " + rate + ") StartEvent('Rain" + n + "')");
    // A single update after 0.1 s. At the usual rate of 2 it would launch one object, so neither 3
    // nor 0 could come from an ignored setting.
    Frames(1, 0.1f);
    Lua("FallingObjectsUpdate('Rain" + n + "')");
    EXPECT_EQ(static_cast<TEventFallingObjects*>(FindEvent(("Rain" + n).c_str()))->totalLaunched, launched) << rate;
  }
}

// An area wider than the integers spreads its launches over the whole of its width: its extent
// stops at the integers' end, where a plain conversion wrapped it to a few units.
TEST_F(TrackEvents, FallingObjectsSpreadOverAnAreaWiderThanTheIntegers) {
  // A float holds this value exactly. Reduced modulo 2^32 it would leave a width of 1024, which
  // cannot give the spread of more than 1e6 asked for at the end.
  constexpr float kWidth = 4294968320.0f;  // 2^32 + 1024
  Trigger("Sky", {0, 20, 0}, {kWidth, 2, 2});
  Object("Rock", "rock.dff", {100, 0, 0}, 0.5f);
  // A fixed seed makes the four launch places the same in every run, so the check of their spread
  // does not depend on luck.
  gfx::RandomSeed(1);
  Lua("CreateEventFallingObjects('Rain', 'Sky', 'Rock', 'NoMarker', 4)"
      " FallingObjectsSetLaunchPptiesLaunchRate('Rain', 1e30) StartEvent('Rain')");
  // The frame time is set by hand and no frame is simulated, so the copies are still at their
  // launch places when they are read.
  gFrameTime = 0.1f;
  Lua("FallingObjectsUpdate('Rain')");
  ASSERT_EQ(static_cast<TEventFallingObjects*>(FindEvent("Rain"))->totalLaunched, 4);
  // The bounds start at the far ends on the wrong sides, so the first position replaces both of
  // them.
  float low = kWidth, high = -kWidth;
  for (int i = 0; i < 4; ++i) {
    const float x = Where(manager_.GetEntity(("RockFallingObjects_" + std::to_string(i)).c_str())).x;
    EXPECT_GE(x, -kWidth / 2);
    EXPECT_LE(x, kWidth / 2);
    low = std::min(low, x);
    high = std::max(high, x);
  }
  EXPECT_GT(high - low, 1e6f);
}

// A value can be set whether or not the event runs: while it is stopped the value is only stored,
// and the start brings it to the body.
TEST_F(TrackEvents, ARotatingObjectTurnsAtItsValueWhileTheEventRunsAndKeepsAValueSetWhileStopped) {
  Block("Pivot", {0, 0, 0});
  TEntity* blade = Block("Blade", {0, 0, 10});
  EXPECT_EQ(Lua("result = CreateEventRotativeObject('Mill', 'Pivot', 0, 0, 1)"), "1");
  // The pivot carries the event and is taken out of collision when the event is made.
  EXPECT_EQ(manager_.GetEntity("Pivot")->phyObject->IsCollisionDetectionEnabled(), 0);
  EXPECT_EQ(Lua("result = RotativeObjectAttachEntity('Mill', 'Blade', 2)"), "1");
  // The setter answers 1 and the getter the new value 3, which has replaced the 2 given at the
  // attachment.
  EXPECT_EQ(Lua("result = RotativeObjectSetForceValue('Mill', 'Blade', 3) .. RotativeObjectGetForceValue('Mill', 'Blade')"),
            "13");
  Frames(10);
  EXPECT_NEAR(blade->phyObject->parts.front()->AngularVelocity().z, 0, 1e-3) << "still until the event starts";

  Lua("StartEvent('Mill')");
  Frames(25);
  EXPECT_NEAR(blade->phyObject->parts.front()->AngularVelocity().z, 3, 0.05) << "the value stored while stopped";
  EXPECT_NEAR(Where(blade).z, 10, 1e-2) << "turning about its own centre";
  Lua("RotativeObjectSetForceValue('Mill', 'Blade', -1)");
  // While the event runs, a new value takes hold without a restart, and a negative one turns the
  // blade the other way.
  Frames(10);
  EXPECT_NEAR(blade->phyObject->parts.front()->AngularVelocity().z, -1, 0.05);
  auto* mill = static_cast<TEventRotativeObject*>(FindEvent("Mill"));
  EXPECT_EQ(Lua("result = RotativeObjectStartEntity('Mill', 'Blade')"), "1") << "found: the script asks no more";
  // The method itself answers whether it started anything, while the script call above it answers
  // only that the event and the entity were found.
  EXPECT_EQ(mill->StartEntity(blade), 0) << "running already";
  Lua("StopEvent('Mill')");
  // No event is named 'Wind' in this test, so the second call answers 0.
  EXPECT_EQ(Lua("result = IsEventActivated('Mill') .. RotativeObjectStartEntity('Wind', 'Blade')"), "00");
  EXPECT_EQ(Lua("result = RotativeObjectDetachEntity('Mill', 'Blade') .. RotativeObjectDetachEntity('Mill', 'Blade')"),
            "11");
  EXPECT_EQ(mill->DetachEntity(blade), 0) << "let go already";
}

// Each key frame gives a force, a direction, a time in seconds and a flag that stops the object
// dead on entry. The pushes add up in the object's velocity from one key frame to the next unless
// that flag is set.
TEST_F(TrackEvents, ASlidingObjectPushesWithItsForceThenWithEachKeyFrameInTurn) {
  Trigger("Rail", {0, 0, 0});
  TEntity* slab = Block("Slab", {0, 0, 0});
  EXPECT_EQ(Lua("result = CreateEventTranslation('Slide', 'Rail')"), "1");
  EXPECT_EQ(Lua("result = TranslationAttachEntity('Slide', 'Slab', 20, 1, 0, 0)"), "1");
  // A for 1 s, then B pushes back along -x for 1 s, then C stops it dead and pushes along +z.
  Lua("TranslationAddKeyFrame('Slide', 99, 1, 0, 0, 1, 0)"
      " TranslationAddKeyFrame('Slide', 20, -1, 0, 0, 1, 0)"
      " TranslationAddKeyFrame('Slide', 5, 0, 0, 1, 1, 1)");
  Lua("StartEvent('Slide')");
  // The first key frame supplies only its time. Its force of 99 is not used: 20 for one second on
  // a mass of 1 gives a speed of 20, where 99 would give about 99.
  Frames(50);  // one second with the attachment's force
  const phys::Vec3 v1 = slab->phyObject->parts.front()->LinearVelocity();
  EXPECT_NEAR(v1.x, 20, 1) << "20 per second per second for a second, on a mass of 1";
  EXPECT_NEAR(v1.y, 0, 1e-3) << "held on its rail";
  // The same force the other way for the same time: 20 - 20 = 0.
  Frames(50);  // B: back along -x
  EXPECT_NEAR(slab->phyObject->parts.front()->LinearVelocity().x, 0, 1);
  EXPECT_EQ(Lua("result = TranslationGetForceValue('Slide', 'Slab')"), "20");
  Frames(10);  // C: stopped dead, then pushed along z on a rail turned that way
  const phys::Vec3 v3 = slab->phyObject->parts.front()->LinearVelocity();
  EXPECT_NEAR(v3.x, 0, 0.1);
  EXPECT_GT(v3.z, 0);

  Lua("StopEvent('Slide')");
  // Stopping the event takes the speed away as well, so the slab does not drift on.
  EXPECT_NEAR(slab->phyObject->parts.front()->LinearVelocity().z, 0, 1e-3);
  Lua("TranslationRestart('Slide')");
  EXPECT_NEAR(Where(slab).x, 0, 1e-3) << "back at its place of attachment";
  // The rail carries the event but is not attached to it as a sliding object, so it cannot be
  // stopped as one. The second 0 shows that the restart has not set the event going again.
  EXPECT_EQ(Lua("result = TranslationStopEntity('Slide', 'Rail') .. IsEventActivated('Slide')"), "00");
  // Here the script does learn whether the entity was still attached, unlike the detaching calls
  // of the rotating and the alternating events.
  EXPECT_EQ(Lua("result = TranslationDetachEntity('Slide', 'Slab') .. TranslationDetachEntity('Slide', 'Slab')"),
            "10");
}

TEST_F(TrackEvents, AJumperCarriesAPodAlongItsSplineForItsDurationThenReleasesItStoppedDead) {
  Trigger("Launcher", {0, 0, 0});
  TEntityPod* pod = RacePod("Pod");
  WriteSpline(dir_, "arc.spl", {gfx::kSplineOpen, {{0, 0, 0}, {0, -20, 10}, {0, -40, 0}}});
  // Duration 2 s, stop at the end; follow with rotation factor 1, damping 1, stiffness 400 and
  // generous limits.
  EXPECT_EQ(Lua("result = CreateEventJumper('Hop', 'Launcher', 'arc.spl', 2000, 1, 1, 1, 400, 100000, 100000)"), "1");
  EXPECT_EQ(Lua("result = JumperGetDuration('Hop')"), "2000");
  EXPECT_EQ(Lua("result = JumperInsertEntity('Hop', 'Pod') .. JumperGetNumAnimatedPod('Hop')"), "11");
  EXPECT_EQ(pod->event, FindEvent("Hop"));
  // The order within a round matters: the clock moves, the update finds the point of the path for
  // that time, and the frame then draws the pod toward it. 50 rounds of 20 ms make 1000 of the
  // 2000 ms.
  for (int i = 0; i < 50; ++i) {
    clock_.Advance(20);
    Lua("JumperUpdate('Hop')");
    Frames(1);
  }
  const gfx::V3d middle = Where(pod);
  // The middle point of the spline is 0, -20, 10. The pod is pulled after a moving target by its
  // motion controller, not set on it, hence the wide tolerance.
  EXPECT_NEAR(middle.y, -20, 3) << "half way along the path after half its time";
  EXPECT_NEAR(middle.z, 10, 3);
  for (int i = 0; i < 50; ++i) {
    clock_.Advance(20);
    Lua("JumperUpdate('Hop')");
    Frames(1);
  }
  EXPECT_EQ(Lua("result = JumperGetNumAnimatedPod('Hop')"), "0") << "released at 2 s";
  EXPECT_EQ(pod->event, nullptr);
  EXPECT_NEAR(Where(pod).y, -40, 4);
  const phys::Vec3 v = pod->phyObject->parts.front()->LinearVelocity();
  EXPECT_LT(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 0.5f) << "stopped dead at the end";
  // A controller left active would go on drawing the released pod to the end of the path.
  EXPECT_EQ(pod->GetPhyPod()->motionController->active, 0);

  // A jumper whose spline cannot be read exists but takes nobody.
  EXPECT_EQ(Lua("result = CreateEventJumper('Lame', 'Launcher', 'missing.spl', 2000, 1, 1, 1, 400, 1, 1)"), "1");
  // The insertion answers 1 because the event and the pod were found. The count of 0 is what shows
  // that the pod was not taken.
  EXPECT_EQ(Lua("result = JumperInsertEntity('Lame', 'Pod') .. JumperGetNumAnimatedPod('Lame')"), "10");
  // The length is given because the bytes contain zeros, at the first of which a string made from
  // the literal alone would end.
  dir_.Write("OBJETS3D/short.spl", std::string("\x0c\0\0\0\x20\0\0\0", 8));  // a header cut short
  EXPECT_EQ(Lua("result = CreateEventJumper('Short', 'Launcher', 'short.spl', 2000, 1, 1, 1, 400, 1, 1) .."
                " JumperInsertEntity('Short', 'Pod') .. JumperGetNumAnimatedPod('Short')"),
            "110");
  // The four backslashes become two in the Lua text and one in the name the event receives, which
  // therefore leads out of the folder.
  EXPECT_EQ(Lua("result = CreateEventJumper('Out', 'Launcher', '..\\\\arc.spl', 2000, 1, 1, 1, 400, 1, 1)"), "0")
      << "a spline is a plain file name";
  EXPECT_EQ(Lua("result = CreateEventJumper('NoTrigger', 'Pod', 'arc.spl', 2000, 1, 1, 1, 400, 1, 1)"), "0");
}

// The track inserts every pod its trigger sees entering, and a pod whose history stays still (a
// dead pod is not updated) enters again at every look.
TEST_F(TrackEvents, AJumperTakesAPodItCarriesAlreadyOnceAndItGoesOnAlongItsPath) {
  TEntityPod* pod = PodInHop();
  ASSERT_NE(pod, nullptr);
  // Taken again at every frame of its second second.
  for (int i = 0; i < 100; ++i) {
    clock_.Advance(20);
    // The clock stands at 1020 ms but the last update was at 1000, so the target is still about
    // half way, at y = -20. An insertion that began the path again would put it back near 0.
    if (i == 50) {
      EXPECT_EQ(Lua("result = JumperInsertEntity('Hop', 'Pod') .. JumperGetNumAnimatedPod('Hop')"), "11")
          << "carried once";
      EXPECT_NEAR(pod->GetPhyPod()->motionController->targetPosition.y, -20, 1) << "drawn on from half way";
    }
    if (i > 50) Lua("JumperInsertEntity('Hop', 'Pod')");
    Lua("JumperUpdate('Hop')");
    Frames(1);
  }
  // Had any of the later insertions restarted the pod's time, it would still be carried at this
  // point.
  EXPECT_EQ(Lua("result = JumperGetNumAnimatedPod('Hop')"), "0") << "released at 2 s";
  EXPECT_NEAR(Where(pod).y, -40, 4) << "at the end of the path";
  EXPECT_EQ(pod->GetPhyPod()->motionController->active, 0);
}

TEST_F(TrackEvents, AJumperDeletedOnTheWayLetsItsPodGoOnItsOwnMotion) {
  TEntityPod* pod = PodInHop();
  ASSERT_NE(pod, nullptr);
  // 400 of the 2000 ms: the pod is well on its way and still drawn by the jumper when the event is
  // deleted.
  for (int i = 0; i < 20; ++i) {
    clock_.Advance(20);
    Lua("JumperUpdate('Hop')");
    Frames(1);
  }
  ASSERT_EQ(pod->GetPhyPod()->IsInScriptedMotion(), 1);
  EXPECT_EQ(Lua("result = DeleteEvent('Hop')"), "1");
  manager_.DestroyDeleted();  // the frame's end
  // The motion controller belongs to the pod and outlives the jumper, so the deletion has to
  // switch it off.
  EXPECT_EQ(pod->GetPhyPod()->IsInScriptedMotion(), 0) << "no longer drawn toward the jumper's last point";
  EXPECT_EQ(pod->event, nullptr);
}

// The stop flag is a byte: any value with low bits set stops the pod dead at the end.
TEST_F(TrackEvents, AJumperStopsItsPodForAnyStopByteButZero) {
  Trigger("Launcher", {0, 0, 0});
  WriteSpline(dir_, "arc.spl", {gfx::kSplineOpen, {{0, 0, 0}, {0, -20, 10}, {0, -40, 0}}});
  struct Case {
    int32_t stopAtEnd;
    bool stops;
  };
  int jumper = 0;
  for (const Case c : {Case{0, false}, Case{1, true}, Case{2, true}, Case{255, true}, Case{256, false}}) {
    SCOPED_TRACE(c.stopAtEnd);
    const std::string name = "Hop" + std::to_string(++jumper), podName = "Pod" + std::to_string(jumper);
    TEntityPod* pod = RacePod(podName.c_str());
    EXPECT_EQ(Lua("result = CreateEventJumper('" + name + "', 'Launcher', 'arc.spl', 400, " +
                  std::to_string(c.stopAtEnd) + ", 1, 1, 400, 100000, 100000) .. JumperInsertEntity('" + name +
                  "', '" + podName + "')"),
              "11");
    // 21 rounds make 420 ms, one update beyond the duration of 400, so the release has happened.
    for (int i = 0; i < 21; ++i) {
      clock_.Advance(20);
      Lua("JumperUpdate('" + name + "')");
      Frames(1);
    }
    ASSERT_EQ(Lua("result = JumperGetNumAnimatedPod('" + name + "')"), "0") << "released at 0.4 s";
    const phys::Vec3 v = pod->phyObject->parts.front()->LinearVelocity();
    // The path covers 40 along y in 0.4 s, about 100 per second. A pod let go in motion is
    // therefore far above 10, and one stopped dead far below 0.5.
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (c.stops) EXPECT_LT(speed, 0.5f);
    else EXPECT_GT(speed, 10.0f) << "let go at its speed along the path";
    pod->phyObject->EnableCollisions(0);  // out of the next pod's way
  }
}

// A throw adds to the speed the object already has, and the start of the event throws at once
// instead of waiting for the first period.
TEST_F(TrackEvents, AFlickThrowsAlongItsDirectionAgainEachPeriodAndItsStoppedObjectsDropOut) {
  Trigger("Catapult", {0, 0, 0});
  TEntity* stone = Block("Stone", {0, 0, 0});
  EXPECT_EQ(Lua("result = CreateEventPichnette('Flick', 'Catapult', 0, 0, -1, 0)"), "1");
  EXPECT_EQ(Lua("result = CreateEventPichnette('Other', 'Stone', 0, 0, -1, 0)"), "0") << "not a trigger";
  // Along x at 12, from no reference, every 1.5 s, no angle, no spread.
  EXPECT_EQ(Lua("result = PichnetteInsertEntity('Flick', 'Stone', 1, 0, 0, 12, '', '', 1500, 0, 0)"), "1");
  // The insertion itself makes the stone's body a phantom, before any throw.
  EXPECT_TRUE(stone->phyObject->parts.front()->IsPhantom());
  Lua("StartEvent('Flick')");
  phys::Vec3 v = stone->phyObject->parts.front()->LinearVelocity();
  EXPECT_NEAR(v.x, 12, 1e-4);
  EXPECT_NEAR(v.y, 0, 1e-4);
  // Exactly 1500 ms after the throw the period is not yet over: the time must exceed it, which the
  // one further millisecond does.
  clock_.Advance(1500);
  Lua("PichnetteUpdate('Flick')");
  EXPECT_NEAR(stone->phyObject->parts.front()->LinearVelocity().x, 12, 1e-4) << "not yet more than 1.5 s";
  clock_.Advance(1);
  Lua("PichnetteUpdate('Flick')");
  // 12 from the first throw and 12 from the second. Nothing slows the stone in between, as no
  // frame is simulated.
  EXPECT_NEAR(stone->phyObject->parts.front()->LinearVelocity().x, 24, 1e-4) << "thrown again";
  EXPECT_EQ(Lua("result = PichnetteStop('Flick', 'Stone') .. PichnetteStart('Jump', 'Stone')"), "10");
  Lua("PichnetteUpdate('Flick')");
  EXPECT_FALSE(stone->phyObject->parts.front()->IsSimulated());
  // The script call answers 1 again for a stone already removed, so the record list and the
  // method's own answer are checked below.
  EXPECT_EQ(Lua("result = PichnetteRemoveEntity('Flick', 'Stone') .. PichnetteRemoveEntity('Flick', 'Stone')"), "11");
  auto* flick = static_cast<TEventPichnette*>(FindEvent("Flick"));
  EXPECT_TRUE(flick->records.empty());
  EXPECT_EQ(flick->RemoveEntity(stone), 0) << "removed already";
}

TEST_F(TrackEvents, AFlickSpreadsItsSpeedInHundredthsAndTurnsItsDirectionByAtMostItsAngle) {
  Trigger("Catapult", {0, 0, 0});
  TEntity* stone = Block("Stone", {0, 0, 0});
  Lua("CreateEventPichnette('Flick', 'Catapult', 0, 0, -1, 0)"
      " PichnetteInsertEntity('Flick', 'Stone', 1, 0, 0, 50, '', '', 1500, 30, 0.2)");
  auto* flick = static_cast<TEventPichnette*>(FindEvent("Flick"));
  for (int i = 0; i < 40; ++i) {
    // Throws add up, so the speed is cleared each time to measure one throw alone.
    stone->phyObject->parts.front()->SetLinearVelocity({0, 0, 0});
    // Called directly on the record, which needs neither a started event nor a period gone by.
    flick->Flick(flick->records[0]);
    const phys::Vec3 v = stone->phyObject->parts.front()->LinearVelocity();
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // The spread of 0.2 on a speed of 50 gives a band of 20, from 40 up, cut into hundredths of
    // 0.2. The lowest throw is 40 + 0 * 0.2 = 40 and the highest 40 + 99 * 0.2 = 59.8.
    EXPECT_GE(speed, 40 - 1e-3);
    EXPECT_LE(speed, 59.8f + 1e-3);
    // The small amount added keeps a speed that rounding left just under a step from giving a
    // remainder near 0.2 instead of near 0.
    EXPECT_NEAR(std::fmod(speed - 40 + 1e-3f, 0.2f), 0, 2e-3) << "in steps of 0.2";
    // The x component over the speed is the cosine of the angle to the x axis, so a smaller angle
    // gives a larger value.
    EXPECT_GE(v.x / speed, std::cos(30 * 3.14159265f / 180) - 1e-4) << "within 30 degrees of x";
  }
}

TEST_F(TrackEvents, ASlidingObjectPushesAPodInItsWay) {
  Trigger("Rail", {0, 0, 0});
  Block("Ram", {0, 0, 0});
  TEntityPod* pod = RacePod("Pod");
  gfx::Matrix m = gfx::IdentityMatrix();
  // The pod stands clear of the ram's starting place, on the line it slides along. With no gravity
  // and no drive, a move of more than half a unit has to come from the ram.
  m.pos = {4, 0, 0};
  pod->GetPhyPod()->SetMatrix(m);
  Lua("CreateEventTranslation('Slide', 'Rail') TranslationAttachEntity('Slide', 'Ram', 40, 1, 0, 0) StartEvent('Slide')");
  Frames(50);
  EXPECT_GT(Where(pod).x, 4.5f) << "the ram drove the pod along its rail";
}

// What a track event holds goes away under the event's own code, or before the event reads it
// again: a jumper deleted by the release script of a pod it carries, in the middle of its release
// loop; the twin of an alternating wall attached to the wall's own event, then the wall deleted; a
// jump's restart trigger deleted before a pod misses the jump. The event's code goes on (the
// sanitizer build reports a read of freed memory) and lets go of what is gone.
TEST_F(TrackEvents, AnEventGoesOnOverWhatItsScriptsAndDeletionsTakeAwayFromIt) {
  // The cases run one after another in one test, and their entities stay in the world, so each
  // uses names of its own.
  struct Case {
    const char* what;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"a jumper that the release script of its first pod deletes",
       [&] {
         Trigger("Launcher", {0, 0, 0});
         WriteSpline(dir_, "arc.spl", {gfx::kSplineOpen, {{0, 0, 0}, {0, -20, 10}, {0, -40, 0}}});
         dir_.Write("SCRIPTS/hopper.lua",
                    "hopper = {}\nfunction hopper.Notify(self, code) if code == 7 then DeleteEvent('Hop') end end\n");
         TEntityPod* first = RacePod("First");
         TEntityPod* second = RacePod("Second");
         // The script object ties the hopper script to the first pod only. The second is released
         // without any script of its own.
         first->scriptObject = gTScriptManager->CreateScriptObject("hopper", nullptr);
         ASSERT_NE(first->scriptObject, nullptr);
         Lua("CreateEventJumper('Hop', 'Launcher', 'arc.spl', 100, 1, 1, 1, 400, 100000, 100000)"
             " JumperInsertEntity('Hop', 'First') JumperInsertEntity('Hop', 'Second')");
         // Both pods are past the 100 ms at the same update, so one loop releases them. The first
         // release runs the script that deletes the jumper while the second pod is still waiting
         // its turn.
         clock_.Advance(200);
         Lua("JumperUpdate('Hop')");
         EXPECT_EQ(FindEvent("Hop"), nullptr);
         EXPECT_EQ(second->event, nullptr) << "the loop released the second pod too";
         EXPECT_EQ(second->GetPhyPod()->motionController->active, 0);
       }},
      {"an alternating wall whose twin is attached to the same event, the wall then deleted",
       [&] {
         Object("Wall", "gate.dff", {0, -10, 0});
         Lua("CreateEventAlternateCollision('Alt', 'Wall', 0) AlternateCollisionAttachEntity('Alt', 'Wall')"
             " AlternateCollisionAttachEntity('Alt', 'Wall_Phantom')");
         // Attaching the twin as if it were a wall gives it a twin too, so the deletion below sets
         // off a chain: the wall takes its twin, and that twin takes the one made from it.
         ASSERT_NE(manager_.GetEntity("Wall_Phantom_Phantom"), nullptr);
         manager_.DeleteEntity("Wall");
         std::erase(made_, "Wall");
         EXPECT_EQ(manager_.GetEntity("Wall_Phantom"), nullptr);
         EXPECT_EQ(manager_.GetEntity("Wall_Phantom_Phantom"), nullptr);
         // The list of twins is shortened while the deletion works through it, and must end up
         // empty.
         EXPECT_TRUE(static_cast<TEventAlternateCollision*>(FindEvent("Alt"))->twins.empty());
       }},
      {"a jump whose restart trigger is deleted before a pod misses it",
       [&] {
         Trigger("Ramp", {0, 0, 0});
         Trigger("Restart", {0, 50, 0});
         TEntityPod* pod = RacePod("Jumper");
         Lua("JumpCreateEvent('Jump', 'Ramp', 0, 1, 30, 0, 0, -1, 2) JumpSetRestartTrigger('Jump', 'Restart')"
             " JumpInsertEntity('Jump', 'Jumper')");
         // The jump still has this trigger set as its restart place. Destroying it at the frame's
         // end makes sure that the memory is really gone before the pod misses the jump.
         manager_.DeleteEntity("Restart");
         std::erase(made_, "Restart");
         manager_.DestroyDeleted();  // the frame's end
         clock_.Advance(2000);
         pod->GetPhyPod()->airborne = 1;
         Lua("JumpRemoveEntity('Jump', 'Jumper')");
         // The crash takes place without the trigger and the pod still gets a respawn place, only
         // not the one at y = 50.
         EXPECT_EQ(pod->crashStage, kCrashCrashed);
         ASSERT_NE(pod->respawnMatrix, nullptr);
         EXPECT_NE(pod->respawnMatrix->pos.y, 50) << "not at the trigger that is gone";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.run();
    // An assertion that fails inside a case returns only from its function, so the loop has to
    // look for it and stop.
    if (HasFatalFailure()) return;
  }
}

// A track script that resets a hazard, a gate, a wind or a lift deletes its event and makes it
// again in one call, the new event taking the same entities. The old event lets go of them at its
// deletion (its copies' and twins' names, its control values, its fields, its carried and jumping
// pods), and its destruction at the frame's end leaves them to the new one, which acts on them in
// the frames after. Each case stands at its own place of the world.
TEST_F(TrackEvents, AnEventDeletedAndMadeAgainInOneCallActsOnItsEntitiesAfterTheFramesEnd) {
  // Works on any entity with a physics object, and resets its rotation along with the move.
  const auto place = [](TEntity* entity, gfx::V3d at) {
    gfx::Matrix m = gfx::IdentityMatrix();
    m.pos = at;
    entity->phyObject->SetMatrix(m);
  };
  // Clock, update and frame in the order a carried pod needs, 20 ms a round.
  const auto carry = [&](const char* jumper, int updates) {
    for (int i = 0; i < updates; ++i) {
      clock_.Advance(20);
      Lua(std::string("JumperUpdate('") + jumper + "')");
      Frames(1);
    }
  };
  struct Case {
    const char* what;
    std::function<void()> make;  // the event, holding its entities
    std::string again;           // one script call, whose results are joined
    const char* results;
    std::function<void()> acts;  // after the frame's end
  };
  const Case cases[] = {
      {"falling objects: the new copies fall",
       [&] {
         Trigger("Sky", {0, 20, 0}, {8, 2, 8});
         Object("Rock", "rock.dff", {100, 0, 0}, 0.5f);
         Lua("CreateEventFallingObjects('Rain', 'Sky', 'Rock', 'NoMarker', 3) StartEvent('Rain')");
         // One launch is made before the deletion, so the old event goes away with a copy in the
         // air.
         Frames(1, 0.1f);
         Lua("FallingObjectsUpdate('Rain')");
       },
       "DeleteEvent('Rain') .. CreateEventFallingObjects('Rain', 'Sky', 'Rock', 'NoMarker', 3) .. StartEvent('Rain')",
       "111",
       [&] {
         auto* rain = static_cast<TEventFallingObjects*>(FindEvent("Rain"));
         ASSERT_EQ(rain->records.size(), 3u) << "copies under the names the old ones left";
         for (int i = 0; i < 10; ++i) {
           Frames(1, 0.1f);
           Lua("FallingObjectsUpdate('Rain')");
         }
         TEntity* rock = manager_.GetEntity("RockFallingObjects_0");
         // The name must lead to the copy the new event made and not to the old one of the same
         // name.
         ASSERT_EQ(rock, rain->records[0].object);
         EXPECT_EQ(rock->event, rain);
         EXPECT_EQ(rain->records[0].state, kFallingFalling);
         EXPECT_LT(Where(rock).y, 18) << "launched from the area at 19 or 20, and falling";
       }},
      {"an alternating collision: the gate lets a pod through, then kills it",
       [&] {
         Object("Gate", "gate.dff", {1000, -10, 0});
         Lua("CreateEventAlternateCollision('Alt', 'Gate', 0) AlternateCollisionAttachEntity('Alt', 'Gate')"
             " StartEvent('Alt')");
       },
       "DeleteEvent('Alt') .. CreateEventAlternateCollision('Alt', 'Gate', 0) .."
       " AlternateCollisionAttachEntity('Alt', 'Gate') .. StartEvent('Alt')",
       "1111",
       [&] {
         TEntity* twin = manager_.GetEntity("Gate_Phantom");
         ASSERT_NE(twin, nullptr) << "a twin under the name the old one left";
         EXPECT_EQ(twin->event, FindEvent("Alt"));
         TEntity* gate = manager_.GetEntity("Gate");
         TEntityPod* runner = RacePod("Runner");
         place(runner, {1000, -10, 0});
         Frames(2);
         Lua("AlternateCollisionUpdate('Alt')");
         EXPECT_EQ(gate->phyObject->IsCollisionDetectionEnabled(), 0) << "passable";
         // The new twin has to record the runner for this to answer 1. A wall whose twin was lost
         // would turn solid without catching anyone.
         EXPECT_EQ(Lua("result = EnableCollisions('Alt', 1)"), "1") << "the runner was caught in the twin";
         EXPECT_NE(gate->phyObject->IsCollisionDetectionEnabled(), 0) << "solid";
         EXPECT_EQ(runner->dead, 1);
       }},
      {"a translation: its object slides with its force",
       [&] {
         Trigger("Rail", {2000, 0, 0});
         Block("Slab", {2000, 0, 0});
         Lua("CreateEventTranslation('Slide', 'Rail') TranslationAttachEntity('Slide', 'Slab', 20, 1, 0, 0)");
       },
       "DeleteEvent('Slide') .. CreateEventTranslation('Slide', 'Rail') .."
       " TranslationAttachEntity('Slide', 'Slab', 20, 1, 0, 0) .. StartEvent('Slide')",
       "1111",
       [&] {
         TEntity* slab = manager_.GetEntity("Slab");
         Frames(50);
         EXPECT_NEAR(slab->phyObject->parts.front()->LinearVelocity().x, 20, 1) << "pushed for a second";
         // A force of 20 on a mass of 1 for one second covers about 10, so the slab should be near
         // x = 2010.
         EXPECT_GT(Where(slab).x, 2005);
       }},
      {"a force field: its pod is pushed",
       [&] {
         Trigger("FieldZone", {3000, 0, 0});
         place(RacePod("Pushed"), {3000, 0, 0});
         Lua("ForceFieldCreateEvent('Wind', 'FieldZone', 50, 0, 0, 1, 0, 0, 1) ForceFieldInsertEntity('Wind', 'Pushed')");
       },
       "DeleteEvent('Wind') .. ForceFieldCreateEvent('Wind', 'FieldZone', 50, 0, 0, 1, 0, 0, 1) .."
       " ForceFieldInsertEntity('Wind', 'Pushed') .. StartEvent('Wind')",
       "1111",
       [&] {
         TEntity* pod = manager_.GetEntity("Pushed");
         Frames(25);
         EXPECT_NE(pod->phyObject->FindForceField("Wind"), nullptr);
         EXPECT_GT(Where(pod).x, 3000.5f) << "pushed along x";
       }},
      {"a jumper: the pod that another jumper carried follows the new one's spline",
       [&] {
         Trigger("Launcher", {4000, 0, 0});
         // One path goes up along z and the other ahead along -y, so the pod's position tells
         // which of the two jumpers is drawing it.
         WriteSpline(dir_, "up.spl", {gfx::kSplineOpen, {{4000, 0, 0}, {4000, 0, 20}, {4000, 0, 40}}});
         WriteSpline(dir_, "ahead.spl", {gfx::kSplineOpen, {{4000, 0, 0}, {4000, -20, 0}, {4000, -40, 0}}});
         place(RacePod("Flyer"), {4000, 0, 0});
         Lua("CreateEventJumper('J1', 'Launcher', 'up.spl', 2000, 1, 1, 1, 400, 100000, 100000)"
             " CreateEventJumper('J2', 'Launcher', 'ahead.spl', 2000, 1, 1, 1, 400, 100000, 100000)"
             " JumperInsertEntity('J1', 'Flyer')");
         // 400 ms on the first path: the pod is already off the ground and in motion when the
         // jumpers change over.
         carry("J1", 20);
       },
       "DeleteEvent('J1') .. JumperInsertEntity('J2', 'Flyer')",
       "11",
       [&] {
         auto* pod = static_cast<TEntityPod*>(manager_.GetEntity("Flyer"));
         carry("J2", 50);
         EXPECT_EQ(pod->event, FindEvent("J2"));
         EXPECT_EQ(pod->GetPhyPod()->IsInScriptedMotion(), 1);
         const gfx::V3d middle = Where(pod);
         // 50 rounds make half of the 2000 ms, counted from the insertion into the new jumper and
         // not from the first one.
         EXPECT_NEAR(middle.y, -20, 3) << "half way along the new spline after half its time";
         EXPECT_NEAR(middle.z, 0, 3);
       }},
      {"a jump: its pod lands in the air and flies on in it",
       [&] {
         Trigger("Ramp", {5000, 0, 0});
         place(RacePod("Hopper"), {5000, 0, 0});
         Lua("JumpCreateEvent('Jump', 'Ramp', 0, 1, 30, 0, 0, -1, 2) JumpInsertEntity('Jump', 'Hopper')");
       },
       "DeleteEvent('Jump') .. JumpCreateEvent('Jump', 'Ramp', 0, 1, 30, 0, 0, -1, 2) .."
       " JumpInsertEntity('Jump', 'Hopper')",
       "110",
       [&] {
         auto* pod = static_cast<TEntityPod*>(manager_.GetEntity("Hopper"));
         Frames(5);
         EXPECT_EQ(pod->inJump, 1);
         // A pod on the ground while still marked as in the jump stands for a landing inside the
         // jump's area.
         pod->GetPhyPod()->airborne = 0;
         EXPECT_EQ(gTPhyRaceLink->ReenterJump(pod), 1) << "a landing in the jump takes the pod into it again";
         EXPECT_EQ(pod->event, FindEvent("Jump"));
         EXPECT_EQ(pod->crashStage, kCrashRacing);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    // One digit for each call in the text. The jump case ends in 0 because its insertion answers 0
    // even when the pod is taken.
    EXPECT_EQ(Lua("result = " + c.again), c.results);
    // The old event is destroyed here, when the new one already holds the same entities. What it
    // still undid at this point would be taken from the new event, and the checks that follow
    // would show it.
    manager_.DestroyDeleted();  // the frame's end
    c.acts();
  }
}

}  // namespace
