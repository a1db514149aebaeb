#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameFrame.h"
#include "game/GameMain.h"
#include "demodata/DemoSounds.h"
#include "frontend/TInterfaceGame.h"
#include "frontend/TInterfaceMenu.h"
#include "frontend/TText.h"
#include "game/WindowedGame.h"
#include "netgame/NetRaceState.h"
#include "race/TEntity.h"
#include "race/TEntityManager.h"
#include "race/TGameMode.h"
#include "race/TTrack.h"
#include "sound/TSoundManager.h"

namespace {

// A race at its countdown with the demo game's voices loaded, the game started with Game.ini and
// the mixer writing to a wave file.
class CountdownVoices : public gametest::WindowedGame {
 protected:
  void TearDown() override {
    gametest::WindowedGame::TearDown();
    delete gTGameMode;
    gTGameMode = nullptr;
  }
  void StartRace(const std::string& gameIni) {
    WriteData(gameIni, {{"TEXTES\\Textes.txt", "400\tONE\n401\tTWO\n402\tTHREE\n403\tGO\n"}});
    ASSERT_TRUE(demodata::WriteDemoSounds(dir.Path().string()));
    ASSERT_EQ(InitGame(), 1);
    ASSERT_NE(gTSoundManager, nullptr);
    ASSERT_EQ(gTText->LoadTexts(), 1);
    for (const char* voice : {"three", "two", "one", "go"}) ASSERT_NE(gTSoundManager->LoadSound(voice, 1), nullptr);
    gTInterfaceMenu = new TInterfaceMenu;
    gTInterfaceGame = new TInterfaceGame;
    gTEntityManager = new TEntityManager;
    gTrack = new TTrack;
    gTGameMode = new TGameMode(2);
    gTGameMode->countdownActive = 1;
    gTGameMode->countdownClock.Start();
    gGameState = 2;
  }
  // Whether the voice has been given a buffer to play in.
  static bool Played(const char* voice) { return gTSoundManager->FindSound(voice)->record.bufferCount > 0; }

  // Steps the countdown through its four rows; whether each row's voice played.
  std::vector<bool> RunCountdown() {
    std::vector<bool> played;
    const uint64_t start = clock.Now();
    const struct {
      int32_t at;
      const char* voice;
    } rows[] = {{501, "three"}, {1501, "two"}, {2501, "one"}, {3501, "go"}};
    for (const auto& row : rows) {
      EXPECT_FALSE(Played(row.voice)) << row.voice;
      clock.Set(start + row.at);
      gTGameMode->Update();
      played.push_back(Played(row.voice));
    }
    EXPECT_EQ(gTGameMode->countdownStep, 4);
    return played;
  }
};

TEST_F(CountdownVoices, EachRowSpeaksItsVoice) {
  StartRace("NoVoice 0\n");
  EXPECT_EQ(RunCountdown(), std::vector<bool>(4, true));
}

TEST_F(CountdownVoices, NoVoiceKeepsTheCountdownSilent) {
  StartRace("NoVoice 1\n");
  EXPECT_EQ(RunCountdown(), std::vector<bool>(4, false));
}

}  // namespace

namespace {

// The respawn countdown of flag games speaks the last three seconds and "go", once each.
TEST_F(CountdownVoices, TheRespawnCountdownSpeaksItsLastSecondsAndGo) {
  StartRace("NoVoice 0\n");
  TEntity* pod = gTEntityManager->CreateEntity(kEntityPod, "Player1", nullptr, nullptr, kEntityPlayer1);
  ASSERT_NE(pod, nullptr);
  gTrack->respawnTime = 5;
  gTInterfaceGame->respawnEnabled = 1;
  ASSERT_EQ(gTInterfaceGame->StartRespawnChrono(pod), 1);
  EXPECT_EQ(gTInterfaceGame->StepRespawn(), 5);
  const uint64_t start = clock.Now();
  const struct {
    int32_t at;
    int32_t left;
    const char* voice;
  } rows[] = {{2000, 3, "three"}, {3000, 2, "two"}, {4000, 1, "one"}, {5000, 0, "go"}};
  for (const auto& row : rows) {
    EXPECT_FALSE(Played(row.voice)) << row.voice;
    clock.Set(start + row.at);
    EXPECT_EQ(gTInterfaceGame->StepRespawn(), row.left);
    EXPECT_TRUE(Played(row.voice)) << row.voice;
  }
  EXPECT_EQ(gTInterfaceGame->respawnPod, nullptr) << "the countdown has ended";
  EXPECT_EQ(gTInterfaceGame->StepRespawn(), -1);
  EXPECT_EQ(gGameState, 2) << "outside network play the race goes on";

  // A network race gets back the state its start kept.
  gNetRaceState = 9;
  gGameState = 15;
  ASSERT_EQ(gTInterfaceGame->StartRespawnChrono(pod), 1);
  clock.Advance(5000);
  EXPECT_EQ(gTInterfaceGame->StepRespawn(), 0);
  EXPECT_EQ(gGameState, 9);
  gNetRaceState = 0;
}

}  // namespace
