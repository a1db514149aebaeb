// The menus' popup over a menu screen and over a race, and the way back from a race to the menus.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/GameMain.h"
#include "core/NameHash.h"
#include "core/Timer.h"
#include "demodata/DemoTrack.h"
#include "game/DemoRaceFixture.h"
#include "gfx/Engine.h"
#include "gfx/null/NullDevice.h"
#include "placementwriter/PlacementWriter.h"
#include "race/TEntityPod.h"
#include "script/ScriptFncPodCreation.h"
#include "script/ScriptFncPopup.h"
#include "script/ScriptGlobalVariables.h"
#include "support/LogCapture.h"

namespace {
using placementwriter::PlacementFile;
using placementwriter::PlacementRecord;
using File = std::pair<std::string, std::string>;

// An interface set of one interface object whose script is named like the object.
File InterfaceSet(const std::string& set, const std::string& object) {
  return {"INTERFACES\\" + set + ".MGR", PlacementFile({PlacementRecord::Object(object, "", {0, 0, 0})})};
}
File InterfaceScript(const std::string& object, const std::string& body) {
  return {"INTERFACES\\" + object + ".lua", object + " = {}\n" + body};
}

class Popup : public gametest::Game {
 protected:
  void SetUp() override {
    gametest::Game::SetUp();
    gScriptGlobalVariables.clear();
  }
  void TearDown() override {
    gametest::Game::TearDown();
    delete gTGameMode;
    gTGameMode = nullptr;
    gScriptGlobalVariables.clear();
  }
  // Holds a control down for the next frames: without its bindings the input keeps the value.
  static void Press(int32_t control) {
    gTInput->controls[control].primary.reset();
    gTInput->controls[control].secondary.reset();
    gTInput->controls[control].value = 255;
  }
  void Frame(int32_t ms = 20) {
    clock.Advance(ms);
    GameFrame();
  }
  // The demo race, its pause popup and its script included, on the null graphics device, up to
  // its race start: the countdown has just begun. extra files come before the demo's own.
  void StartDemoRaceOnTheGrid(const std::vector<File>& extra) {
    std::vector<File> files = extra;
    files.push_back({"SCRIPTS\\Arcade.lua", "Arcade = {Init = function(self) StartRace('Demo') end}"});
    files.push_back({"TEXTES\\Textes.txt", "400\tONE\n401\tTWO\n402\tTHREE\n403\tGO\n"});
    files.push_back({"TEXTES\\FONTS\\AB16.met", "image builtin\n"});
    WriteData("CompteARebourd 1\nDisplayInfo 0\n", files);
    gametest::StartNullEngineWithDemoData(dir.Path().string());
    if (HasFatalFailure()) return;
    std::ifstream script(SV_DEMO_DATA "/INTERFACES/PopupPause.lua");
    std::stringstream text;
    text << script.rdbuf();
    dir.Write("INTERFACES/PopupPause.lua", text.str());
    ASSERT_EQ(InitGame(), 1);
    Frame();  // the Arcade mode starts its race
    Frame();  // the race start
    ASSERT_NE(gTrack, nullptr);
    ASSERT_NE(gTEntityManager->player1, nullptr);
  }
  // The same, up to its first frame after "go".
  void StartDemoRace(const std::vector<File>& extra) {
    StartDemoRaceOnTheGrid(extra);
    if (HasFatalFailure()) return;
    Frame(3600);
    ASSERT_EQ(gTGameMode->countdownActive, 0);
  }
  TEntityPod* Player() const { return static_cast<TEntityPod*>(gTEntityManager->player1); }
};

TEST_F(Popup, OverAMenuScreenTheFirstOpeningHoldsAndTheOpenerHearsTheResultOnTheFrameAfterItsEnd) {
  WriteData("StartInterface 1\nNoVideo 1\nDisplayInfo 0\n",
            {InterfaceSet("menu_intro", "Opener"),
             InterfaceScript("Opener", "function Opener.Init(self)\n"
                                       "  SetGlobalVariable('answers', 0)\n"
                                       "  StartPopup('Ask', 7)\n"
                                       "  StartPopup('Other', 9)\n"
                                       "end\n"
                                       "function Opener.Update(self) SetGlobalVariable('screenEnter', PushEnter()) end\n"
                                       "function Opener.Ask(self, value, code)\n"
                                       "  SetGlobalVariable('answers', GetGlobalVariable('answers') + 1)\n"
                                       "  SetGlobalVariable('answer', value * 100 + code)\n"
                                       "end\n"),
             InterfaceSet("Ask", "AskButton"),
             InterfaceScript("AskButton", "function AskButton.Update(self)\n"
                                          "  SetGlobalVariable('popupEnter', PushEnter())\n"
                                          "  if GetGlobalVariable('exit') == 1 then ExitPopup(3) end\n"
                                          "end\n")});
  ASSERT_EQ(InitGame(), 1);
  Frame();
  Frame();  // "menu_intro": its Opener opens the popup while it starts
  ASSERT_TRUE(gTInterfaceMenu->HasPopup());
  EXPECT_STREQ(gTInterfaceMenu->popupName, "Ask");
  EXPECT_EQ(gTInterfaceMenu->popupValue, 7);
  EXPECT_EQ(gTInterfaceMenu->popupCaller, gTInterfaceMenu->interfaceManager->GetEntity("Opener"));
  EXPECT_EQ(gPaused, 0) << "a popup in the menus stops no clock";

  // Only the popup's scripts see the keys.
  Press(25);
  Frame();
  EXPECT_EQ(GetGlobalVariable("popupEnter"), 1);
  EXPECT_EQ(GetGlobalVariable("screenEnter"), 0);

  SetGlobalVariable("exit", 1);
  Frame();  // ended
  EXPECT_TRUE(gTInterfaceMenu->HasPopup());
  EXPECT_EQ(GetGlobalVariable("answers"), 0);
  Frame();  // closed
  EXPECT_FALSE(gTInterfaceMenu->HasPopup());
  EXPECT_EQ(GetGlobalVariable("answers"), 1);
  EXPECT_EQ(GetGlobalVariable("answer"), 703);
  EXPECT_EQ(gTInput->GetControl(25), 0) << "closing resets the controls";
  Frame();
  EXPECT_EQ(GetGlobalVariable("answers"), 1);
  EXPECT_EQ(GetGlobalVariable("screenEnter"), 0);
}

// A pod's script opens a popup, and another script makes the pod again while it is open: the pod
// that opened it is forgotten at once, and the popup's end calls back neither it nor the new pod.
TEST_F(Popup, AnOpenerMadeAgainWhileItsPopupIsOpenIsForgottenAndTheNewPodHearsNothing) {
  StartDemoRace({{"PODS\\vul\\vul.lua",
                  "vul = {}\n"
                  "function vul.Ask(self, value, code) SetGlobalVariable('answers', GetGlobalVariable('answers') + 1) end\n"}});
  if (HasFatalFailure()) return;
  const auto makeRival = [] {
    CreatePodIa("Rival", "vul.dff", "vul", 2, "Module01", "Module02", "Module03", "IA_Neutre", "Moden", 0);
  };
  makeRival();
  SetGlobalVariable("answers", 0);
  gTEntityManager->current = gTEntityManager->GetPod("Rival");
  ASSERT_NE(gTEntityManager->current, nullptr);
  StartPopup("Ask", 5);
  ASSERT_EQ(gTInterfaceMenu->popupCaller, gTEntityManager->GetPod("Rival"));

  makeRival();
  EXPECT_EQ(gTInterfaceMenu->popupCaller, nullptr);
  EXPECT_EQ(gTInterfaceMenu->popupCallerManager, nullptr);
  gTInterfaceMenu->popupRunning = 0;
  Frame();
  EXPECT_FALSE(gTInterfaceMenu->HasPopup());
  EXPECT_EQ(GetGlobalVariable("answers"), 0);
}

TEST_F(Popup, PrintFunctionsQueueWhatTheyCanAndRefuseTheRest) {
  WriteData("StartInterface 1\nNoVideo 1\nDisplayInfo 0\n",
            {{"TEXTES\\FONTS\\AB16.met", "image builtin\n"},
             {"TEXTES\\Textes.txt", "400\tREADY\n"},
             {"SCRIPTS\\Print.lua",
              "SetGlobalVariable('at', PrintStringAt(10, 20, 'Hi', 'AB16', 16, 255, 255, 255, 511, 0, 0, 0, 255))\n"
              "SetGlobalVariable('text', PrintTextAt(10, 40, 400, 'AB16', 16, 255, 255, 255, 255, 0, 0, 0, 255))\n"
              "SetGlobalVariable('nofont', PrintStringAt(10, 20, 'Hi', 'NONE', 16, 0, 0, 0, 0, 0, 0, 0, 0))\n"
              "SetGlobalVariable('noindex', PrintTextAt(10, 20, 999, 'AB16', 16, 0, 0, 0, 0, 0, 0, 0, 0))\n"
              "SetGlobalVariable('noentity', PrintStringOn('Nobody', 'Hi', 'AB16', 16, 'CENTER', 0, 0, 0, 0, 0, 0, 0, 0))\n"}});
  ASSERT_EQ(InitGame(), 1);
  Frame();
  testsupport::LogCapture log;
  ASSERT_EQ(gTScriptManager->LoadScript("Print", nullptr, 1), 1);
  EXPECT_EQ(GetGlobalVariable("at"), 1);
  EXPECT_EQ(GetGlobalVariable("text"), 1);
  EXPECT_EQ(GetGlobalVariable("nofont"), 0);
  EXPECT_EQ(GetGlobalVariable("noindex"), 0);
  EXPECT_EQ(GetGlobalVariable("noentity"), 0);
  EXPECT_TRUE(log.Contains("SCRIPT ERROR in PrintStringAt: Can't add the string !"));
  EXPECT_TRUE(log.Contains("SCRIPT ERROR in PrintTextAt: Can't add the text !"));
  EXPECT_TRUE(log.Contains("SCRIPT ERROR in PrintStringOn: Can't get the entity 'Nobody' !"));
  // Outside a popup both go to the normal queue; colour components keep their low 8 bits.
  ASSERT_EQ(gTText->queue.count, 2);
  const TTextRecord& hi = gTText->queue.head->value;
  EXPECT_STREQ(hi.text, "Hi");
  EXPECT_EQ(hi.size, 16);
  EXPECT_EQ(hi.colour1, (gfx::Rgba{255, 255, 255, 255}));
  EXPECT_EQ(gTText->queue.tail->value.index, 400);
}

TEST_F(Popup, ThePauseKeyFreezesTheRaceUntilTheDemoPauseMenuIsLeft) {
  StartDemoRace({});
  TEntityPod* pod = Player();
  ASSERT_EQ(pod->raceClock.stopped, 0);

  Press(37);
  Frame();
  ASSERT_TRUE(gTInterfaceMenu->HasPopup());
  EXPECT_STREQ(gTInterfaceMenu->popupName, "PopupInGame");
  EXPECT_EQ(gTInterfaceMenu->popupValue, 1);
  ASSERT_NE(gTInterfaceMenu->popupManager->GetEntity("PopupPause"), nullptr);
  EXPECT_EQ(gPaused, 1);
  // The pause menu's text waits in the popup's own queue until the popup is drawn.
  gTInterfaceMenu->UpdatePopup();
  ASSERT_NE(gTText->popupQueue.head, nullptr);
  EXPECT_STREQ(gTText->popupQueue.head->value.text, "PAUSE");
  EXPECT_EQ(gTText->queue.head, nullptr);
  const int32_t raceTime = pod->raceClock.Elapsed();
  Frame(100);  // the frame time still averages the last interval before the pause with 0
  const float physicsTime = gTPhyWorld->GetTime();
  for (int i = 0; i < 5; ++i) {
    Frame(100);
    EXPECT_EQ(gFrameTime, 0.0f);
  }
  EXPECT_EQ(pod->raceClock.Elapsed(), raceTime);
  EXPECT_EQ(gTPhyWorld->GetTime(), physicsTime);
  EXPECT_TRUE(gTInterfaceMenu->HasPopup()) << "the key was let go: nothing closes the menu";

  Press(25);  // Enter leaves the pause menu
  Frame();
  Frame();
  EXPECT_FALSE(gTInterfaceMenu->HasPopup());
  EXPECT_EQ(gPaused, 0);
  EXPECT_EQ(pod->raceClock.stopped, 0);
  EXPECT_EQ(pod->raceClock.Elapsed(), raceTime) << "the pause is skipped";
  Frame(30);
  EXPECT_EQ(pod->raceClock.Elapsed(), raceTime + 30);
  EXPECT_GT(gFrameTime, 0.0f);
}

// Paused at "three", half a minute long: "go" waits for the end of the pause, so the race time
// counts from it and not from somewhere inside the pause.
TEST_F(Popup, APauseHoldsTheCountdownAndItsEndStartsOnlyTheRaceChronosThatRan) {
  StartDemoRaceOnTheGrid({});
  TEntityPod* pod = Player();
  Frame(1000);
  ASSERT_EQ(gTGameMode->countdownStep, 1);
  Press(37);
  Frame();
  ASSERT_EQ(gPaused, 1);
  for (int i = 0; i < 3; ++i) Frame(10000);
  EXPECT_EQ(gTGameMode->countdownStep, 1) << "no \"go\" inside the pause";
  EXPECT_EQ(gTGameMode->countdownActive, 1);
  EXPECT_EQ(pod->raceClock.stopped, 1);

  Press(25);  // Enter leaves the pause menu
  Frame();
  Frame();
  ASSERT_EQ(gPaused, 0);
  EXPECT_EQ(gTGameMode->countdownStep, 1);
  Frame(2000);
  EXPECT_EQ(pod->raceClock.stopped, 1) << "the resume starts no race chrono before \"go\"";
  EXPECT_EQ(pod->raceClock.Elapsed(), 0);
  Frame(500);  // 3.5 s of countdown, the pause aside
  EXPECT_EQ(gTGameMode->countdownStep, 4);
  Frame(1000);
  EXPECT_EQ(pod->raceClock.Elapsed(), 1000) << "the race time counts from \"go\"";

  // A pod done racing keeps its chronos stopped through a later pause.
  pod->PauseChronos();
  Press(37);
  Frame();
  ASSERT_EQ(gPaused, 1);
  Press(25);
  Frame();
  Frame();
  ASSERT_EQ(gPaused, 0);
  Frame(1000);
  EXPECT_EQ(pod->raceClock.stopped, 1);
  EXPECT_EQ(pod->raceClock.Elapsed(), 1000);
}

TEST_F(Popup, WinningFromThePauseMenuStoresTheResultsAndTheNextFrameTearsTheRaceDown) {
  StartDemoRace({InterfaceScript("PopupPause", "function PopupPause.Update(self)\n"
                                                "  if not self.won then self.won = 1; WinRace() end\n"
                                                "end\n")});
  Press(37);
  Frame();  // the popup's first update ends the race
  EXPECT_EQ(gGameState, 1);
  EXPECT_EQ(gTInterfaceMenu->interfaceState, 1);
  EXPECT_EQ(gTInterfaceMenu->lastRaceWon, 1);
  EXPECT_EQ(gTInterfaceMenu->previousRaceWon, 0);
  ASSERT_EQ(gTInterfaceMenu->raceStatCount[0], 1);
  EXPECT_EQ(gTInterfaceMenu->raceStats[0].key, TNameKey::From(NameHash64("Player1")));
  EXPECT_STREQ(gTInterfaceMenu->finishOrder[0].name, "Player1");
  EXPECT_EQ(gTInterfaceMenu->finishOrder[0].rank, 1);
  ASSERT_NE(gTrack, nullptr) << "the race objects stay until the menus' update";

  Frame();
  EXPECT_FALSE(gTInterfaceMenu->HasPopup());
  EXPECT_EQ(gPaused, 0);
  EXPECT_EQ(gTrack, nullptr);
  EXPECT_EQ(gTEntityManager, nullptr);
  EXPECT_EQ(gTInterfaceGame, nullptr);
  EXPECT_EQ(gTPhyWorld, nullptr);
  EXPECT_EQ(gGameState, 1);
  // A fresh interpreter for the menus, with the mode's script object made again in it.
  ASSERT_NE(gTGameMode->modeScript, nullptr);
  EXPECT_TRUE(gTScriptManager->Owns(gTGameMode->modeScript));
  Frame();  // a menu frame without a race
  EXPECT_EQ(gTrack, nullptr);
}

TEST_F(Popup, AbandoningKillsThePlayerWithoutAudienceAndLosingEndsTheRace) {
  StartDemoRace({{"SCRIPTS\\Abandon.lua", "AbordTrack()"}, {"SCRIPTS\\Lose.lua", "LooseRace()"}});
  TEntityPod* pod = Player();
  pod->stats.rating = 50;
  ASSERT_EQ(gTScriptManager->LoadScript("Abandon", nullptr, 1), 1);
  EXPECT_EQ(pod->dead, 1);
  EXPECT_EQ(pod->stats.rating, 0);
  EXPECT_EQ(gGameState, 2) << "the race goes on until a script ends it";

  gTInterfaceMenu->lastRaceWon = 1;
  ASSERT_EQ(gTScriptManager->LoadScript("Lose", nullptr, 1), 1);
  EXPECT_EQ(gTInterfaceMenu->previousRaceWon, 1);
  EXPECT_EQ(gTInterfaceMenu->lastRaceWon, 0);
  EXPECT_EQ(gGameState, 1);
  EXPECT_EQ(gTInterfaceMenu->GetStatPodAudimat("Player1"), 0);
  Frame();
  EXPECT_EQ(gTrack, nullptr);
}

}  // namespace
