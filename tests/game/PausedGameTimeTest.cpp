// What the pause menu holds of a race besides its pods: a bonus's wait to come back, a track
// event's timing and the effects' particles all go on after the pause from where they were.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/GameState.h"
#include "demodata/DemoPlacement.h"
#include "game/DemoRaceFixture.h"
#include "game/GameMain.h"
#include "placementwriter/PlacementWriter.h"
#include "race/TEntityBonus.h"
#include "race/TEvent.h"
#include "race/TEventJumper.h"
#include "sfx/TSFXManager.h"
#include "sfx/TSFX_ParticleSystem.h"
#include "sfx/TSFX_Script.h"
#include "race/TEntityPod.h"
#include "support/LuaResult.h"

namespace {

using placementwriter::PlacementRecord;

constexpr int32_t kThrust = 6, kPauseKey = 37, kEnter = 25;
constexpr uint32_t kRespawnMs = 3000;

class PausedGameTime : public gametest::DemoRace {
 protected:
  // The demo race with its pause menu, and a life bonus on the road ahead of the player's pod
  // that comes back 3 s after it is taken, its script taking it off the track.
  // The player's pod blows its exhaust's particles.
  void StartRace() {
    StartDemoRace({{"INTERFACES\\PopupPause.lua", gametest::DemoFile("INTERFACES/PopupPause.lua")},
                   {"BONUS\\life.lua", "life = {Take = function(self) OffTheBonus('CURRENT') end}"},
                   {"SFX\\sfx_exhaust.lua", gametest::DemoFile("SFX/sfx_exhaust.lua")},
                   {"SFX\\exhaust.ini", gametest::DemoFile("SFX/exhaust.ini")}});
  }
  void AddFilesFromDemoData() override {
    namespace fs = std::filesystem;
    const fs::path root = dir.Path();
    fs::create_directories(root / "BONUS");
    fs::copy_file(root / "OBJETS3D/Demo/rock.dff", root / "BONUS/life.dff", fs::copy_options::overwrite_existing);
    std::vector<PlacementRecord> records = demodata::DemoPlacementRecords();
    PlacementRecord life = PlacementRecord::Bonus("pause_life", 2, {4, -4, 48});
    life.up = {0, 0, -1};
    life.at = {0, 1, 0};
    life.respawnMode = kRespawnFixedDelay;
    life.respawnValues[0] = kRespawnMs;
    records.push_back(life);
    std::ofstream(root / "CIRCUITS/Demo/DemomgrA.MGR", std::ios::binary) << placementwriter::PlacementFile(records);
  }
  static void Hold(int32_t control, bool down) {
    gTInput->controls[control].primary.reset();
    gTInput->controls[control].secondary.reset();
    gTInput->controls[control].value = down ? 255 : 0;
  }
  // The pause menu opened with the pause key, left alone for ms and left with Enter; the frames'
  // time from the opening to the race's first frame again.
  uint64_t PauseFor(int ms) {
    Hold(kPauseKey, true);
    Frames(1);
    EXPECT_EQ(gPaused, 1);
    const uint64_t opened = clock.Now();
    Hold(kPauseKey, false);
    Frames(ms / 500, 500);
    Hold(kEnter, true);
    Frames(2);
    Hold(kEnter, false);
    EXPECT_EQ(gPaused, 0);
    return clock.Now() - opened;
  }
  TEntityPod* Player() const { return static_cast<TEntityPod*>(gTEntityManager->player1); }
};

TEST_F(PausedGameTime, ABonusTakenBeforeAPauseComesBackAfterTheRestOfItsWaitRacedNotPaused) {
  StartRace();
  if (HasFatalFailure()) return;
  Go();
  auto* life = static_cast<TEntityBonus*>(gTEntityManager->GetEntity("pause_life"));
  ASSERT_NE(life, nullptr);
  ASSERT_EQ(life->visible, 1);

  Hold(kThrust, true);
  for (int i = 0; i < 150 && life->visible; ++i) Frames(1);
  Hold(kThrust, false);
  ASSERT_EQ(life->visible, 0) << "the player's pod drove through the bonus";
  const uint64_t takenAt = clock.Now();
  Frames(10);

  const uint64_t paused = PauseFor(5000);
  EXPECT_EQ(life->visible, 0) << "its wait did not run under the pause menu";
  uint64_t backAt = 0;
  for (int i = 0; i < 200 && !backAt; ++i) {
    Frames(1);
    if (life->visible) backAt = clock.Now();
  }
  ASSERT_NE(backAt, 0u) << "it comes back";
  const auto raced = static_cast<int64_t>(backAt - takenAt - paused);
  EXPECT_GE(raced, kRespawnMs);
  EXPECT_LE(raced, kRespawnMs + 40) << "within two frames of its wait";
}

// The jump carries the player's pod along its spline for 1.5 s; a pause in the middle of the jump
// leaves the pod where the jump had brought it, and the jump ends after the rest of its 1.5 s.
TEST_F(PausedGameTime, AJumpPausedOnItsWayCarriesThePodOnForTheRestOfItsTime) {
  StartRace();
  if (HasFatalFailure()) return;
  Go();
  auto* jump = static_cast<TEventJumper*>(FindEvent("Jump"));
  ASSERT_NE(jump, nullptr);
  testsupport::LuaResult("TeleportEntityToTrigger('Player1', 'jump_zone') DiminishSpeed('Player1', 1)");
  int carriedFrames = 0;
  for (int i = 0; i < 10 && jump->GetNumAnimatedPod() == 0; ++i) Frames(1);
  ASSERT_EQ(jump->GetNumAnimatedPod(), 1);
  for (; carriedFrames < 25; ++carriedFrames) Frames(1);
  const gfx::V3d before = Position(Player());

  PauseFor(5000);
  EXPECT_EQ(jump->GetNumAnimatedPod(), 1) << "the jump's time did not run under the pause menu";
  const gfx::V3d after = Position(Player());
  EXPECT_LT(std::hypot(after.x - before.x, after.y - before.y, after.z - before.z), 2.0f)
      << "the pod goes on from where the pause found it";
  for (int i = 0; i < 100 && jump->GetNumAnimatedPod() > 0; ++i, ++carriedFrames) Frames(1);
  EXPECT_EQ(jump->GetNumAnimatedPod(), 0);
  // Inserted within the frame before the first counted, released at the first frame past 1.5 s.
  EXPECT_NEAR(carriedFrames * 20, 1500, 40) << "carried for its 1.5 s of race";
}

// The exhaust's particles stand still under the pause menu and go on from their age before it: the
// frame after the pause moves them by that frame's time, not by the pause's.
TEST_F(PausedGameTime, TheParticlesGoOnAfterAPauseFromWhereTheyWere) {
  StartRace();
  if (HasFatalFailure()) return;
  Go();
  Frames(10);
  auto* exhaust = dynamic_cast<TSFX_Script*>(gTSFXManager->FindSFX("exhaust"));
  ASSERT_NE(exhaust, nullptr);
  auto* puffs = dynamic_cast<TSFX_ParticleSystem*>(exhaust->Child(0));
  ASSERT_TRUE(puffs && puffs->particleAtomic);
  const uint32_t age = puffs->elapsed;
  const uint64_t before = clock.Now();

  const uint64_t paused = PauseFor(5000);
  Frames(1);
  const auto raced = static_cast<uint32_t>(clock.Now() - before - paused);
  EXPECT_EQ(puffs->elapsed - age, raced) << "their age counts the race, not the pause";
  EXPECT_EQ(puffs->elapsed - puffs->previousElapsed, 20u) << "the frame after the pause moves them one frame on";
}

}  // namespace
