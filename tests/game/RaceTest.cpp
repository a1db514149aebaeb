#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "ai/TPathNode.h"
#include "core/AppState.h"
#include "core/FrameTime.h"
#include "game/GameFrame.h"
#include "game/GameMain.h"
#include "game/MessageLoop.h"
#include "render/TRenderEngine.h"
#include "core/Timer.h"
#include "frontend/TInterfaceGame.h"
#include "frontend/TInterfaceMenu.h"
#include "frontend/TText.h"
#include "demodata/DemoTrack.h"
#include "game/GameFixture.h"
#include "gfx/Frame.h"
#include "physics/TPhyWorld.h"
#include "physics/TPhyObject.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "race/TGameMode.h"
#include "race/TTrack.h"
#include "placementwriter/PlacementWriter.h"
#include "render/NullEngineFixture.h"
#include "script/ScriptFncGameFlow.h"
#include "script/TScriptManager.h"
#include "sfx/TCamera.h"
#include "support/LogCapture.h"

namespace {

// The countdown texts, and an Arcade script that starts its race at once.
const std::pair<std::string, std::string> kTexts{"TEXTES\\Textes.txt", "400\tONE\n401\tTWO\n402\tTHREE\n403\tGO\n"};
std::pair<std::string, std::string> ArcadeStarts(const std::string& track) {
  return {"SCRIPTS\\Arcade.lua",
          "Arcade = {Init = function(self) SetEtat(4); IncrementeEtat(); StartRace('" + track + "') end}"};
}

// Games whose game mode is deleted afterwards, whatever the shutdown deletes itself.
class Race : public gametest::Game {
 protected:
  void TearDown() override {
    gametest::Game::TearDown();
    delete gTGameMode;
    gTGameMode = nullptr;
    gDisplayInfo = 1;
  }
  // A race state with a track and an empty race, as the race start leaves it, and a game mode
  // whose countdown starts now.
  void EnterRace(int32_t countdown) {
    ASSERT_NE(gTText, nullptr);
    ASSERT_EQ(gTText->LoadTexts(), 1);
    gTInterfaceMenu = new TInterfaceMenu;
    gTInterfaceGame = new TInterfaceGame;
    gTEntityManager = new TEntityManager;
    gTrack = new TTrack;
    gTGameMode = new TGameMode(2);
    gTGameMode->countdownActive = countdown;
    gTGameMode->countdownClock.Start();
    gGameState = 2;
  }
  std::vector<int32_t> FadeTextIndices() const {
    std::vector<int32_t> indices;
    for (auto* n = gTInterfaceGame->fadeTexts.head; n; n = n->next) indices.push_back(n->value.index);
    return indices;
  }
};

TEST_F(Race, WithoutStartInterfaceTheArcadeScriptStartsItsRaceAndTheNextFrameTriesTheTrackOnce) {
  WriteData("DisplayInfo 0\n", {ArcadeStarts("Nowhere")});
  ASSERT_EQ(InitGame(), 1);
  GameFrame();
  ASSERT_NE(gTGameMode, nullptr);
  EXPECT_EQ(gTGameMode->modeCode, 2);
  EXPECT_EQ(gGameState, 2);
  EXPECT_STREQ(gTGameMode->trackName, "Nowhere");
  EXPECT_EQ(gTGameMode->state, 5);
  ASSERT_NE(gTInterfaceMenu, nullptr);
  EXPECT_STREQ(gTInterfaceMenu->requestedInterface, "");  // no menu set was asked for

  testsupport::LogCapture log;
  GameFrame();
  // A fresh interpreter holds the mode script made again.
  EXPECT_TRUE(log.Contains("TNetworkManager::gameInit(): Network not initialized !"));
  EXPECT_TRUE(gTScriptManager->Owns(gTGameMode->modeScript));
  // No track has that name: the start stops there, leaves nothing of the race and goes to the
  // menus' first set, where it stays.
  EXPECT_TRUE(log.Contains("Pb dans TTrack(Nowhere)"));
  EXPECT_EQ(gTrack, nullptr);
  EXPECT_EQ(gTEntityManager, nullptr);
  EXPECT_EQ(gTInterfaceGame, nullptr);
  EXPECT_EQ(gGameState, 1);
  EXPECT_STREQ(gTInterfaceMenu->requestedInterface, "menu_intro");
  for (int i = 0; i < 3; ++i) GameFrame();
  EXPECT_STREQ(gTInterfaceMenu->currentInterface, "menu_intro");
  const std::vector<std::string> lines = log.Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Pb dans TTrack(Nowhere)"), 1);
}

TEST_F(Race, ATrackThatCannotLoadSendsTheGameBackToTheMenuSetItWasStartedFrom) {
  WriteData("StartInterface 1\nNoVideo 1\nDisplayInfo 0\n",
            {ArcadeStarts("Nowhere"),
             {"INTERFACES\\menu_track.MGR",
              placementwriter::PlacementFile({placementwriter::PlacementRecord::Object("TrackChoice", "", {0, 0, 0})})}});
  ASSERT_EQ(InitGame(), 1);
  GameFrame();  // the menus
  gTInterfaceMenu->SetInterface("menu_track");
  GameFrame();
  ASSERT_STREQ(gTInterfaceMenu->currentInterface, "menu_track");
  StartModeArcade();  // its script starts the race
  ASSERT_EQ(gGameState, 2);

  testsupport::LogCapture log;
  GameFrame();  // the race start
  EXPECT_TRUE(log.Contains("Pb dans TTrack(Nowhere)"));
  EXPECT_EQ(gGameState, 1);
  GameFrame();
  EXPECT_STREQ(gTInterfaceMenu->currentInterface, "menu_track");
  ASSERT_NE(gTInterfaceMenu->interfaceManager, nullptr);
  EXPECT_NE(gTInterfaceMenu->interfaceManager->GetEntity("TrackChoice"), nullptr);
  EXPECT_EQ(gTInterfaceGame, nullptr);
}

// The demo track loads: the race is built, and the countdown holds the world until "go".
// Starts the game on the demo track with a countdown; onRaceEvent2 is what the track's script
// does when it hears of the race start. Stops after the frame that runs the race start.
#define START_DEMO_RACE(onRaceEvent2)                                                                     \
  WriteData("CompteARebourd 1\nDisplayInfo 0\n",                                                        \
            {ArcadeStarts("Demo"), kTexts, {"CIRCUITS\\Demo\\Track.ini", "HauteurStart 1.0\n"},      \
             {"CIRCUITS\\Demo\\Demolua.lua",                                                            \
              "Demolua = {Notify = function(self, event, param) if event == 2 then " onRaceEvent2 " end end}"}}); \
  gfx::SetDeviceFactory(gfx::null::CreateNullDevice);                                                     \
  ASSERT_EQ(CreateRenderEngine(), 1); /* the shutdown deletes it */                                       \
  ASSERT_EQ(gTRenderEngine->Open(nullptr), 1);                                                            \
  ASSERT_EQ(gTRenderEngine->Start(), 1);                                                                  \
  /* The track's world is written with the engine's name plugins in place. */                            \
  ASSERT_TRUE(demodata::WriteDemoData(dir.Path().string()));                                              \
  ASSERT_EQ(InitGame(), 1);                                                                               \
  GameFrame(); /* the interface world with the window's rasters, and the Arcade mode */                   \
  ASSERT_EQ(gGameState, 2);                                                                               \
  ASSERT_NE(gTRenderEngine->interfaceWorld, nullptr)

TEST_F(Race, TheArcadeRaceStartsOnTheDemoTrack) {
  // The track's script marks the race start it is told of.
  START_DEMO_RACE("SetEtat(77)");
  testsupport::LogCapture log;
  GameFrame();
  ASSERT_NE(gTrack, nullptr);
  EXPECT_TRUE(gTrack->IsLoaded());
  EXPECT_NE(gTEntityManager, nullptr);
  EXPECT_NE(gTInterfaceGame, nullptr);
  EXPECT_EQ(gTInterfaceMenu->interfaceState, 3);
  EXPECT_FALSE(log.Contains("Pb dans LoadPath(Demo\\Demoche)"));
  // The Arcade placement file: the grid and the checkpoints round the lap.
  EXPECT_FALSE(log.Contains("Pb dans LoadObj(Demo\\DemomgrA)"));
  EXPECT_EQ(gTrack->startPositions.count, 8);
  ASSERT_NE(gTrack->checkpoints.Find(1), nullptr);
  EXPECT_EQ(gTrack->checkpoints.Find(1)->value, gTEntityManager->GetTrigger("check_1"));
  EXPECT_EQ(gTGameMode->countdownActive, 1);
  EXPECT_EQ(gTGameMode->countdownStep, 0);
  // The menus' default competitor became the player's pod, on its grid place, which the race
  // camera and the in-game display follow; one physics step was taken behind the screen.
  TEntity* player = gTEntityManager->player1;
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player, gTEntityManager->GetPod("Player1"));
  EXPECT_EQ(player->flags & kEntityPlayer1, kEntityPlayer1);
  ASSERT_NE(player->phyObject, nullptr);
  gfx::V3d placed;
  player->phyObject->GetPosition(&placed);
  const gfx::V3d start = gTrack->GetStartPosition(8)->pos;
  EXPECT_NEAR(placed.x, start.x, 0.05f);
  EXPECT_NEAR(placed.z, start.z, 0.05f);
  ASSERT_NE(gTRenderEngine->raceCamera, nullptr);
  EXPECT_EQ(gTRenderEngine->raceCamera->target, player);
  EXPECT_EQ(gTInterfaceGame->pod, player);
  auto* pod = static_cast<TEntityPod*>(player);
  EXPECT_EQ(pod->raceClock.stopped, 1) << "the race chronos wait for go";
  EXPECT_EQ(pod->rank, 1) << "numbered by the race start, from its grid place 8";
  EXPECT_EQ(gTrack->podCount, 1);
  EXPECT_FLOAT_EQ(gTPhyWorld->GetTime(), 0.01f);
  const std::vector<std::string> lines = log.Lines();
  const std::vector<std::string> banner = {
      "", " ________________________________________________________________",
      "|    THE  RACE BEGINS                                            |",
      "|________________________________________________________________|", ""};
  ASSERT_GE(lines.size(), banner.size());
  EXPECT_TRUE(std::search(lines.begin(), lines.end(), banner.begin(), banner.end()) != lines.end());
  // The first race frame, still in the countdown.
  clock.Advance(20);
  GameFrame();
  EXPECT_FLOAT_EQ(gTPhyWorld->GetTime(), 0.01f);
  EXPECT_EQ(gTGameMode->countdownStep, 0);
  EXPECT_EQ(gTGameMode->state, 5);
  // "go": the track's script hears of the race start, and the world moves on.
  clock.Advance(3500);
  GameFrame();
  EXPECT_EQ(gTGameMode->countdownStep, 4);
  EXPECT_EQ(gTGameMode->countdownActive, 0);
  EXPECT_EQ(gTGameMode->state, 77);
  EXPECT_GT(gTPhyWorld->GetTime(), 0.01f);
  EXPECT_EQ(pod->raceClock.stopped, 0);
  // Two seconds of racing: the pod floats above the road on its hover rays, still on its grid
  // place while nobody touches the controls.
  for (int i = 0; i < 100; ++i) {
    clock.Advance(20);
    GameFrame();
  }
  gfx::V3d floating;
  pod->phyObject->GetPosition(&floating);
  EXPECT_GT(floating.y, 0.3f);
  EXPECT_LT(floating.y, 3.0f);
  EXPECT_NEAR(floating.z, start.z, 3.0f);
  EXPECT_EQ(pod->crashStage, 0);
}

