// The player's pod turned round on the demo track: it keeps its drive and the display says so,
// until a script forbids driving the wrong way.
#include <gtest/gtest.h>

#include <string>

#include "frontend/TInterfaceGame.h"
#include "game/DemoRaceFixture.h"
#include "game/ScriptEval.h"
#include "input/TInput.h"
#include "physics/TPhyRaceLink.h"
#include "race/TEntityPod.h"
#include "script/TScriptManager.h"

namespace {

class WrongWay : public gametest::DemoRace {
 protected:
  // Holds accelerate down: without its bindings the input keeps the value.
  static void HoldAccelerate() {
    gTInput->controls[6].primary.reset();
    gTInput->controls[6].secondary.reset();
    gTInput->controls[6].value = 255;
  }
};

TEST_F(WrongWay, TheTurnedPodKeepsItsDriveUntilAScriptForbidsIt) {
  StartDemoRace();
  Go();
  auto* pod = static_cast<TEntityPod*>(gTEntityManager->player1);
  EXPECT_EQ(gametest::EvalNumber("PLayerInWrongWay()"), 0);
  gfx::Matrix m;
  pod->phyObject->GetMatrix(&m);
  // A pod model faces along its frame's -up, its at pointing to the sky: the half turn is
  // about at.
  m.right = {-m.right.x, -m.right.y, -m.right.z};
  m.up = {-m.up.x, -m.up.y, -m.up.z};
  pod->phyObject->SetMatrix(m);
  HoldAccelerate();
  const gfx::V3d start = Position(pod);
  Frames(150);
  EXPECT_EQ(pod->wrongWay, 1);
  EXPECT_EQ(gametest::EvalNumber("PLayerInWrongWay()"), 1);
  EXPECT_EQ(gTInterfaceGame->wrongWayShown, 1) << "the display shows \"wrong way\"";
  EXPECT_EQ(gTPhyRaceLink->IsWrongWayBlocked(pod), 0);
  const gfx::V3d driven = Position(pod);
  const float along = -((driven.x - start.x) * m.up.x + (driven.z - start.z) * m.up.z);
  EXPECT_GT(along, 5) << "driven the way it faces";

  gametest::RunLua("AutoriseWrongWay(0)");
  EXPECT_EQ(gTPhyRaceLink->IsWrongWayBlocked(pod), 1);
  gametest::RunLua("AutoriseWrongWay(1) AfficheWrongWay(0)");
  EXPECT_EQ(gTPhyRaceLink->IsWrongWayBlocked(pod), 0);
  EXPECT_EQ(gTInterfaceGame->wrongWayText, 0);
}

}  // namespace
