// The trigger script functions on the demo track: computer pods driving through its first
// checkpoint are seen entering it and selected.
#include <gtest/gtest.h>

#include <string>

#include "game/DemoRaceFixture.h"
#include "game/ScriptEval.h"
#include "script/EntityNames.h"
#include "script/TScriptManager.h"

namespace {

using TriggerScripts = gametest::DemoRace;

TEST_F(TriggerScripts, PodsEnteringTheFirstCheckpointAreSelected) {
  StartDemoRace();
  Frames(150);  // the countdown, frame by frame
  // An unknown trigger name must give 0 without a Lua error, which EvalNumber would report as a
  // failure.
  EXPECT_EQ(gametest::EvalNumber("SelectEntityInTrigger('nowhere', 'ALL_PODS', '')"), 0);
  EXPECT_EQ(gametest::EvalNumber("IsEntityInTrigger('Player2', 'nowhere')"), 0);
  EXPECT_EQ(gametest::EvalNumber("SelectSelectedEnterInTrigger('check_1', '', nil)"), 0) << "an empty selection";
  std::string entered;
  // Asks after every single frame, so that the moment of entry is not stepped over, and gives up
  // after 1500 frames.
  for (int frame = 0; frame < 1500 && entered.empty(); ++frame) {
    Frames(1);
    if (gametest::EvalNumber("SelectEntityEnterInTrigger('check_1', 'ALL_PODS', 'Player')") == 1)
      entered = gSelectedEntities.head->value->name;
  }
  ASSERT_FALSE(entered.empty()) << "no pod entered the checkpoint";
  // No frame has run since the entry was seen, so the pod must still be inside.
  EXPECT_EQ(gametest::EvalNumber("IsEntityInTrigger('" + entered + "', 'check_1')"), 1);
  EXPECT_EQ(gametest::EvalNumber("SelectEntityInTrigger('check_1', 'ALL_BONUS', '')"), 0) << "no bonus in it";
  EXPECT_EQ(gametest::EvalNumber("SelectEntityInTrigger('check_1', 'NO_SUCH_GROUP', '')"), 0);
  // The pod selected in the loop is gone: a selection that matches nothing empties the list
  // instead of keeping the previous one.
  EXPECT_EQ(gSelectedEntities.head, nullptr);
  EXPECT_EQ(gametest::EvalNumber("SelectEntityInTrigger('check_1', '', '" + entered + "')"), 1) << "the filter names it";
  EXPECT_EQ(gSelectedEntities.head->value->name, entered);
  EXPECT_EQ(gametest::EvalNumber("IsEntityInTrigger('check_3', 'check_1')"), 0);
}

}  // namespace