// The demo track's path network follows the road once round. A pod put into each checkpoint in
// turn after "go" counts them, and over the line again it has done its lap: the race's last.
TEST_F(Race, OnTheDemoTrackAPodCountsItsCheckpointsAndItsLap) {
  START_DEMO_RACE("SetEtat(77)");
  GameFrame();
  ASSERT_NE(gTrack, nullptr);
  EXPECT_TRUE(gTrack->HasPathNetwork());
  EXPECT_EQ(gPathNodes.count, 52);
  ASSERT_NE(gTrack->startNode, nullptr);
  EXPECT_EQ(gTrack->startNode->Position().z, 0) << "the node on the start line";
  EXPECT_EQ(gTrack->lapLength, 520);
  EXPECT_EQ(gTrack->checkpoints.count, 4);
  gTrack->lapCount = 1;
  auto* pod = static_cast<TEntityPod*>(gTEntityManager->player1);
  ASSERT_NE(pod, nullptr);
  clock.Advance(3600);
  GameFrame();
  ASSERT_EQ(gTGameMode->countdownActive, 0);
  EXPECT_NE(pod->nearestPathNode, nullptr) << "placed on the path at go";
  EXPECT_EQ(pod->nextCheckpoint, 1);

  // Each place given as a point on the road; the pod keeps its height and heading.
  const auto putAt = [&](gfx::V3d place) {
    gfx::Matrix m;
    pod->phyObject->GetMatrix(&m);
    m.pos = {place.x, m.pos.y, place.z};
    pod->phyObject->SetMatrix(m);
    for (int i = 0; i < 3; ++i) {
      clock.Advance(20);
      GameFrame();
    }
  };
  for (int32_t number = 1; number <= 4; ++number) {
    const std::string name = "check_" + std::to_string(number);
    putAt(gTEntityManager->GetTrigger(name.c_str())->position[0]);
    EXPECT_EQ(pod->nextCheckpoint, number + 1) << name;
    EXPECT_EQ(pod->laps, 0) << name;
  }
  putAt({60, 0, 6});  // just over the start line
  EXPECT_EQ(pod->laps, 1);
  EXPECT_EQ(pod->nextCheckpoint, 1);
  EXPECT_EQ(pod->finished, 1);
}

