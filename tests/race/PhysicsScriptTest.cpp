/*
 * Calls the physics script functions through Lua and compares their answers with the state of the
 * bodies they act on. The fixture creates the script manager that runs the scripts, and the tests
 * then name pods and objects made by the race fixture. Many checks join several answers with Lua's
 * .. operator, so an expected "100" is the three answers 1, 0 and 0 and not a number.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/LuaResult.h"
#include "RaceBodiesFixture.h"
#include "phys/Body.h"
#include "physics/TPhyController.h"
#include "script/TScriptManager.h"

namespace {

using testsupport::LuaResult;

// The physics script functions on real pods and objects of a race without gravity.
class PhysicsScripts : public race_test::RaceBodiesTest {
 protected:
  PhysicsScripts() { gTScriptManager = new TScriptManager; }
  // Runs before the base fixture's destructor, so the script host ends while the race's bodies
  // still exist.
  ~PhysicsScripts() override {
    delete gTScriptManager;
    gTScriptManager = nullptr;
  }
  static std::string Lua(const std::string& text) { return LuaResult(text); }
};

TEST_F(PhysicsScripts, SwitchesQueriesAndTeleportingActOnTheNamedObject) {
  TEntity* crate = Block("Crate", {1, 2, 3});
  Trigger("Spot", {10, 20, 30});
  // 1 for the block, 0 for a trigger, which has no body, and 0 for an unknown name.
  EXPECT_EQ(Lua("result = IsPhysicalObject('Crate') .. IsPhysicalObject('Spot') .. IsPhysicalObject('Nobody')"), "100");
  // The first digit reports that the switch was made, the second that detection is now off.
  EXPECT_EQ(Lua("result = EnableCollisionDetection('Crate', 0) .. IsCollisionDetectionEnabled('Crate')"), "10");
  EXPECT_EQ(Lua("result = EnableCollisionDetection('Nobody', 1)"), "0");
  EXPECT_EQ(Lua("result = ReviveInSimulation('Crate', 0)"), "1");
  EXPECT_FALSE(crate->phyObject->parts.front()->IsSimulated());
  EXPECT_EQ(Lua("result = MakeSameColliAsTrack('Crate')"), "1");
  EXPECT_STREQ(crate->phyObject->parts.front()->CollisionGroup(), "up");
  // Two answers joined give a single character, so one of them is an empty string.
  EXPECT_EQ(Lua("result = ConvertObjectToPhantom('Crate') .. GetPhantomEntered()"), "1");
  EXPECT_TRUE(crate->phyObject->parts.front()->IsPhantom());

  // A quarter turn about z points the right axis along y. The teleport must take the trigger's
  // position, y = 20, and leave this axis alone.
  gfx::Matrix turned = gfx::RotationMatrix({0, 0, 1}, 90);
  turned.pos = {1, 2, 3};
  crate->phyObject->SetMatrix(turned);
  EXPECT_EQ(Lua("result = TeleportEntityToTrigger('Crate', 'Spot') .. TeleportEntityToTrigger('Crate', 'None')"), "10");
  gfx::Matrix now;
  crate->phyObject->GetMatrix(&now);
  EXPECT_NEAR(now.pos.y, 20, 1e-4);
  EXPECT_NEAR(now.right.y, 1, 1e-4) << "the turn is kept";
  EXPECT_EQ(Lua("result = SetFlagImmobility('Crate', 1)"), "1");
  EXPECT_EQ(crate->phyObject->params.FlagDImmobilite, 1);
  EXPECT_EQ(Lua("result = HitEntity('Crate')"), "nil");
}

TEST_F(PhysicsScripts, TheCollisionSimulationAndImmobilitySwitchesReadTheirFlagsLowByte) {
  // 256 and 512 switch off as 0 does; 257 switches on as 1 does.
  const phys::Body& body = *Block("Crate", {1, 2, 3})->phyObject->parts.front();
  // The cases alternate between off and on, so each one has to change what the last one left. -256
  // is off because its low byte is 0 as well.
  const struct {
    int flag;
    bool on;
  } cases[] = {{0, false}, {1, true}, {256, false}, {257, true}, {512, false}, {1, true}, {-256, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("flag " + std::to_string(c.flag));
    const std::string flag = std::to_string(c.flag);
    // Each function answers 1 for a switch made, whether it turns the state on or off.
    EXPECT_EQ(Lua("result = EnableCollisionDetection('Crate', " + flag + ") .. ReviveInSimulation('Crate', " + flag +
                  ") .. SetFlagImmobility('Crate', " + flag + ")"),
              "111");
    EXPECT_EQ(body.IsCollisionDetectionEnabled(), c.on);
    EXPECT_EQ(body.IsSimulated(), c.on);
    EXPECT_EQ(body.IsUnmovable(), c.on);
  }
}

TEST_F(PhysicsScripts, PodFunctionsReachThePhysicalPod) {
  TEntityPod* pod = RacePod("Pod");
  TPhyPod* phy = pod->GetPhyPod();
  Block("Crate", {0, 0, 0});
  // -1 stands for no answer: an unknown name has no speed and a block has no floating height,
  // while the resting block's speed is a real 0.
  EXPECT_EQ(Lua("result = GetSpeed('Nobody') .. ' ' .. GetSpeed('Crate') .. ' ' .. GetFloatingHeight('Crate')"),
            "-1 0 -1");
  EXPECT_EQ(Lua("result = GetFloatingHeight('Pod') .. ' ' .. GetCurrentFloatingHeight('Pod')"), "1.5 1.5");

  // The amount is a fraction of the speed: 1.5 is refused and leaves 10 as it was, 1 takes all of
  // it away.
  phy->hoverBody->SetLinearVelocity({10, 0, 0});
  EXPECT_EQ(Lua("result = DiminishSpeed('Pod', 1.5)"), "0");
  EXPECT_NEAR(phy->hoverBody->LinearVelocity().x, 10, 1e-4);
  EXPECT_EQ(Lua("result = DiminishSpeed('Pod', 1)"), "1");
  EXPECT_NEAR(phy->hoverBody->LinearVelocity().x, 0, 1e-4);

  // Fields 0 and 1 taken: the call takes 2; with all ten taken it takes none.
  phy->CreateForceField("Pod_HitForceField0", 1, 0, 0, 1, 0, 0);
  phy->CreateForceField("Pod_HitForceField1", 1, 0, 0, 1, 0, 0);
  EXPECT_EQ(Lua("result = CreateHitForceField('Pod', 5, 0, 0, 1, 0, 0, 500)"), "1");
  EXPECT_NE(phy->FindForceField("Pod_HitForceField2"), nullptr);
  // Fills 3 to 9, which with 0, 1 and 2 makes ten. The second 0 below is for the crate, which is
  // no pod.
  for (char d = '3'; d <= '9'; ++d) phy->CreateForceField((std::string("Pod_HitForceField") + d).c_str(), 1, 0, 0, 1, 0, 0);
  EXPECT_EQ(Lua("result = CreateHitForceField('Pod', 5, 0, 0, 1, 0, 0, 500) .. CreateHitForceField('Crate', 5, 0, 0, 1, 0, 0, 500)"),
            "00");

  // The file in the model's folder under PODS.
  pod->modelFile = "vul.dff";
  dir_.Write("PODS/vul/Boost.ini", "VitesseMax 900\n");
  // The current pointer moves to the forced record and back to record 0.
  Lua("LoadDynamicINI('Pod', 'Boost.ini')");
  EXPECT_EQ(phy->current, &phy->records[kPodForcedRecord]);
  Lua("RecoverDynamicINI('Pod')");
  EXPECT_EQ(phy->current, &phy->records[0]);

  EXPECT_EQ(Lua("result = PodVibrator('Pod', 1, 2, 3, 4, 500, 3) .. PodVibrator('Crate', 1, 2, 3, 4, 500, 3)"), "10");
  // The fourth number after the name arrives as frequencyB.
  EXPECT_EQ(phy->vibration.active, 1);
  EXPECT_FLOAT_EQ(phy->vibration.frequencyB, 4);
}

TEST_F(PhysicsScripts, TheRepulsionBonusPushesOtherPodsWithinItsRadius) {
  RacePod("User");
  TEntityPod* near = RacePod("Near");
  TEntityPod* far = RacePod("Far");
  gfx::Matrix m = gfx::IdentityMatrix();
  // Of the two pods one stands inside the radius of 10, at 5, and the other well outside it, at
  // 50.
  m.pos = {5, 0, 0};
  near->GetPhyPod()->SetMatrix(m);
  m.pos = {50, 0, 0};
  far->GetPhyPod()->SetMatrix(m);
  Lua("UseRepulsionBonus('User', 10, 100, 500)");
  gTPhyWorld->AdvanceTime(0.1f);
  gTPhyWorld->Simulate();
  gfx::V3d at;
  near->phyObject->GetPosition(&at);
  // The margin of 0.01 asks for a real push rather than rounding.
  EXPECT_GT(at.x, 5.01f) << "pushed away from the user";
  far->phyObject->GetPosition(&at);
  EXPECT_NEAR(at.x, 50, 1e-3);
}

}  // namespace
