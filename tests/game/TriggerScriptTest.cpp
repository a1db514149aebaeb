// The trigger script functions on the demo track: computer pods driving through its first
// checkpoint are seen entering it and selected.
#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "game/DemoRaceFixture.h"
#include "script/EntityNames.h"
#include "script/TScriptManager.h"

namespace {

using TriggerScripts = gametest::DemoRace;

float Eval(const std::string& expression) {
  lua_State* L = gTScriptManager->State();
  EXPECT_EQ(luaL_dostring(L, ("return " + expression).c_str()), LUA_OK) << expression;
  const float value = static_cast<float>(lua_tonumber(L, -1));
  lua_settop(L, 0);
  return value;
}

TEST_F(TriggerScripts, PodsEnteringTheFirstCheckpointAreSelected) {
  StartDemoRace();
  Frames(150);  // the countdown, frame by frame
  EXPECT_EQ(Eval("SelectEntityInTrigger('nowhere', 'ALL_PODS', '')"), 0);
  EXPECT_EQ(Eval("IsEntityInTrigger('Player2', 'nowhere')"), 0);
  EXPECT_EQ(Eval("SelectSelectedEnterInTrigger('check_1', '')"), 0) << "an empty selection";
  std::string entered;
  for (int frame = 0; frame < 1500 && entered.empty(); ++frame) {
    Frames(1);
    if (Eval("SelectEntityEnterInTrigger('check_1', 'ALL_PODS', 'Player')") == 1)
      entered = gSelectedEntities.head->value->name;
  }
  ASSERT_FALSE(entered.empty()) << "no pod entered the checkpoint";
  EXPECT_EQ(Eval("IsEntityInTrigger('" + entered + "', 'check_1')"), 1);
  EXPECT_EQ(Eval("SelectEntityInTrigger('check_1', 'ALL_BONUS', '')"), 0) << "no bonus in it";
  EXPECT_EQ(Eval("SelectEntityInTrigger('check_1', 'NO_SUCH_GROUP', '')"), 0);
  EXPECT_EQ(gSelectedEntities.head, nullptr);
  EXPECT_EQ(Eval("SelectEntityInTrigger('check_1', '', '" + entered + "')"), 1) << "the filter names it";
  EXPECT_EQ(gSelectedEntities.head->value->name, entered);
  EXPECT_EQ(Eval("IsEntityInTrigger('check_3', 'check_1')"), 0);
}

}  // namespace