TEST_F(Race, ATrackScriptThatStartsAnotherModeAtGoLeavesTheOldOneAlone) {
  // The old mode is deleted inside its own countdown step; nothing of it is read afterwards.
  START_DEMO_RACE("StartModePractice()");
  GameFrame();
  ASSERT_NE(gTrack, nullptr);
  ASSERT_EQ(gTGameMode->countdownActive, 1);
  clock.Advance(3600);
  GameFrame();
  ASSERT_NE(gTGameMode, nullptr);
  EXPECT_EQ(gTGameMode->modeCode, 5);
  EXPECT_EQ(gTGameMode->countdownActive, 0);
}

TEST_F(Race, WhileAVideoPlaysTheRaceStartWaits) {
  WriteData("DisplayInfo 0\n", {ArcadeStarts("Nowhere")});
  ASSERT_EQ(InitGame(), 1);
  GameFrame();
  ASSERT_EQ(gGameState, 2);
  testsupport::LogCapture log;
  gVideoPlaying = 1;
  GameFrame();
  gVideoPlaying = 0;
  EXPECT_FALSE(log.Contains("TNetworkManager::gameInit(): Network not initialized !"));
  EXPECT_FALSE(log.Contains("Pb dans TTrack(Nowhere)"));
  GameFrame();
  EXPECT_TRUE(log.Contains("Pb dans TTrack(Nowhere)"));
}

