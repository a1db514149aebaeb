/*
 * Checks the chance test, the commentator's voice and effects started by name. Chance is compared
 * draw by draw with the game's random sequence. Sounds and effects are reached through global
 * managers, which a test points at a local object and clears before that object is destroyed; what
 * fails there shows as a log line or as a call without effect.
 */
#include <gtest/gtest.h>

#include "gfx/Random.h"
#include "script/ScriptFncChance.h"
#include "script/ScriptFncSFX.h"
#include "script/ScriptFncSound.h"
#include "sfx/TSFX.h"
#include "sfx/TSFXManager.h"
#include "sound/TSoundManager.h"
#include "support/LogCapture.h"

namespace {

using testsupport::LogCapture;

// The chance test draws from the game's one sequence: below 0 never, from 1 on always, else
// when the draw mod 101, in hundredths, is at most p.
TEST(RaceServices, IsProbableFollowsTheSequence) {
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(IsProbable(-0.1f), 0);
    EXPECT_EQ(IsProbable(1.0f), 1);
  }
  for (float p : {0.0f, 0.3f, 0.99f}) {
    // Seeding twice with the same number replays the recorded draws, so IsProbable must take
    // exactly one draw a call or the two fall out of step. With p 0.3, a draw that leaves 20 gives
    // 0.2 and passes; one that leaves 40 fails.
    gfx::RandomSeed(11);
    std::vector<uint32_t> draws;
    for (int i = 0; i < 200; ++i) draws.push_back(gfx::Random());
    gfx::RandomSeed(11);
    for (uint32_t draw : draws) ASSERT_EQ(IsProbable(p), static_cast<float>(draw % 101) * 0.01f <= p ? 1 : 0) << p;
  }
}

// The commentator speaks through the sound manager, never while voices are off.
TEST(RaceServices, CommentatorNeedsVoices) {
  EXPECT_EQ(PlayVantorComment("J_Vie"), 0) << "no sound manager";
  TSoundManager sound;
  gTSoundManager = &sound;
  {
    LogCapture log;
    sound.voicesOff = 1;
    EXPECT_EQ(PlayVantorComment("J_Vie"), 0);
    EXPECT_EQ(JoueVantorRandomComment("cheering_shout_grp", 1, 0), 0);
    // With voices off the calls stop before any lookup, so the missing sound is not even logged.
    EXPECT_TRUE(log.Lines().empty());
  }
  LogCapture log;
  sound.voicesOff = 0;
  EXPECT_EQ(PlayVantorComment("J_Vie"), 0);
  EXPECT_TRUE(log.Contains("SOUND ERROR in Play2DSound(): The sound 'J_Vie' must be loaded !"));
  EXPECT_EQ(JoueVantorRandomComment("cheering_shout_grp", 1, 0), 0);
  EXPECT_TRUE(log.Contains("Cannot find the group 'cheering_shout_grp' !"));
  EXPECT_EQ(StoppeSon("PodEngine", "Pod1"), 0);
  EXPECT_TRUE(log.Contains("SOUND ERROR in TSoundManager::GetSoundInst(): The sound 'PodEngine' must be loaded !"));
  gTSoundManager = nullptr;
}

TEST(RaceServices, EffectsStartAndStopByName) {
  startSFX("Pod1spawn");  // no effect manager: nothing
  TSFXManager manager;
  gTSFXManager = &manager;
  auto* effect = new TSFX("Pod1spawn");
  ASSERT_EQ(manager.Add(effect), 1);
  // Hidden first, to show that starting an effect also makes it visible.
  effect->visible = 0;
  startSFX("Pod1spawn");
  EXPECT_EQ(effect->active, 1);
  EXPECT_EQ(effect->visible, 1);
  // An unknown name and a null name must both pass without harm.
  startSFX("Pod2spawn");
  startSFX(nullptr);
  stopSFX("Pod1spawn");
  EXPECT_EQ(effect->active, 0);
  gTSFXManager = nullptr;
}

}  // namespace
