#include <gtest/gtest.h>

#include <string>

#include "LuaResult.h"
#include "RaceBodiesFixture.h"
#include "app/FrameTime.h"
#include "physics/TPhyController.h"
#include "race/TEventForceField.h"
#include "race/TEventJump.h"
#include "script/EntityNames.h"
#include "script/TScriptManager.h"

namespace {

using race_test::LuaResult;

// Track events made and driven by scripts in a race without gravity, stepped frame by frame.
class TrackEvents : public race_test::RaceBodiesTest {
 protected:
  TrackEvents() { gTScriptManager = new TScriptManager; }
  ~TrackEvents() override {
    DeleteEventsOf(&manager_);
    gSelectedEntities.Clear();
    delete gTScriptManager;
    gTScriptManager = nullptr;
    gFrameTime = 0;
  }
  static std::string Lua(const std::string& text) { return LuaResult(text); }
  void Frames(int count, float dt = 0.02f) {
    gFrameTime = dt;
    for (int i = 0; i < count; ++i) {
      gTPhyWorld->AdvanceTime(dt);
      gTPhyWorld->Simulate();
    }
  }
  static gfx::V3d Where(TEntity* entity) {
    gfx::V3d at;
    entity->phyObject->GetPosition(&at);
    return at;
  }
};

TEST_F(TrackEvents, TheRegistryKeepsOneEventPerCreationNameWhateverItsLaterName) {
  Trigger("T", {0, 0, 0});
  Trigger("U", {9, 0, 0});
  EXPECT_EQ(Lua("result = ForceFieldCreateEvent('A', 'T', 1, 0, 0, 1, 0, 0, 1)"), "1");
  EXPECT_EQ(Lua("result = ForceFieldCreateEvent('A', 'U', 1, 0, 0, 1, 0, 0, 1)"), "0") << "the name is taken";
  EXPECT_EQ(manager_.GetEntity("U")->event, nullptr);
  EXPECT_EQ(Lua("result = ForceFieldCreateEvent('B', 'Nobody', 1, 0, 0, 1, 0, 0, 1)"), "0");
  EXPECT_EQ(Lua("result = IsEventActivated('B')"), "0");

  EXPECT_EQ(Lua("StartEvent('A') result = IsEventActivated('A')"), "1");
  EXPECT_EQ(Lua("result = RenameEvent('A', 'C')"), "1");
  EXPECT_EQ(Lua("result = StopEvent('C')"), "0") << "still registered under its creation name";
  EXPECT_EQ(Lua("StopEvent('A') result = IsEventActivated('A')"), "0");
  EXPECT_EQ(Lua("result = SelectEntityFromEvent('C')"), "1") << "the selection compares the new name";
  EXPECT_EQ(GetEntityByName("SELECTED"), manager_.GetEntity("T"));
  EXPECT_EQ(Lua("result = SelectEntityFromEvent('A')"), "0");

  EXPECT_EQ(Lua("result = DeleteEvent('A')"), "1");
  EXPECT_EQ(manager_.GetEntity("T")->event, nullptr);
  EXPECT_EQ(Lua("result = IsEventActivated('A') .. DeleteEvent('A') .. StartEvent('A')"), "000");
}

TEST_F(TrackEvents, AForceFieldPushesOnlyTheKindsItsMaskNamesAndOnlyWhileItRuns) {
  Trigger("FieldZone", {0, 0, 0});
  TEntityPod* pod = RacePod("Pod");
  Block("Crate", {0, 10, 0});
  Block("Rocket", {0, 20, 0}, kEntityMissile);
  EXPECT_EQ(Lua("result = ForceFieldCreateEvent('Wind', 'FieldZone', 50, 0, 0, 1, 0, 0, 1)"), "1");
  EXPECT_EQ(Lua("result = ForceFieldInsertEntity('Wind', 'Pod') .. ForceFieldInsertEntity('Wind', 'Crate') .."
                " ForceFieldInsertEntity('Wind', 'Rocket')"),
            "100");
  EXPECT_EQ(Lua("result = ForceFieldControlEntityWithMask('Wind', 'Rocket')"), "0");
  EXPECT_EQ(pod->event, FindEvent("Wind"));
  Lua("StartEvent('Wind')");
  Frames(25);
  EXPECT_GT(Where(pod).x, 0.5f) << "pushed along x";
  EXPECT_NEAR(Where(manager_.GetEntity("Crate")).x, 0, 1e-4) << "objects are not in the mask";

  Lua("StopEvent('Wind')");
  pod->GetPhyPod()->Slow(1);
  const float stopped = Where(pod).x;
  Frames(25);
  EXPECT_NEAR(Where(pod).x, stopped, 0.05f) << "a stopped field pushes no more";

  // Pods and missiles; then pods only drops the missile already in.
  Lua("ForceFieldSetForceFieldMask('Wind', 3) ForceFieldInsertEntity('Wind', 'Rocket')");
  auto* field = static_cast<TEventForceField*>(FindEvent("Wind"));
  EXPECT_EQ(field->entities.size(), 2u);
  Lua("ForceFieldSetForceFieldMask('Wind', 1)");
  ASSERT_EQ(field->entities.size(), 1u);
  EXPECT_EQ(field->entities[0], pod);
  EXPECT_EQ(manager_.GetEntity("Rocket")->event, nullptr);
  EXPECT_EQ(manager_.GetEntity("Rocket")->phyObject->FindForceField("Wind"), nullptr);

  EXPECT_EQ(Lua("result = ForceFieldRemoveEntity('Wind', 'Pod') .. ForceFieldRemoveEntity('Wind', 'Pod')"), "10");
  EXPECT_EQ(pod->phyObject->FindForceField("Wind"), nullptr);
}

TEST_F(TrackEvents, ACentralForceFieldTakesItsTriggersPlaceAndItsSettersReachTheFields) {
  Trigger("Core", {3, 4, 5});
  RacePod("Pod");
  Lua("ForceFieldCreateEvent('Pull', 'Core', 10, 2, 1, 0, 0, 0, 1) ForceFieldInsertEntity('Pull', 'Pod')");
  EXPECT_EQ(Lua("result = ForceFieldGetFlagDirectionCentral('Pull')"), "1");
  auto* field = static_cast<TEventForceField*>(FindEvent("Pull"));
  EXPECT_FLOAT_EQ(field->vector[0], 3);
  EXPECT_FLOAT_EQ(field->vector[2], 5);
  Lua("ForceFieldSetForceValue('Pull', 7) ForceFieldSetEstablishSpeed('Pull', 3)"
      " ForceFieldSetForceFieldDirection('Pull', 0, 0, 1) ForceFieldSetFlagDirectionCentral('Pull', 256)");
  const TPhyForceFieldController* controller = manager_.GetEntity("Pod")->phyObject->FindForceField("Pull");
  ASSERT_NE(controller, nullptr);
  EXPECT_FLOAT_EQ(controller->force, 7);
  EXPECT_FLOAT_EQ(controller->establishSpeed, 3);
  EXPECT_FLOAT_EQ(controller->vector.z, 1);
  EXPECT_EQ(controller->central, 0) << "256 keeps its low byte, 0";
  EXPECT_EQ(Lua("result = ForceFieldGetForceValue('Pull') .. ForceFieldGetEstablishSpeed('Pull')"), "73");
  // Another kind's getters and setters leave a force field alone.
  Lua("JumpCreateEvent('Hop', 'Core', 0, 0, 1, 0, 0, 0, 0) ForceFieldSetForceValue('Hop', 99)");
  EXPECT_EQ(Lua("result = ForceFieldGetForceValue('Hop')"), "0");
}

TEST_F(TrackEvents, APodLeavingAJumpOnTheGroundIsReleasedInTheAirItCrashesAtTheRestartTriggerRaised) {
  Trigger("Ramp", {0, 0, 0});
  Trigger("Restart", {0, 50, 0});
  Block("NotATrigger", {0, 0, 9});
  track_.restartHeight = 2;
  TEntityPod* pod = RacePod("Pod");
  EXPECT_EQ(Lua("result = JumpCreateEvent('Jump', 'Ramp', 0, 1, 30, 0, 0, -1, 2)"), "1");
  EXPECT_EQ(Lua("result = JumpSetRestartTrigger('Jump', 'NotATrigger')"), "0");
  EXPECT_EQ(Lua("result = JumpSetRestartTrigger('Jump', 'Restart')"), "1");
  EXPECT_EQ(Lua("result = JumpInsertEntity('Jump', 'Pod')"), "0");
  EXPECT_EQ(pod->inJump, 1);
  EXPECT_FLOAT_EQ(pod->GetPhyPod()->jumpGravityMagnitude, 30);
  EXPECT_FLOAT_EQ(pod->GetPhyPod()->jumpGravityDirection[2], -1);

  pod->GetPhyPod()->airborne = 0;
  EXPECT_EQ(Lua("result = JumpRemoveEntity('Jump', 'Pod') .. JumpRemoveEntity('Jump', 'Pod')"), "10");
  EXPECT_EQ(pod->inJump, 0);
  EXPECT_EQ(pod->event, nullptr);
  EXPECT_EQ(pod->crashStage, kCrashRacing);

  clock_.Advance(2000);
  Lua("JumpInsertEntity('Jump', 'Pod')");
  pod->GetPhyPod()->airborne = 1;
  Lua("JumpRemoveEntity('Jump', 'Pod')");
  EXPECT_EQ(pod->crashStage, kCrashCrashed);
  ASSERT_NE(pod->respawnMatrix, nullptr);
  EXPECT_FLOAT_EQ(pod->respawnMatrix->pos.y, 50);
  EXPECT_FLOAT_EQ(pod->respawnMatrix->pos.z, 2) << "raised along the trigger's at axis";
}

}  // namespace
