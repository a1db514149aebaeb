// The demo's Arcade race with its computer opponents, on the null back end at a fake clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ai/TPodAI.h"
#include "render/TRenderEngine.h"
#include "demodata/DemoTrack.h"
#include "game/GameFixture.h"
#include "physics/TPhyObject.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "race/TGameMode.h"
#include "race/TTrack.h"
#include "render/NullEngineFixture.h"

namespace {

std::string DemoFile(const std::string& relative) {
  std::ifstream in(std::string(SV_DEMO_DATA) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class DemoOpponents : public gametest::Game {
 protected:
  void TearDown() override {
    gametest::Game::TearDown();
    delete gTGameMode;
    gTGameMode = nullptr;
  }

  // The demo's own Arcade and track scripts, pod properties and behaviour files, the countdown
  // texts, and the demo track.
  void StartDemoRace() {
    std::vector<std::pair<std::string, std::string>> files = {
        {"TEXTES\\Textes.txt", "400\tONE\n401\tTWO\n402\tTHREE\n403\tGO\n"},
        {"CIRCUITS\\Demo\\Track.ini", "HauteurStart 1.0\n"},
    };
    for (const char* file : {"SCRIPTS/Arcade.lua", "CIRCUITS/Demo/Demolua.lua", "PODS/Pod.ini", "IA/script.txt",
                             "IA/IA_Neutre.txt", "IA/Moden.txt"}) {
      std::string path = file;
      std::replace(path.begin(), path.end(), '/', '\\');
      files.emplace_back(path, DemoFile(file));
    }
    WriteData("CompteARebourd 1\nDisplayInfo 0\n", files);
    gfx::SetDeviceFactory(gfx::null::CreateNullDevice);
    ASSERT_EQ(CreateRenderEngine(), 1);
    ASSERT_EQ(gTRenderEngine->Open(nullptr), 1);
    ASSERT_EQ(gTRenderEngine->Start(), 1);
    ASSERT_TRUE(demodata::WriteDemoData(dir.Path().string()));
    ASSERT_EQ(InitGame(), 1);
    GameFrame();  // the Arcade mode records its competitors
    GameFrame();  // the race start makes them
    ASSERT_NE(gTrack, nullptr);
    ASSERT_NE(gTEntityManager, nullptr);
  }

  static gfx::V3d Position(const TEntity* pod) {
    gfx::V3d at;
    pod->phyObject->GetPosition(&at);
    return at;
  }
};

TEST_F(DemoOpponents, ThreeComputerPodsWithBrainsStartOnTheOtherColumn) {
  StartDemoRace();
  EXPECT_EQ(gTrack->podCount, 4);
  const gfx::V3d player = Position(gTEntityManager->player1);
  for (const char* name : {"Player2", "Player3", "Player4"}) {
    SCOPED_TRACE(name);
    auto* pod = static_cast<TEntityPod*>(gTEntityManager->GetPod(name));
    ASSERT_NE(pod, nullptr);
    EXPECT_EQ(pod->flags & (kEntityComputer | kEntityPlayer1), kEntityComputer);
    ASSERT_NE(pod->brain, nullptr);
    EXPECT_TRUE(pod->brain->Complete());
    ASSERT_NE(pod->phyObject, nullptr);
    EXPECT_NEAR(Position(pod).x, player.x - 8, 0.5f) << "beside the player's lane, not in it";
  }
}

TEST_F(DemoOpponents, AfterGoTheComputerPodsLeaveTheGrid) {
  StartDemoRace();
  ASSERT_TRUE(gTrack->HasPathNetwork());
  const char* names[] = {"Player2", "Player3", "Player4"};
  std::vector<gfx::V3d> grid;
  for (const char* name : names) grid.push_back(Position(gTEntityManager->GetPod(name)));
  clock.Advance(3600);
  GameFrame();  // "go"
  ASSERT_EQ(gTGameMode->countdownActive, 0);
  for (int i = 0; i < 200; ++i) {
    clock.Advance(20);
    GameFrame();
  }
  for (size_t i = 0; i < grid.size(); ++i) {
    SCOPED_TRACE(names[i]);
    auto* pod = static_cast<TEntityPod*>(gTEntityManager->GetPod(names[i]));
    const gfx::V3d now = Position(pod);
    EXPECT_GT(now.z - grid[i].z, 20) << "up the start straight";
    EXPECT_EQ(pod->crashStage, kCrashRacing);
    EXPECT_NE(pod->nearestPathNode, nullptr);
  }
}

}  // namespace
