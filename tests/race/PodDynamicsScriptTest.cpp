/*
 * Calls the speed and handling script functions by pod name through a real Lua state and reads the
 * effect from the physical pod's fields. Module, bonus and temporary speeds sit in separate
 * fields, while the top-speed and no-turn effects are counted. The fixture holds one pod and one
 * script manager for each test, so calls within a test build on one another.
 */
#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <lauxlib.h>
}

#include "MissileFixture.h"
#include "script/TScriptManager.h"

namespace {

// The handling-modifier script functions on a real pod of a race, through the script host.
class PodDynamicsScripts : public race_test::MissileRaceTest {
 protected:
  PodDynamicsScripts() {
    gTScriptManager = new TScriptManager;
    pod_ = PodAt("Pod1", {0, 0, 0})->GetPhyPod();
  }
  // Runs before the base fixture's destructor, so the Lua state goes while the race it works on
  // still exists.
  ~PodDynamicsScripts() override {
    delete gTScriptManager;
    gTScriptManager = nullptr;
  }

  // Runs the Lua text; the global "result" as a number afterwards (-1000 when it is not one).
  double Lua(const std::string& text) {
    lua_State* L = gTScriptManager->State();
    // Clearing result first keeps a number from an earlier call from passing as this one's; a
    // chunk that sets nothing gives -1000.
    EXPECT_EQ(luaL_dostring(L, ("result = nil\n" + text).c_str()), 0) << lua_tostring(L, -1);
    lua_getglobal(L, "result");
    const double value = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : -1000;
    lua_pop(L, 1);
    return value;
  }

  TPhyPod* pod_ = nullptr;
};

TEST_F(PodDynamicsScripts, ARelativeModifierScalesFromTheTopSpeedAndNeverGoesBelowMinusIt) {
  ASSERT_NE(pod_, nullptr);
  const float top = pod_->working.VitesseMax;
  ASSERT_GT(top, 0);
  const struct {
    const char* call;
    float moduleSpeed;
  } cases[] = {
      {"AddModuleSpeed('Pod1', 0.25, 1)", 0.25f * top},
      {"AddModuleSpeed('Pod1', -2, 1)", -top},
      {"AddModuleSpeed('Pod1', 12, 0)", 12},
      {"AddModuleSpeed('Pod1', 12, 256)", 12},  // the relative flag is a byte: 256 is off
      {"AddModuleSpeed('Pod1', 0.5, 257)", 0.5f * top},
      {"RestoreModuleSpeed('Pod1')", 0},
  };
  // The rows run in order on one pod and each add replaces the last value, so no sums build up.
  // With the flag on, -2 would give -2 * top and is held at -top; 257 keeps 1 in its low byte and
  // so counts as relative.
  for (const auto& c : cases) {
    Lua(c.call);
    EXPECT_FLOAT_EQ(pod_->moduleSpeed, c.moduleSpeed) << c.call;
  }
}

TEST_F(PodDynamicsScripts, EachFamilyKeepsItsOwnSlotWhichAnAddReplaces) {
  Lua("AddBonusSpeed('Pod1', 5, 0)  AddBonusSpeed('Pod1', 3, 0)  AddTemporarySpeed('Pod1', 7, 0)");
  EXPECT_FLOAT_EQ(pod_->bonusSpeed, 3);
  EXPECT_FLOAT_EQ(pod_->temporarySpeed, 7);
  EXPECT_FLOAT_EQ(pod_->moduleSpeed, 0);
  Lua("RestoreTemporarySpeed('Pod1')");
  EXPECT_FLOAT_EQ(pod_->temporarySpeed, 0);
  EXPECT_FLOAT_EQ(pod_->bonusSpeed, 3);
}

TEST_F(PodDynamicsScripts, TopSpeedAndNoTurnCountersRiseByOneAndTheBonusRestoreLowersThem) {
  // The setters return 1 for success and not the new count, which would make 1 + 2 + 1 = 4.
  EXPECT_EQ(Lua("result = SetBonusTopSpeed('Pod1') + SetBonusTopSpeed('Pod1') + SetBonusNoTurn('Pod1')"), 3);
  Lua("AddBonusSpeed('Pod1', 4, 0)  RestoreBonusDynamic('Pod1')");
  // Two raises less one restore leave the bonus top speed on, while the single no-turn raise is
  // undone.
  EXPECT_EQ(Lua("result = IsBonusTopSpeedActivated('Pod1')"), 1);
  EXPECT_EQ(Lua("result = IsBonusNoTurnActivated('Pod1')"), 0);
  EXPECT_FLOAT_EQ(pod_->bonusSpeed, 0);
  EXPECT_EQ(Lua("result = SetModuleTopSpeed('Pod1')"), 1);
  Lua("RestoreModuleDynamic('Pod1')  RestoreModuleDynamic('Pod1')");
  EXPECT_EQ(pod_->topSpeedCount, 0) << "the module restore lowers the count down to 0, not below";
}

TEST_F(PodDynamicsScripts, ANameThatGivesNoPodChangesNothing) {
  EXPECT_EQ(Lua("result = SetBonusTopSpeed('Nobody')"), 0);
  EXPECT_EQ(Lua("result = IsBonusTopSpeedActivated('Nobody')"), 0);
  // The pod that does exist is checked afterwards, to show that an unknown name does not fall back
  // to it.
  Lua("AddModuleSpeed('Nobody', 50, 0)  AddDefinitiveSpeed('Nobody', 50, 0)");
  EXPECT_FLOAT_EQ(pod_->moduleSpeed, 0);
  EXPECT_EQ(pod_->topSpeedCount, 0);
}

}  // namespace
