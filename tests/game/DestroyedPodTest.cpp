// The demo race with pods destroyed in it: a destroyed pod explodes, the player reads that it was
// destroyed, and it comes back on the road after a short pause and races on, so that the race
// reaches its end; and what the demo's gate costs a pod that drives through it while it is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ai/TPathNode.h"
#include "frontend/TInterfaceGame.h"
#include "game/DemoRaceFixture.h"
#include "game/ForwardingDevice.h"
#include "game/ScriptEval.h"
#include "game/WindowedGame.h"
#include "gfx/Font2d.h"
#include "gfx/null/NullDevice.h"
#include "input/TInputPC.h"
#include "physics/TPhyPod.h"
#include "race/TEntityPod.h"
#include "race/TEventAlternateCollision.h"
#include "sfx/TSFX.h"
#include "sfx/TSFXManager.h"
#include "sound/TSoundManager.h"

namespace {

// What the screen shows of one word: each time the display draws it, the colour of each copy in
// the order drawn (a dark copy first, under the word itself). The drawn-text watch tells where
// each copy's first letter stands; the display's draw that follows holds the letters of its texts,
// the copy's first among them there.
struct WordWatch {
  std::string word;
  std::vector<gfx::V2d> at;  // the copies shown and not yet drawn
  std::vector<gfx::Rgba> copies;
};
WordWatch gWord;

class WordDevice : public gametest::ForwardingDevice {
 public:
  WordDevice() : ForwardingDevice(gfx::null::CreateNullDevice()) {}
  void Draw(const gfx::DrawBatch& batch) override {
    for (const gfx::V2d& at : gWord.at)
      for (int i = 0; i + 3 < batch.vertexCount; i += 4)
        if (batch.vertices[i].x == at.x && batch.vertices[i].y == at.y) {
          gWord.copies.push_back(batch.vertices[i].color);
          break;
        }
    if (batch.vertexCount > 0) gWord.at.clear();
    ForwardingDevice::Draw(batch);
  }
};

// In a window of its own, which the sound device needs.
class DestroyedPod : public gametest::Windowed<gametest::DemoRace> {
 protected:
  // The race with the demo's global scripts, which hold the rules for destroyed pods, the
  // explosion and respawn effects, and the word the screen shows in the display's font.
  void StartRace(const std::string& gameIni = "") {
    StartDemoRace({{"SCRIPTS\\Global.lua", gametest::DemoFile("SCRIPTS/Global.lua")},
                   {"CIRCUITS\\GlobalTracks.lua", gametest::DemoFile("CIRCUITS/GlobalTracks.lua")},
                   {"SFX\\sfx_explode.lua", gametest::DemoFile("SFX/sfx_explode.lua")},
                   {"SFX\\sfx_spawn.lua", gametest::DemoFile("SFX/sfx_spawn.lua")},
                   {"SFX\\sfx_spawn2.lua", gametest::DemoFile("SFX/sfx_spawn2.lua")},
                   {"TEXTES\\FONTS\\AB16.met", gametest::DemoFile("TEXTES/FONTS/AB16.met")},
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

  // Where a point lies against the track's path, seen from above: its distance from the nearest
  // stretch between two path nodes, that stretch's direction and its first node's place in the path.
  struct PathPlace {
    float distance = 1e9f;
    gfx::V3d direction;
    int32_t stretch = -1;
  };
  static PathPlace PlaceOnPath(const gfx::V3d& point) {
    PathPlace place;
    int32_t i = 0;
    for (auto* n = gPathNodes.head; n; n = n->next, ++i) {
      if (!n->value->successors.head) continue;
      const gfx::V3d from = n->value->Position(), to = n->value->successors.head->value->Position();
      const gfx::V3d along{to.x - from.x, 0, to.z - from.z}, off{point.x - from.x, 0, point.z - from.z};
      const float t = std::clamp(gfx::Dot(off, along) / gfx::Dot(along, along), 0.0f, 1.0f);
      const float distance = gfx::Length(off - along * t);
      if (distance < place.distance) place = {distance, gfx::Normalize(along), i};
    }
    return place;
  }
  static gfx::Matrix Pose(const TEntityPod* pod) {
    gfx::Matrix m;
    pod->phyObject->GetMatrix(&m);
    return m;
  }
};

// The demo road's half width, from its centre line, where the path runs, to either edge.
constexpr float kRoadHalfWidth = 8;

// Moves the pod from where it races by across the x axis (away from the start straight's road,
// over its outer wall, for a positive value) and up.
void Move(TEntityPod* pod, float across, float up) {
  gfx::Matrix m;
  pod->phyObject->GetMatrix(&m);
  m.pos.x += across;
  m.pos.y += up;
  pod->phyObject->SetMatrix(m);
}

// Where and how a racing pod is destroyed: who drives it, and the set-up with the frames of 50 ms
// it runs for.
struct Fall {
  const char* name;
  bool computerDrives;
  int (*set)(TEntityPod* pod);
};

const Fall kFalls[] = {
    {"OnTheRoadAtSpeed", true, [](TEntityPod*) { return 0; }},
    // The player keeps the throttle down: the wreck, whose controls no longer count, drives on
    // into the bend's wall and bounces off it.
    {"WithThePlayersThrottleDown", false, [](TEntityPod*) { return 0; }},
    // A blast throws it sideways over the outer wall: it is destroyed on the grass, sliding away.
    {"ThrownOntoTheGrass", true,
     [](TEntityPod* pod) {
       Move(pod, 22, 0);
       pod->GetPhyPod()->Repulse({1, 0, 0}, 40, 2);
       return 5;
     }},
    // Thrown high over the wall, it is destroyed in the air as it flies away from the road.
    {"ThrownIntoTheAirOffTheRoad", true,
     [](TEntityPod* pod) {
       Move(pod, 12, 6);
       pod->GetPhyPod()->Repulse({1, 0, 0}, 30, 2);
       return 2;
     }},
};

class DestroyedPodFalls : public DestroyedPod, public ::testing::WithParamInterface<Fall> {};

// The player's pod is destroyed up the start straight, on the road or thrown off it, driven by
// the computer (so that it races on by itself) or by the player with the throttle held down. It
// comes back on the path a little behind where it fell, stays on the road, upright, as it
// settles, faces the track's way and races on.
TEST_P(DestroyedPodFalls, ADestroyedPodComesBackOnTheRoadUprightFacingTheTracksWayAndRacesOn) {
  StartRace(GetParam().computerDrives ? "PlayerIA 1\n" : "");
  Go();
  TEntityPod* pod = Pod("Player1");
  for (const char* other : {"Player2", "Player3", "Player4"}) Pod(other)->phyObject->EnableSimulation(0);
  if (!GetParam().computerDrives) {
    gTInput->controls[6].primary.reset();
    gTInput->controls[6].secondary.reset();
    gTInput->controls[6].value = 255;  // accelerate, held from now on
  }
  Frames(60, 50);  // up the start straight, at speed
  const int32_t roadBeforeFall = PlaceOnPath(Position(pod)).stretch;
  Frames(GetParam().set(pod), 50);
  Destroy(pod);
  ASSERT_TRUE(FramesUntil([&] { return pod->dead == 0 && pod->crashStage == kCrashRespawned; }, 80));
  const int32_t stretches = gPathNodes.count;
  const PathPlace back = PlaceOnPath(Position(pod));
  EXPECT_LE((roadBeforeFall - back.stretch + stretches) % stretches, 3) << "back a little behind where it fell";
  // From its return until it races again.
  float farthest = 0, leastUp = 1;
  for (int i = 0; i < 60 && pod->crashStage != kCrashRacing; ++i) {
    farthest = std::max(farthest, PlaceOnPath(Position(pod)).distance);
    leastUp = std::min(leastUp, Pose(pod).at.y);
    Frames(1, 50);
  }
  EXPECT_EQ(pod->crashStage, kCrashRacing);
  EXPECT_LT(farthest, kRoadHalfWidth) << "on the road as it settles";
  // The pod's top is its z axis, its nose its -y axis.
  EXPECT_GT(leastUp, std::cos(30 * std::numbers::pi_v<float> / 180)) << "upright as it settles, never tipped over";
  const gfx::Matrix m = Pose(pod);
  const PathPlace place = PlaceOnPath(m.pos);
  const gfx::V3d nose = -m.up;
  EXPECT_GT(gfx::Dot(gfx::Normalize({nose.x, 0, nose.z}), place.direction), 0.9f) << "facing the track's way";
  // Three seconds of racing on.
  float racingFarthest = 0;
  for (int i = 0; i < 60; ++i) {
    Frames(1, 50);
    racingFarthest = std::max(racingFarthest, PlaceOnPath(Position(pod)).distance);
  }
  EXPECT_LT(racingFarthest, kRoadHalfWidth) << "on the road as it races on";
  const PathPlace later = PlaceOnPath(Position(pod));
  EXPECT_GE((later.stretch - place.stretch + stretches) % stretches, 3) << "racing on down the track";
}

INSTANTIATE_TEST_SUITE_P(Falls, DestroyedPodFalls, ::testing::ValuesIn(kFalls),
                         [](const auto& info) { return std::string(info.param.name); });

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

// The player is told that the pod was destroyed: the word shows at once, bright over a dark copy
// of itself, so that it reads on the sky, the road and the grass alike, stays for about two
// seconds, and then fades and is gone.
TEST_F(DestroyedPod, ThePlayerReadsDestroyedBrightForAboutTwoSecondsAndThenItIsGone) {
  gWord = {"DESTROYED", {}, {}};
  gfx::Font2dSetDrawnTextWatch([](std::string_view text, gfx::V2d at, float) {
    if (text == gWord.word) gWord.at.push_back(at);
  });
  deviceFactory = [] { return std::unique_ptr<gfx::Device>(std::make_unique<WordDevice>()); };
  StartRace("DrawInterfaceGame 1\n");
  Go();
  Frames(20, 50);
  Destroy(Pod("Player1"));
  // Each frame of 50 ms from the death on: the word's copies that the frame drew.
  std::vector<std::vector<gfx::Rgba>> frames;
  for (int i = 0; i < 100; ++i) {
    gWord.copies.clear();
    Frames(1, 50);
    frames.push_back(gWord.copies);
  }
  gfx::Font2dSetDrawnTextWatch({});
  const auto full = [](const std::vector<gfx::Rgba>& copies) {
    return copies.size() == 2 && copies[1].alpha == 255;
  };
  EXPECT_TRUE(full(frames.front())) << "shown at once";
  int fullFrames = 0, fadingFrames = 0, lastDrawn = -1;
  for (int i = 0; i < static_cast<int>(frames.size()); ++i) {
    if (full(frames[i])) ++fullFrames;
    if (frames[i].size() == 2 && frames[i][1].alpha < 255 && fullFrames > 0) ++fadingFrames;
    if (!frames[i].empty()) lastDrawn = i;
  }
  EXPECT_GE(fullFrames * 50, 1500) << "for about two seconds";
  EXPECT_LE(fullFrames * 50, 2500);
  EXPECT_GE(fadingFrames, 5) << "then fading";
  EXPECT_LT(lastDrawn * 50, 4000) << "and gone within four seconds";
  ASSERT_EQ(frames[20].size(), 2u) << "the word over a copy of itself";
  const gfx::Rgba shadow = frames[20][0], word = frames[20][1];
  EXPECT_LT(std::max({shadow.red, shadow.green, shadow.blue}), 60) << "over a dark copy";
  EXPECT_GT(0.2126f * word.red + 0.7152f * word.green + 0.0722f * word.blue, 150) << "the word itself bright";
  EXPECT_FALSE(ShowsText(405));
}

}  // namespace