TEST_F(Race, TheRaceStartDropsTheMenuSet) {
  WriteData("StartInterface 1\n");
  ASSERT_EQ(InitGame(), 1);
  GameFrame();
  gTInterfaceMenu->interfaceManager = new TEntityManager;
  ASSERT_NE(gTInterfaceMenu->interfaceManager->CreateEntity(3, "Button", nullptr, "Button", 0), nullptr);
  gTGameMode = new TGameMode(5);
  gTGameMode->SetTrackName("Nowhere");
  gGameState = 5;
  GameFrame();
  // The in-game display's set (none in this data) takes the menu set's place.
  const TEntityManager* set = gTInterfaceMenu->interfaceManager;
  EXPECT_TRUE(!set || !set->GetEntity("Button"));
}

TEST_F(Race, CountdownRowsComeOnceEachAtTheFirstFrameAfterTheirTime) {
  WriteData("", {kTexts});
  ASSERT_EQ(InitGame(), 1);
  EnterRace(1);
  const struct {
    int32_t at;  // ms since the countdown started
    uint8_t step;
    std::vector<int32_t> shown;
  } rows[] = {
      {500, 0, {}},
      {501, 1, {402}},
      {1500, 1, {402}},
      {1501, 2, {402, 401}},
      {2501, 3, {402, 401, 400}},
      {3500, 3, {402, 401, 400}},
      {3501, 4, {402, 401, 400, 403}},
  };
  const uint64_t start = clock.Now();
  for (const auto& row : rows) {
    clock.Set(start + row.at);
    gTGameMode->Update();
    EXPECT_EQ(gTGameMode->countdownStep, row.step) << row.at;
    EXPECT_EQ(FadeTextIndices(), row.shown) << row.at;
  }
  EXPECT_EQ(gTGameMode->countdownActive, 0);
  // Every row shares its place and timing; "go" fades out over a second.
  for (auto* n = gTInterfaceGame->fadeTexts.head; n; n = n->next) {
    const TFadeText& fade = n->value;
    EXPECT_FLOAT_EQ(fade.size, 40);
    EXPECT_FLOAT_EQ(fade.fadeIn, 400);
    EXPECT_FLOAT_EQ(fade.hold, 600);
    EXPECT_FLOAT_EQ(fade.fadeOut, fade.index == 403 ? 1000 : 0);
    EXPECT_FLOAT_EQ(fade.x, -1);
    EXPECT_FLOAT_EQ(fade.y, 330);
    EXPECT_EQ(fade.flag, 0);
  }
}

