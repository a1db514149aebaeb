// The demo race with pods destroyed in it: a destroyed pod explodes, comes back on the track after
// a short pause and races on, so that the race reaches its end; and what the demo's gate costs a
// pod that drives through it while it is open.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "frontend/TInterfaceGame.h"
#include "game/DemoRaceFixture.h"
#include "game/ScriptEval.h"
#include "game/WindowedGame.h"
#include "input/TInputPC.h"
#include "race/TEntityPod.h"
#include "race/TEventAlternateCollision.h"
#include "sfx/TSFX.h"
#include "sfx/TSFXManager.h"
#include "sound/TSoundManager.h"

namespace {

// In a window of its own, which the sound device needs.
class DestroyedPod : public gametest::Windowed<gametest::DemoRace> {
 protected:
  // The race with the demo's global scripts, which hold the rules for destroyed pods, the
  // explosion and respawn effects, and the word the screen shows.
  void StartRace(const std::string& gameIni = "") {
    StartDemoRace({{"SCRIPTS\\Global.lua", gametest::DemoFile("SCRIPTS/Global.lua")},
                   {"CIRCUITS\\GlobalTracks.lua", gametest::DemoFile("CIRCUITS/GlobalTracks.lua")},
                   {"SFX\\sfx_explode.lua", gametest::DemoFile("SFX/sfx_explode.lua")},
                   {"SFX\\sfx_spawn.lua", gametest::DemoFile("SFX/sfx_spawn.lua")},
                   {"SFX\\sfx_spawn2.lua", gametest::DemoFile("SFX/sfx_spawn2.lua")},
                   {"TEXTES\\Textes.txt", "400\tONE\n401\tTWO\n402\tTHREE\n403\tGO\n405\tDESTROYED\n"}},
                  gameIni);
  }
  static TEntityPod* Pod(const char* name) { return static_cast<TEntityPod*>(gTEntityManager->GetPod(name)); }
  static bool Racing() { return gTEntityManager && gGameState >= 2 && gGameState <= 14; }
  // Frames of 50 ms (the race's logic holds at that step) until done holds, at most that many.
  template <class Done>
  bool FramesUntil(Done done, int most) {
    for (int i = 0; i < most; ++i) {
      if (done()) return true;
      Frames(1, 50);
    }
    return done();
  }
  static bool ShowsText(int32_t index) {
    for (auto* n = gTInterfaceGame->fadeTexts.head; n; n = n->next)
      if (n->value.index == index && n->value.state != kFadeDone) return true;
    return false;
  }

  // The pod's life runs out through the game's damage path; it explodes where it is.
  void Destroy(TEntityPod* pod) {
    gametest::RunLua(std::string("NotifyToEntity('") + pod->name + "', 5, -1000)");
    ASSERT_EQ(pod->dead, 1);
    TSFX* blast = gTSFXManager->FindSFX((pod->name + "explode").c_str());
    ASSERT_NE(blast, nullptr) << pod->name;
    EXPECT_EQ(blast->active, 1) << "the blast shows";
    ASSERT_NE(gTSoundManager, nullptr);
    EXPECT_NE(gTSoundManager->GetSoundInst("Explosion", pod->name.c_str()), nullptr) << "and is heard";
  }

  // The destroyed pod is back within a few seconds: full of life, upright on the path a little
  // behind where it fell, its race clock running again.
  void ExpectBack(TEntityPod* pod, const gfx::V3d& fell) {
    ASSERT_TRUE(FramesUntil([&] { return pod->dead == 0 && pod->crashStage == kCrashRespawned; }, 80))
        << pod->name << " came back on the track";
    EXPECT_FLOAT_EQ(pod->life, pod->maxLife);
    const gfx::V3d at = Position(pod);
    // Where it raced at most two seconds before it fell, some 90 units at the pods' top speed.
    EXPECT_LT(std::hypot(at.x - fell.x, at.z - fell.z), 100) << "put back on the path near where it fell";
    gfx::Matrix m;
    pod->phyObject->GetMatrix(&m);
    EXPECT_GT(m.at.y, 0.9f) << "upright: the pod's top is its z axis";
    const int32_t raced = pod->raceClock.Elapsed();
    Frames(10, 50);
    EXPECT_GT(pod->raceClock.Elapsed(), raced) << "its race time runs";
  }
};

// The computer drives the player's pod, as the game lets it: the race ends only when that pod has
// run its laps, so that a destroyed pod left where it fell stalls the race for ever.
TEST_F(DestroyedPod, DestroyedPodsComeBackRaceOnAndTheRaceReachesItsEnd) {
  StartRace("PlayerIA 1\n");
  Go();
  TEntityPod* player = Pod("Player1");
  TEntityPod* opponent = Pod("Player2");
  Frames(100, 50);  // up the start straight
  gfx::V3d fell = Position(player);
  Destroy(player);
  EXPECT_TRUE(ShowsText(405)) << "the player is told";
  ExpectBack(player, fell);

  fell = Position(opponent);
  Destroy(opponent);
  EXPECT_FALSE(Pod("Player1")->dead);
  ExpectBack(opponent, fell);
  const int16_t laps = opponent->laps;
  // The opponent completes a lap after its return, and the race runs to its end.
  EXPECT_TRUE(FramesUntil([&] { return !Racing() || opponent->laps > laps; }, 4000)) << "the opponent races on";
  EXPECT_TRUE(FramesUntil([] { return !Racing(); }, 6000)) << "the race ends";
}

// The gate lets pods through every other two seconds: one that drove through while it was open
// is not hurt when it closes behind it.
TEST_F(DestroyedPod, APodThatDroveThroughTheOpenGateIsNotHurtWhenItCloses) {
  StartRace();
  Go();
  Frames(20);
  auto* gate = static_cast<TEventAlternateCollision*>(FindEvent("Gate"));
  ASSERT_NE(gate, nullptr);
  for (const char* other : {"Player2", "Player3", "Player4"}) Pod(other)->phyObject->EnableSimulation(0);
  // Just as the gate opens, the player's pod waits before it on the back straight, nose toward it.
  ASSERT_TRUE(FramesUntil([&] { return gate->selector == 1; }, 100));
  ASSERT_TRUE(FramesUntil([&] { return gate->selector == 0; }, 100));
  TEntityPod* player = Pod("Player1");
  const gfx::V3d at = Position(gTEntityManager->GetEntity("gate"));
  gfx::Matrix m;
  player->phyObject->GetMatrix(&m);
  const gfx::Matrix turn = gfx::RotationMatrix({0, 1, 0}, 180);
  m.right = gfx::TransformVector(m.right, turn);
  m.up = gfx::TransformVector(m.up, turn);
  m.at = gfx::TransformVector(m.at, turn);
  m.pos = {at.x, m.pos.y, at.z + 8};
  player->phyObject->SetMatrix(m);
  // Accelerate held through the open gate and on, until it has closed again.
  gTInput->controls[6].primary.reset();
  gTInput->controls[6].secondary.reset();
  gTInput->controls[6].value = 255;
  ASSERT_TRUE(FramesUntil([&] { return gate->selector == 1; }, 60));
  // Through the gate and on down the straight, short of the far turn's wall, as the gate closed.
  EXPECT_LT(Position(player).z, at.z - 5);
  EXPECT_FLOAT_EQ(player->life, player->maxLife);
}

}  // namespace
