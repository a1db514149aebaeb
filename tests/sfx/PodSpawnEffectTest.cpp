#include <gtest/gtest.h>

#include "EffectScriptFixture.h"
#include "race/TEntityPod.h"
#include "script/ScriptFncSFX.h"
#include "support/FakeClock.h"
#include "support/VectorExpect.h"

namespace {

// A race pod with the demo's two respawn effects, loaded as the race start loads them: the
// first shows while it is crashed, the second once it has respawned, and the pod races again
// when that one has ended.
TEST_F(EffectScriptTest, ARespawnedPodRacesAgainWhenItsSpawnEffectEnds) {
  testsupport::FakeClock clock{100000};
  auto* pod = new TEntityPod(kEntityPod, "Pod1", nullptr, "", 0);
  pod->manager = gTEntityManager;
  pod->clump = ClumpAt({5, 1, 0});
  gTEntityManager->entities.InsertUnique(NameHash64("Pod1"), pod);
  gTEntityManager->pods.InsertUnique(NameHash64("Pod1"), pod);
  gTEntityManager->current = pod;
  ASSERT_NE(loadSFX("CURRENT", "Pod1spawn", "sfx_spawn"), nullptr);
  ASSERT_NE(loadSFX("CURRENT", "Pod1spawn2", "sfx_spawn2"), nullptr);
  gTEntityManager->current = nullptr;
  TSFX* crashed = manager.FindSFX("Pod1spawn");
  TSFX* respawned = manager.FindSFX("Pod1spawn2");
  testsupport::ExpectNear(respawned->GetPosition(), {5, 1, 0});

  clock.Advance(2000);
  pod->NotifyCrash(nullptr);
  ASSERT_EQ(pod->crashStage, kCrashCrashed);
  EXPECT_EQ(crashed->active, 1);
  for (int i = 0; i < 30; ++i) manager.Update();
  EXPECT_EQ(crashed->active, 1) << "it shows until the respawn";

  clock.Advance(1100);
  pod->Update();
  ASSERT_EQ(pod->crashStage, kCrashRespawned);
  EXPECT_EQ(crashed->active, 0);
  EXPECT_EQ(respawned->active, 1);
  int frames = 0;
  while (pod->crashStage == kCrashRespawned && frames < 100) {
    manager.Update();
    pod->Update();
    ++frames;
  }
  EXPECT_EQ(pod->crashStage, kCrashRacing);
  EXPECT_EQ(respawned->active, 0);
  EXPECT_EQ(frames, 25) << "the effect's 25 frames at 25 frames a second";
}

}  // namespace
