// The blinded display and the flag games' script functions in the demo race.
#include <gtest/gtest.h>

#include "frontend/TInterfaceGame.h"
#include "game/DemoRaceFixture.h"
#include "game/ScriptEval.h"
#include "netgame/TNetworkManager.h"
#include "race/TEntity.h"
#include "support/NetworkOn.h"

namespace {

using BlindAndFlagScripts = gametest::DemoRace;

// Packs the five switches into one number so that a single comparison checks them all: life 16,
// energy 8, progress bar 4, target 2, pod name 1. Each must be 0 or 1, since a larger value would
// spill into its neighbours' bits.
int32_t Switches(const TInterfaceGame& d) {
  return d.drawLife << 4 | d.drawEnergy << 3 | d.drawProgressBar << 2 | d.drawTarget << 1 | d.drawPodName;
}

TEST_F(BlindAndFlagScripts, BlindingBlanksThePlayersDisplayAndSeeingAgainGivesItBack) {
  StartDemoRace();
  Go();
  TInterfaceGame& display = *gTInterfaceGame;
  display.drawLife = display.drawEnergy = display.drawTarget = 1;
  // One switch is left off on purpose: giving back "everything on" would yield 0x1F and fail
  // against the kept value.
  display.drawProgressBar = 0;
  gametest::RunLua("SetDrawPodName(1)");
  Frames(1);
  // A stocked bonus shows in the first icon.
  ASSERT_NE(display.bonusEntities[0], nullptr) << "the demo's display has its bonus icons";
  display.bonusEntities[0]->SetVisible(1);
  const int32_t before = Switches(display);
  // 16 + 8 + 0 + 2 + 1 = 27, which is 0x1B.
  ASSERT_EQ(before, 0x1B);

  gametest::RunLua("SetBlind('Player2', 1) SetBlind('nobody', 1) SetBlind(nil, 1)");
  EXPECT_EQ(Switches(display), before) << "only the first player's display is blinded";

  gametest::RunLua("SetBlind('Player1', 1)");
  EXPECT_EQ(Switches(display), 0);
  EXPECT_EQ(display.bonusEntities[0]->visible, 0) << "the bonus icons are hidden";
  Frames(2);
  // Blinded twice: the values kept are still the first ones, not the blanks.
  gametest::RunLua("SetBlind('Player1', 7)");
  // A single 0 ends both blindings, so they are not counted.
  gametest::RunLua("SetBlind('Player1', 0)");
  EXPECT_EQ(Switches(display), before);
  EXPECT_EQ(display.bonusRefresh, 1) << "the stocked bonus icons are drawn again";
  gametest::RunLua("SetBlind('Player1', 0)");
  EXPECT_EQ(Switches(display), before) << "seeing when not blind changes nothing";
}

TEST_F(BlindAndFlagScripts, OffTheNetworkNoFlagAndNoNetworkPod) {
  StartDemoRace();
  Go();
  // Counted before the script call, so that a pod added under any name would show.
  const int32_t pods = gTEntityManager->pods.count;
  EXPECT_EQ(gametest::EvalNumber("IsFlagOnGround()"), 0);
  EXPECT_EQ(gametest::EvalText("GetPodWithFlag()"), "nil");
  EXPECT_EQ(gametest::EvalNumber("DisplayFlagPos()"), 0);
  gametest::RunLua("CreatePodNetwork(2, 'POD_NET2')");
  EXPECT_EQ(gTEntityManager->pods.count, pods);
  EXPECT_EQ(gTEntityManager->GetEntity("POD_NET2"), nullptr);
}

TEST_F(BlindAndFlagScripts, InAFlagGameTheFlagLiesOnTheGroundUntilAPodHoldsIt) {
  StartDemoRace();
  Go();
  testsupport::NetworkOn network;
  struct Case {
    int32_t type, holder;
    float onGround;
  };
  // Types 1 and 2 give 0 even with no holder; types 3 and 4 give 1 with holder 0 and 0 with holder
  // 2.
  for (const Case& c : {Case{1, 0, 0}, Case{2, 0, 0}, Case{3, 0, 1}, Case{4, 0, 1}, Case{3, 2, 0}, Case{4, 2, 0}}) {
    SCOPED_TRACE(c.type * 10 + c.holder);
    gNetGameType = c.type;
    gNetFlagHolder = c.holder;
    EXPECT_EQ(gametest::EvalNumber("IsFlagOnGround()"), c.onGround);
  }
  // The holder is the display's flag holder, once the network names one.
  gTInterfaceGame->flagHolder = gTEntityManager->player1;
  // The holder number is still 2 from the loop's last case, yet the name comes from the display's
  // pod.
  EXPECT_EQ(gametest::EvalText("GetPodWithFlag()"), "Player1");
  // The display still points at the player's pod, so the holder number alone makes this nil.
  gNetFlagHolder = 0;
  EXPECT_EQ(gametest::EvalText("GetPodWithFlag()"), "nil");
  // Holder and display pod are both set here, leaving the game type as the only reason for nil.
  gNetGameType = 2;
  gNetFlagHolder = 2;
  EXPECT_EQ(gametest::EvalText("GetPodWithFlag()"), "nil") << "a TEAM game has no flag";
  // These are globals, not fixture members, so the test sets them back itself.
  gNetGameType = 0;
  gNetFlagHolder = 0;
}

}  // namespace