TEST_F(Race, AJumpPastSeveralRowsShowsOnlyTheHighestAndNeverTheLowerOnes) {
  WriteData("", {kTexts});
  ASSERT_EQ(InitGame(), 1);
  EnterRace(1);
  const uint64_t start = clock.Now();
  clock.Set(start + 2600);
  gTGameMode->Update();
  EXPECT_EQ(gTGameMode->countdownStep, 3);
  EXPECT_EQ(FadeTextIndices(), std::vector<int32_t>{400});
  clock.Set(start + 2700);
  gTGameMode->Update();
  EXPECT_EQ(FadeTextIndices(), std::vector<int32_t>{400});
  clock.Set(start + 9000);
  gTGameMode->Update();
  EXPECT_EQ(FadeTextIndices(), (std::vector<int32_t>{400, 403}));
}

TEST_F(Race, WithoutCountdownNothingIsShown) {
  WriteData("", {kTexts});
  ASSERT_EQ(InitGame(), 1);
  EnterRace(0);
  clock.Advance(4000);
  gTGameMode->Update();
  EXPECT_EQ(gTGameMode->countdownStep, 0);
  EXPECT_TRUE(FadeTextIndices().empty());
}

TEST_F(Race, ThePhysicsWorldStandsStillUntilGo) {
  WriteData("", {kTexts});
  ASSERT_EQ(InitGame(), 1);
  EnterRace(1);
  gFrameStopwatch.Start();
  for (int frame = 0; frame < 5; ++frame) {
    clock.Advance(701);
    GameFrame();
    if (gTGameMode->countdownActive) {
      EXPECT_FLOAT_EQ(gTPhyWorld->GetTime(), 0) << frame;
    }
  }
  // "go" came in the fifth frame (3505 ms), whose own step already moved the world on, by the
  // tenth of a second that a frame counts at most.
  EXPECT_EQ(gTGameMode->countdownActive, 0);
  EXPECT_FLOAT_EQ(gTPhyWorld->GetTime(), 0.1f);
  clock.Advance(21);
  GameFrame();
  EXPECT_NEAR(gTPhyWorld->GetTime(), 0.1f + 0.0605f, 1e-5);  // the mean of 100 and 21 ms
}

TEST_F(Race, WithDisplayInfoTheRaceFrameQueuesTheProfilingTextsAfterItsPicture) {
  WriteData("", {kTexts});
  // The engine comes first, as at start-up: the kit's file functions then go to the archives.
  gfx::SetDeviceFactory(gfx::null::CreateNullDevice);
  ASSERT_EQ(CreateRenderEngine(), 1);  // the shutdown deletes it
  ASSERT_EQ(gTRenderEngine->Open(nullptr), 1);
  ASSERT_EQ(gTRenderEngine->Start(), 1);
  ASSERT_EQ(InitGame(), 1);
  EnterRace(0);
  gDisplayInfo = 1;
  GameFrame();
  // The frames-per-second text went with the picture; the profiling texts wait for the next.
  ASSERT_EQ(gTRenderEngine->textQueue.count, 18);
  EXPECT_EQ(std::string(gTRenderEngine->textQueue.head->value.text).rfind("total    ", 0), 0u);
  gDisplayInfo = 0;
  GameFrame();
  EXPECT_EQ(gTRenderEngine->textQueue.count, 0);
}

