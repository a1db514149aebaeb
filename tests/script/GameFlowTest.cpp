/*
 * Drives the game flow from Lua and checks its effect on the global game mode, game state and quit
 * flag. A StartMode function replaces gTGameMode and runs the new mode's Init script. StartRace
 * then copies the track name into that mode and sets gGameState to the mode's code. The mode
 * scripts log Init and End into the Lua string notes, which shows the order of these changes.
 */
#include <cstring>

#include "core/AppState.h"
#include "core/GameState.h"
#include "race/TEntity.h"
#include "race/TGameMode.h"
#include "script/ScriptFixture.h"
#include "script/TScriptObject.h"

namespace {
using scripttest::ScriptTest;

// The game-flow script functions: game modes, the race's start, the mode's step counter, quit.
class GameFlowTest : public ScriptTest {
 protected:
  // The mode scripts call note when their functions run, not when the files are written, so
  // defining it afterwards in StartHost is early enough.
  void SetUp() override {
    ScriptTest::SetUp();
    for (const char* mode : {"Arcade", "Catastrophe", "Carriere", "Practice", "Garage", "Network"})
      WriteScript(std::string("SCRIPTS/") + mode + ".lua",
                  std::string(mode) + " = {Init = function(self) note('" + mode +
                      ".Init') end, End = function(self) note('" + mode + ".End') end}");
    StartHost("notes = ''\nfunction note(t) notes = notes .. t .. ';' end\n");
  }
  // The mode goes first because ending it runs its script's End, which needs the interpreter that
  // the base fixture still has. The other globals are reset so that the next test starts without a
  // state or a quit request.
  void TearDown() override {
    delete gTGameMode;
    gTGameMode = nullptr;
    delete gTInterfaceMenu;
    gGameState = 0;
    gQuitRequested = 0;
    ScriptTest::TearDown();
  }
};

// The eight network modes, codes 7 to 14, differ in code but share the script class Network. The
// cases run without a reset between them, so each start after the first also has to end the mode
// before it.
TEST_F(GameFlowTest, EachStartModeFunctionMakesItsModeAndRunsItsScriptsInit) {
  const struct {
    const char* function;
    int code;
    const char* scriptClass;
  } cases[] = {
      {"StartModeArcade", 2, "Arcade"},       {"StartModeCatastrophe", 3, "Catastrophe"},
      {"StartModeCarriere", 4, "Carriere"},   {"StartModePractice", 5, "Practice"},
      {"StartModeGarage", 6, "Garage"},       {"StartModeNetASOLO", 7, "Network"},
      {"StartModeNetATEAM", 8, "Network"},    {"StartModeNetAFLAG", 9, "Network"},
      {"StartModeNetAFOX", 10, "Network"},    {"StartModeNetCSOLO", 11, "Network"},
      {"StartModeNetCTEAM", 12, "Network"},   {"StartModeNetCFLAG", 13, "Network"},
      {"StartModeNetCFOX", 14, "Network"},
  };
  for (const auto& c : cases) {
    // An empty result from Run means that the script raised no error.
    ASSERT_EQ(Run(std::string(c.function) + "()"), "") << c.function;
    ASSERT_NE(gTGameMode, nullptr);
    EXPECT_EQ(gTGameMode->modeCode, c.code) << c.function;
    ASSERT_NE(gTGameMode->modeScript, nullptr) << c.function;
    EXPECT_STREQ(gTGameMode->modeScript->className, c.scriptClass) << c.function;
    EXPECT_EQ(gTGameMode->state, 0);
    EXPECT_EQ(gTGameMode->trackName, nullptr);
  }
  // Each new mode ended the one before it.
  EXPECT_EQ(Eval("notes"),
            "Arcade.Init;Arcade.End;Catastrophe.Init;Catastrophe.End;Carriere.Init;Carriere.End;Practice.Init;"
            "Practice.End;Garage.Init;Garage.End;Network.Init;Network.End;Network.Init;Network.End;Network.Init;"
            "Network.End;Network.Init;Network.End;Network.Init;Network.End;Network.Init;Network.End;Network.Init;"
            "Network.End;Network.Init;");
}

TEST_F(GameFlowTest, ModesBelowTwoHaveNoScript) {
  EXPECT_EQ(ModeScriptClass(0), nullptr);
  EXPECT_EQ(ModeScriptClass(1), nullptr);
  EXPECT_STREQ(ModeScriptClass(127), "Network");
  // This mode is a local and is not stored in gTGameMode. With code 1 it has no script, so
  // CallScriptInit and Update must get by without one and leave notes empty.
  TGameMode mode(1);
  EXPECT_EQ(mode.modeScript, nullptr);
  mode.CallScriptInit();
  mode.Update();
  EXPECT_EQ(Eval("notes"), "");
}

TEST_F(GameFlowTest, StartRaceSetsTheStateToTheModesCodeAndKeepsACopyOfTheTrack) {
  ASSERT_EQ(Run("StartRace('Demo')"), "");
  EXPECT_EQ(gGameState, 0);  // no mode: refused
  EXPECT_TRUE(log.Contains("SCRIPT ERROR in StartRace(Demo): no game mode !"));

  // Practice has code 5, which becomes the game state. The second StartRace is accepted as well
  // and replaces the track name, so the mode holds Other.
  ASSERT_EQ(Run("StartModePractice(); StartRace('Demo'); StartRace('Other')"), "");
  EXPECT_EQ(gGameState, 5);
  EXPECT_STREQ(gTGameMode->trackName, "Other");
}

TEST_F(GameFlowTest, StartRaceFromAMenuEntitysScriptLeavesTheMenuPassWhole) {
  gTInterfaceMenu = new TInterfaceMenu;
  gTInterfaceMenu->interfaceManager = new TEntityManager;
  TEntity* button = gTInterfaceMenu->interfaceManager->CreateEntity(3, "Button", nullptr, "Button", 0);
  WriteScript("SCRIPTS/Button.lua", "Button = {Update = function(self) StartRace('Demo'); note('after') end}");
  button->scriptObject = gTScriptManager->CreateScriptObject("Button", nullptr);
  Run("StartModeArcade()");
  // The button's own script starts the race in the middle of the menu's entity pass: the set
  // stays until the race start.
  gTInterfaceMenu->interfaceManager->Update(0.02f);
  // The script asked for a race while its own entity was being updated. Freeing the menu's set at
  // that moment would destroy the button under the running pass, so just the state changes, and
  // the note after StartRace shows that the script ran to its end.
  ASSERT_NE(gTInterfaceMenu->interfaceManager, nullptr);
  EXPECT_EQ(gTInterfaceMenu->interfaceManager->GetEntity("Button"), button);
  EXPECT_EQ(gGameState, 2);
  EXPECT_EQ(Eval("notes"), "Arcade.Init;after;");
}

TEST_F(GameFlowTest, TheStepCounterIsReadSetAndIncremented) {
  EXPECT_EQ(Eval("GetEtat()"), "0");  // no mode
  // Without a mode, setting and incrementing raise no error and have nothing to change. With one,
  // 41 is stored and incremented to 42 in the mode's own state field.
  ASSERT_EQ(Run("SetEtat(3); IncrementeEtat()"), "");
  ASSERT_EQ(Run("StartModeGarage(); SetEtat(41); IncrementeEtat()"), "");
  EXPECT_EQ(Eval("GetEtat()"), "42");
  EXPECT_EQ(gTGameMode->state, 42);
}

TEST_F(GameFlowTest, QuitGameAsksTheLoopToEnd) {
  ASSERT_EQ(Run("QuitGame()"), "");
  // QuitGame just raises a flag and returns to the script.
  EXPECT_EQ(gQuitRequested, 1);
}

}  // namespace
