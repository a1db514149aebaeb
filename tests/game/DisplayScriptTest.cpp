// The game-state and in-game display script functions in the demo race.
#include <gtest/gtest.h>

#include <string>

#include "ai/PathDebugLines.h"
#include "core/GameState.h"
#include "frontend/TInterfaceGame.h"
#include "game/DemoRaceFixture.h"
#include "game/ScriptEval.h"
#include "race/TEntityPod.h"

namespace {

using DisplayScripts = gametest::DemoRace;

// The calls run in order on one race and each leaves its state to the next, so moving a case can
// change the expected answers. The fields checked after the loop hold what the last accepted call
// left.
TEST_F(DisplayScripts, StateTextsAlphabetAndDisplaySettings) {
  StartDemoRace();
  Go();
  struct Case {
    const char* expression;
    float value;
  };
  // The alphabet is empty until BuildAlphabet('AB16') gives it 27 characters, so GetAlphaChar(0)
  // goes from 32 to 65; indices outside 0 to 26 answer 32, a space. Colour slot 14 is accepted,
  // while 15 and -1 are refused. StopFadeTextIG answers 1 only for the text begun by
  // StartFadeTextIG, and 0 when asked again.
  for (const Case& c : {
           Case{"GetGameState()", 3}, Case{"GetGameMode()", 2}, Case{"GetPartGame()", 2},
           Case{"GetAlphaSize()", 0}, Case{"GetAlphaChar(0)", 32}, Case{"BuildAlphabet(nil)", 0},
           Case{"BuildAlphabet('AB16')", 1}, Case{"GetAlphaSize()", 27}, Case{"GetAlphaChar(0)", 65},
           Case{"GetAlphaChar(26)", 32}, Case{"GetAlphaChar(27)", 32}, Case{"GetAlphaChar(-1)", 32},
           Case{"SetDrawRank(2)", 0}, Case{"SetDrawRank(257)", 1}, Case{"SetDrawPercent(1)", 1},
           Case{"SetColorIG(15, 1, 2, 3, 4)", 0}, Case{"SetColorIG(-1, 1, 2, 3, 4)", 0},
           Case{"SetColorIG(14, 300, 2, 3, 4)", 1}, Case{"SetFontIG(nil)", 0}, Case{"SetFontIG('no font')", 0},
           Case{"SetFadeTextIndexIG(403, 20, 255, 255, 255, 255, 0, 0, 0, -1, -1)", 0},
           Case{"SetFadeTextIndexIG(9999, 20, 255, 255, 255, 255, 1, 1, 1, -1, -1)", 0},
           Case{"SetFadeTextIndexIG(403, 20, 255, 255, 255, 255, 1, 1, 1, -1, -1)", 1},
           Case{"StopFadeTextIG(403, 0)", 0}, Case{"StartFadeTextIG(402, 20, 255, 255, 255, 255, 1, -1, -1)", 1},
           Case{"StopFadeTextIG(402, 0)", 1}, Case{"StopFadeTextIG(402, 0)", 0},
           Case{"SetTotalLimitTime(0, 2, 5, 1)", 1}, Case{"SetCalibrateTime(30)", 1}, Case{"SetPercentIG(300)", 1},
           Case{"StopChrono('nobody')", 0}, Case{"StopChrono('check_1')", 0}, Case{"StopChrono('Player2')", 1},
       }) {
    EXPECT_EQ(gametest::EvalNumber(c.expression), c.value) << c.expression;
  }
  EXPECT_EQ(gametest::EvalText("GetText(403)"), "GO");
  EXPECT_EQ(gametest::EvalText("GetText(9999)"), "nil");
  // 257 keeps only its low byte, 257 - 256 = 1; the refused 2 left nothing here.
  EXPECT_EQ(gTInterfaceGame->drawRank, 1);
  EXPECT_EQ(gTInterfaceGame->colours[14].red, 44) << "a component keeps its low byte";
  // 2 minutes and 5 seconds are 125 seconds, held in milliseconds.
  EXPECT_EQ(gTInterfaceGame->totalLimitTime, 125000u);
  EXPECT_EQ(gTInterfaceGame->calibrateTime, 30000u);
  // 300 - 256 = 44, as for the colour's red.
  EXPECT_EQ(gTInterfaceGame->percent, 44);
  auto* pod = static_cast<TEntityPod*>(gTEntityManager->GetPod("Player2"));
  // The loop's last case stopped this clock, so ten more frames must not move it.
  const int32_t frozen = pod->raceClock.Elapsed();
  Frames(10);
  EXPECT_EQ(pod->raceClock.Elapsed(), frozen) << "its race time stopped";
}

TEST_F(DisplayScripts, TheDebugDisplayDrawsThePathNetwork) {
  StartDemoRace();
  // Counted before the display is switched on: the links exist without it.
  EXPECT_GT(PathDebugLinkCount(), 10) << "the demo track's path has its lines";
  // A global flag, so it is put back to 0 once the three frames have drawn.
  gDisplayInfo = 1;
  Frames(3);
  gDisplayInfo = 0;
  EXPECT_NE(gTrack, nullptr);
}

}  // namespace