TEST_F(Race, QuitGameFromAScriptEndsTheLoop) {
  WriteData("", {{"SCRIPTS\\Arcade.lua", "Arcade = {Init = function(self) QuitGame() end}"}});
  ASSERT_EQ(InitGame(), 1);
  EXPECT_EQ(MessageLoop(), 0);
  EXPECT_EQ(gQuitRequested, 1);
  EXPECT_EQ(gTScriptManager, nullptr);
  EXPECT_EQ(gTInterfaceMenu, nullptr);
}

// One quit message ends the loop and none is left behind: a second one ended the next run of the
// game in the same process at once (the benchmarks run the game several times in one process).
TEST_F(Race, AClosedWindowEndsTheLoopWithOneQuitMessage) {
  WriteData("", {kTexts});
  ASSERT_EQ(InitGame(), 1);
  os::PostWindowClose();
  EXPECT_EQ(MessageLoop(), 0);
  EXPECT_EQ(gTScriptManager, nullptr);
  int quits = 0;
  os::Message left{};
  for (int round = 0; round < 3; ++round)  // each round of polls ends with an empty one
    while (os::PeekMessage(left)) quits += left.kind == os::MessageKind::kQuit;
  EXPECT_EQ(quits, 0);
}

// The profiling texts, each at its place in the red character set.
class Profiling : public NullEngineFixture {
 protected:
  void TearDown() override {
    gDisplayInfo = 1;
    NullEngineFixture::TearDown();
  }
};

TEST_F(Profiling, EighteenTextsWithTheirStopwatchesAndCounts) {
  gDisplayInfo = 1;
  TStopwatch* watches[] = {&gTotalStopwatch,
                           &gRenderStopwatch,
                           &gPhysicsStopwatch,
                           &gPhysicsControlsStopwatch,
                           &gAiStopwatch,
                           &gManagerStopwatch,
                           &gSoundStopwatch,
                           &gRenderShowRasterStopwatch,
                           &gRenderTextStopwatch,
                           &gRenderInterfaceGameStopwatch,
                           &gRenderWorldObjetStopwatch,
                           &gRenderWorldRenderStopwatch,
                           &gRenderInfoStopwatch,
                           &gRenderWarpStopwatch,
                           &gRenderSfxUpdateStopwatch,
                           &gRenderSfxDisplayStopwatch,
                           &gRenderBeginUpdateStopwatch};
  int32_t value = 1;
  for (TStopwatch* watch : watches) *watch = TStopwatch{0, value++, 1};
  gObjectCountBeforePvs = 120;
  gObjectCountAfterPvs = 45;
  DisplayProfilingInfo();
  const struct {
    int32_t y;
    const char* text;
  } expected[] = {
      {130, "total    1"},
      {145, "render   2"},
      {160, "physique 3  4"},
      {175, "ia       5"},
      {190, "manager  6"},
      {205, "sound    7"},
      {220, "Nb obj ss PVS : 120"},
      {235, "Nb obj av PVS : 45"},
      {265, "render showraster    8"},
      {280, "render text          9"},
      {295, "render interfacegame 10"},
      {310, "render worldobjet    11"},
      {325, "render worldrender   12"},
      {340, "render info          13"},
      {355, "render warp          14"},
      {370, "render SFXupdate     15"},
      {385, "render Sfxdisplay    16"},
      {400, "render beginupdate   17"},
  };
  ASSERT_EQ(engine->textQueue.count, 18);
  auto* node = engine->textQueue.head;
  for (const auto& e : expected) {
    EXPECT_STREQ(node->value.text, e.text);
    EXPECT_EQ(node->value.x, 30);
    EXPECT_EQ(node->value.y, e.y) << e.text;
    EXPECT_EQ(node->value.charset, 1);
    node = node->next;
  }
  for (TStopwatch* watch : watches) watch->Start();
}

}  // namespace
