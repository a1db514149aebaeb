// The demo race's own effects on the null back end: the seven lens effects made at the race
// start from the demo's scripts, the streak on the mill's blade, the arrow over the first
// checkpoint and the player's exhaust.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "game/DemoRaceFixture.h"
#include "game/ScriptEval.h"
#include "gfx/Atomic.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "render/RpNamePlugins.h"
#include "render/TRenderEngine.h"
#include "sfx/TCamera.h"
#include "sfx/TSFXManager.h"
#include "sfx/TSFX_Flare.h"
#include "sfx/TSFX_ParticleSystem.h"
#include "sfx/TSFX_Script.h"

namespace {

class DemoTrackEffects : public gametest::DemoRace {
 protected:
  // The demo's effect scripts and particle files, as the game finds them under SFX\.
  static std::vector<std::pair<std::string, std::string>> SfxFiles() {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(SV_DEMO_DATA) + "/SFX")) {
      const std::string name = entry.path().filename().string();
      files.emplace_back("SFX\\" + name, gametest::DemoFile("SFX/" + name));
    }
    return files;
  }
};

TEST_F(DemoTrackEffects, TheLensEffectsTheMillsStreakAndTheCheckpointArrowRun) {
  StartDemoRace(SfxFiles());
  for (const char* name : {"camfx_bonus", "camfx_flash", "camfx_blind", "camfx_acid", "camfx_rain", "camfx_water",
                           "camfx_hyper"}) {
    TSFX* lens = gTSFXManager->FindSFX(name);
    ASSERT_NE(lens, nullptr) << name;
    EXPECT_EQ(lens->enabled, 1) << name;
    EXPECT_NE(lens->GetClump(), nullptr) << name << ": its pane";
    EXPECT_EQ(lens->active, 0) << name;
  }

  auto* checkpoint = dynamic_cast<TSFX_Script*>(gTSFXManager->FindSFX("checkpoint"));
  ASSERT_NE(checkpoint, nullptr);
  EXPECT_EQ(checkpoint->active, 1);
  ASSERT_NE(checkpoint->GetClump(), nullptr);
  TEntity* post = gTEntityManager->GetEntity("check_post");
  ASSERT_TRUE(post && post->clump);
  EXPECT_EQ(checkpoint->GetClump()->GetFrame()->Parent(), post->clump->Atomics()[0]->GetFrame())
      << "the arrow stands on its post";

  auto* mill = dynamic_cast<TSFX_Script*>(gTSFXManager->FindSFX("millflare"));
  ASSERT_NE(mill, nullptr);
  EXPECT_EQ(mill->active, 1);
  Go();
  Frames(25);
  auto* streak = dynamic_cast<TSFX_Flare*>(mill->Child(0));
  ASSERT_NE(streak, nullptr);
  EXPECT_EQ(streak->active, 1) << "started with its parent";
  ASSERT_NE(streak->followed, nullptr);
  EXPECT_STREQ(RpAtomicGetName(streak->followed), "mill_tip");
  EXPECT_GT(streak->width, 0.01f) << "the blade's end sweeps round";

  // A game script switches a lens effect on: the camera carries its pane before the lens.
  gametest::RunLua("startSFX(\"camfx_flash\")");
  Frames(1);
  EXPECT_EQ(gTSFXManager->FindSFX("camfx_flash")->active, 1);
  EXPECT_EQ(gTRenderEngine->raceCamera->effectClump, gTSFXManager->FindSFX("camfx_flash")->GetClump());
  Frames(40);  // its 14 frames at 25 a second
  EXPECT_EQ(gTSFXManager->FindSFX("camfx_flash")->active, 0) << "the flash ends by itself";
}

// The player's exhaust leaves the pod's tail toward its back (the pod's nose lies along its -y):
// its particles fly along their frame's at axis.
TEST_F(DemoTrackEffects, TheExhaustBlowsBackFromThePodsTail) {
  StartDemoRace(SfxFiles());
  auto* exhaust = dynamic_cast<TSFX_Script*>(gTSFXManager->FindSFX("exhaust"));
  ASSERT_NE(exhaust, nullptr);
  Go();
  Frames(5);
  auto* puffs = dynamic_cast<TSFX_ParticleSystem*>(exhaust->Child(0));
  ASSERT_TRUE(puffs && puffs->particleAtomic);
  const gfx::Matrix& pod = gTEntityManager->player1->clump->GetFrame()->GetLTM();
  const gfx::Matrix& emitter = puffs->particleAtomic->GetFrame()->GetLTM();
  EXPECT_GT(gfx::Dot(emitter.at, pod.up), 0.99f) << "along the pod's +y, away from its nose";
  EXPECT_GT(gfx::Dot(emitter.pos - pod.pos, pod.up), 2.5f) << "from behind the hull";
}

// An effect script that loads other effects inside its own load (the pod it makes loads its two
// respawn effects, sparks() and damages() theirs) and names a missing mesh after that: the rest
// of the script still describes its own effect, whose load fails on that mesh, loadSFX answers
// with its own name, the atomic name it set before is the one it leaves, and the inner effects
// are loaded on their entities.
TEST_F(DemoTrackEffects, EffectsLoadedInsideAnEffectScriptLeaveTheRestOfItToItsOwnEffect) {
  const struct {
    const char* call;
    const char* on;  // the entity of the inner effects
    std::vector<const char*> inner;
  } cases[] = {
      {"CreatePodIa('Player5', 'vul.dff', 'vul', 5, 'Module01', 'Module02', 'Module03', 'IA_Neutre', 'Moden', 0)",
       "Player5", {"Player5spawn", "Player5spawn2"}},
      {"sparks('Player2', 'sfx_sparks')", "Player2", {"Player2_no name"}},
      {"damages('Player2', 'sfx_dmg')", "Player2", {"Player2_sfx_dmg1Left", "Player2_sfx_dmg3Right"}},
  };
  auto files = SfxFiles();
  for (size_t i = 0; i < std::size(cases); ++i)
    files.emplace_back("SFX\\sfx_outer" + std::to_string(i) + ".lua",
                       std::string("objet('glow')\n") + cases[i].call + "\nmesh('no_such_mesh.dff')\n");
  StartDemoRace(files);
  if (HasFatalFailure()) return;
  Go();
  Frames(2);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.call);
    const std::string name = "outer" + std::to_string(i);
    EXPECT_EQ(gametest::EvalText("loadSFX('Player2', '" + name + "', 'sfx_outer" + std::to_string(i) + "')"), name);
    EXPECT_EQ(gTSFXManager->FindSFX(name.c_str()), nullptr) << "its load failed on the missing mesh";
    EXPECT_STREQ(gSFXObjetName, "glow");
    const TEntity* entity = gTEntityManager->GetEntity(c.on);
    ASSERT_NE(entity, nullptr);
    for (const char* inner : c.inner) {
      const TSFX* effect = gTSFXManager->FindSFX(inner);
      EXPECT_TRUE(effect && effect->enabled && effect->Follows(*entity)) << inner;
    }
  }
}

}  // namespace
