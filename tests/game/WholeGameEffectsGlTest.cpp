#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "game/ScriptEval.h"
#include "game/WholeGameFixture.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "render/TRenderEngine.h"
#include "sfx/TCamera.h"
#include "sfx/TSFX.h"
#include "sfx/TSFXManager.h"

namespace {

// Replaces in a staged file what each pattern matches.
void EditStaged(const std::filesystem::path& file, std::initializer_list<std::pair<const char*, const char*>> edits) {
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  for (const auto& [pattern, replacement] : edits) text = std::regex_replace(text, std::regex(pattern), replacement);
  std::ofstream(file, std::ios::binary) << text;
}

// The demo race with some of the track script's effect calls made to do nothing.
void WithoutEffects(const std::filesystem::path& stage, std::initializer_list<const char*> calls) {
  for (const char* call : calls)
    EditStaged(stage / "CIRCUITS" / "Demo" / "Demolua.lua", {{call, "local _ = nil and $&"}});
}

// The race goes at once, and its pictures hold the 3D world alone: no countdown, no display.
void RaceAtOnce(const std::filesystem::path& stage) {
  EditStaged(stage / "Game.ini", {{"CompteARebourd 1", "CompteARebourd 0"},
                                  {"DrawInterfaceGame 1", "DrawInterfaceGame 0"},
                                  {"DisplayInfo 1", "DisplayInfo 0"}});
}

gfx::V3d FramePosition(gfx::Frame* frame) { return frame->GetLTM().pos; }

// A line of Lua with numbers in it, run in the game's interpreter.
template <typename... Numbers>
void RunLuaF(const char* format, Numbers... numbers) {
  char text[512];
  std::snprintf(text, sizeof text, format, static_cast<double>(numbers)...);
  gametest::RunLua(text);
}

// The race run in phases, stepped once a picture: each phase lasts at least its time and its
// pictures, and then its end runs in the game. The window closes after the last phase.
struct PhasedRun {
  struct Phase {
    int ms;
    int pictures;
    std::function<void()> end;
  };
  std::vector<Phase> phases;
  std::function<void(size_t phase, int picture)> onPicture;  // every picture of the race's phases
  size_t at = 0;

  bool Done() const { return at == phases.size(); }

  void Step() {
    if (Done() || !gTrack || !gTrack->IsLoaded() || !gTEntityManager || !gTEntityManager->player1) return;
    // The first phase's time runs from the race's first picture, not from the program's start:
    // a quick start-up would otherwise end it before its effects had begun.
    if (!started) {
      started = true;
      since = std::chrono::steady_clock::now();
    }
    ++pictures;
    if (onPicture) onPicture(at, pictures);
    const Phase& phase = phases[at];
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since);
    if (pictures < phase.pictures || ms.count() < phase.ms) return;
    phase.end();
    ++at;
    pictures = 0;
    since = std::chrono::steady_clock::now();
    if (Done()) gShown.closeAt = gShown.shown + 1;
  }

 private:
  int pictures = 0;
  bool started = false;
  std::chrono::steady_clock::time_point since;
};

// The player's pod on the grid with its shadow, then without it (the shadow deleted after the
// first picture): around the pod the road is darker in the first picture.
TEST_F(WholeGame, ThePodsShadowDarkensTheRoadAroundIt) {
  CopyDemoRace([](const std::filesystem::path& stage) {
    WithoutEffects(stage, {"startSFX\\(", "podlight\\(", "damages\\(", "sparks\\("});
  });
  gShown.captureAlsoAt = 130;
  gShown.onShown = [] {
    if (gShown.shown != gShown.captureAt || !gTSFXManager) return;
    for (uint32_t i = 0; i < gTSFXManager->shadowCount; ++i) {
      delete gTSFXManager->shadows[i];
      gTSFXManager->shadows[i] = nullptr;
    }
    gTSFXManager->shadowCount = 0;
  };
  EXPECT_EQ(Run(100, 135), 0);
  ASSERT_TRUE(gShown.raceLoadedAtCapture);
  ASSERT_EQ(gShown.pictureAlso.size(), gShown.picture.size());
  // The lower half of the picture, right of the debug texts: the road on both sides of the pod
  // and behind it.
  int darker = 0;
  for (int y = gShown.height / 2; y < gShown.height * 4 / 5; ++y) {
    for (int x = gShown.width * 3 / 5; x < gShown.width; ++x) {
      const size_t at = (static_cast<size_t>(y) * gShown.width + x) * 4;
      int with = 0, without = 0;
      for (int c = 0; c < 3; ++c) {
        with += gShown.picture[at + c];
        without += gShown.pictureAlso[at + c];
      }
      if (with + 90 < without) ++darker;
    }
  }
  EXPECT_GT(darker, 1000);
}

// Below the pod's tail, in the middle of the chase view's picture, the exhaust's additive puffs
// glow: pixels far brighter than the red hull and the grey road that lie there without them.
int ExhaustGlow() {
  int glowing = 0;
  for (int y = gShown.height * 3 / 4; y < gShown.height * 9 / 10; ++y) {
    for (int x = gShown.width * 7 / 16; x < gShown.width * 9 / 16; ++x) {
      const uint8_t* p = &gShown.picture[(static_cast<size_t>(y) * gShown.width + x) * 4];
      if (p[0] > 240 && p[1] > 150) ++glowing;
    }
  }
  return glowing;
}

// The demo race on the offscreen GL driver with the player's pod's exhaust alone of its effects
// (the track script's other effect lines taken out), its picture kept during the countdown.
TEST_F(WholeGame, ThePodsExhaustBlowsLightBehindIt) {
  CopyDemoRace([](const std::filesystem::path& stage) {
    WithoutEffects(stage, {"shadow\\(", "podlight\\(", "damages\\(", "sparks\\("});
  });
  EXPECT_EQ(Run(120, 130), 0);
  ASSERT_TRUE(gShown.raceLoadedAtCapture);
  EXPECT_GT(ExhaustGlow(), 20);
}

// The flight time of the exhaust's particles, from its description file: duration, in steps of
// 20 ms.
int ExhaustFlightMs() {
  std::ifstream in(std::filesystem::path(SV_DEMO_STAGE) / "SFX" / "exhaust.ini");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::smatch duration;
  return std::regex_search(text, duration, std::regex("\nduration ([0-9]+)")) ? std::stoi(duration[1]) * 20 : -1;
}

// The exhaust's particles live out their flight and no more: the pod's exhaust glows while it
// blows, no light of it is left a flight after it is stopped, and started again it glows again.
// The pod waits on the grid, the race going at once without display.
TEST_F(WholeGame, ThePodsExhaustGlowsWhileItBlowsAndIsGoneAFlightAfterItStops) {
  CopyDemoRace([](const std::filesystem::path& stage) {
    WithoutEffects(stage, {"shadow\\(", "podlight\\(", "damages\\(", "sparks\\("});
    RaceAtOnce(stage);
  });
  const int flightMs = ExhaustFlightMs();
  ASSERT_GT(flightMs, 0) << "the exhaust's description file gives its flight time";
  // Glowing pixels at the end of each phase: it blows from the race's start; a tenth of a second
  // after a flight it is stopped through the effect script functions, and as long after that it
  // is started again. A phase's first pictures were drawn before its change.
  int blowing = -1, afterFlight = -1, again = -1;
  PhasedRun run;
  run.phases = {{flightMs + 100, 3, [&] {
                   blowing = ExhaustGlow();
                   gametest::RunLua("stopSFX('exhaust')");
                 }},
                {flightMs + 100, 3, [&] {
                   afterFlight = ExhaustGlow();
                   gametest::RunLua("startSFX('exhaust')");
                 }},
                {flightMs + 100, 3, [&] { again = ExhaustGlow(); }}};
  gShown.captureEach = true;
  gShown.onShown = [&run] { run.Step(); };
  EXPECT_EQ(Run(0, 3000), 0);
  ASSERT_TRUE(run.Done());
  EXPECT_GT(blowing, 20);
  EXPECT_EQ(afterFlight, 0) << "of " << blowing << " while it blew";
  EXPECT_GT(again, 20);
}

// The light of the mill's streak in a run of pictures, either side of the picture's middle. Its
// warm white added over anything on the back straight saturates to white, which nothing else
// there reaches (the blade's tip, prelit 255, 240, 200, stays below).
struct SideLight {
  int frames = 0;
  int litFrames = 0;
  long left = 0, right = 0;

  void Read() {
    constexpr int kMiddle = 8;  // columns about the middle counted on neither side
    long l = 0, r = 0;
    for (int y = 0; y < gShown.height; ++y) {
      for (int x = 0; x < gShown.width; ++x) {
        const uint8_t* p = &gShown.picture[(static_cast<size_t>(y) * gShown.width + x) * 4];
        if (p[0] < 250 || p[1] < 250 || p[2] < 225) continue;
        if (x < gShown.width / 2 - kMiddle) ++l;
        else if (x > gShown.width / 2 + kMiddle) ++r;
      }
    }
    ++frames;
    if (l + r > 0) ++litFrames;
    left += l;
    right += r;
  }
};

gfx::V3d MillHub() { return FramePosition(gTEntityManager->GetEntity("mill")->clump->GetFrame()); }

// Puts the rock (kept out of the simulation, without collisions, by the track script) 2.2 from the
// camera toward the mill's hub, where its 1.6 wide box covers the blade's whole sweep; for half,
// moved by half its width along the world's x, so that one face lies on the line to the hub. The
// pod carries it there: the rock takes the pod's place, and the pod goes back. Returns whether the
// rock's side is the left of the picture.
bool PutRock(bool half) {
  const gfx::Matrix& camera = gTRenderEngine->raceCamera->GetFrame()->GetLTM();
  gfx::V3d rock = camera.pos + gfx::Normalize(MillHub() - camera.pos) * 2.2f;
  if (half) rock.x += 0.8f;
  const gfx::V3d d = rock - FramePosition(gTEntityManager->player1->clump->GetFrame());
  RunLuaF("MoveEntity('Player1', 'Player1', '', %f, %f, %f)", d.x, d.y, d.z);
  gametest::RunLua("TeleportEntityToTrigger('rock', 'Player1')");
  RunLuaF("MoveEntity('Player1', 'Player1', '', %f, %f, %f)", -d.x, -d.y, -d.z);
  // The camera's right axis points to the left of its picture.
  return camera.right.x > 0;
}

// The mill's streak from the scripted view, read back: it shines on both sides of the hub, leaves
// no light once stopped, and a rock put between the camera and the mill takes its light away, from
// the half of the picture the rock covers, then from the whole.
TEST_F(WholeGame, TheMillsStreakShinesUntilARockStandsBetweenItAndTheCamera) {
  CopyDemoRace([](const std::filesystem::path& stage) {
    WithoutEffects(stage, {"shadow\\(", "podlight\\(", "damages\\(", "sparks\\(", "startSFX\\(\"exhaust",
                           "startSFX\\(\"checkpoint"});
    RaceAtOnce(stage);
    // The chase high over the pod, from where the streak, flat in the blade's plane, is seen; the
    // blade fast enough that the streak, a third of a step wide, shows at any frame rate.
    EditStaged(stage / "CIRCUITS" / "Demo" / "Demolua.lua",
               {{"setCameraPositionInMode\\(0, 5, 2, 1\\)", "setCameraPositionInMode(0, 5, 8, 1)"},
                {"\"mill\", 1.5\\)", "\"mill\", 20)"}});
  });
  // The pod goes on the back straight 8 short of the hub, clear of the blade's sweep (radius 4);
  // once the chase has followed, the camera turns to the hub, and each phase then lasts more than
  // a turn of the blade. A phase's first pictures were drawn before its change.
  enum { kPlace, kSettle, kShining, kStopped, kHalfHidden, kHidden, kPhases };
  SideLight light[kPhases];
  bool rockOnTheLeft = false;
  PhasedRun run;
  run.phases = {{0, 1, [] {
                   const gfx::V3d hub = MillHub(), at = FramePosition(gTEntityManager->player1->clump->GetFrame());
                   RunLuaF("MoveEntity('Player1', 'Player1', '', %f, 0, %f)", hub.x - at.x, hub.z - 8 - at.z);
                 }},
                {600, 20, [] { gametest::RunLua("setCamera('Player1', 'mill')"); }},
                {600, 20, [] { gametest::RunLua("stopSFX('millflare')"); }},
                {600, 20, [&] {
                   gametest::RunLua("startSFX('millflare')");
                   rockOnTheLeft = PutRock(true);
                 }},
                {600, 20, [] { PutRock(false); }},
                {600, 20, [] {}}};
  run.onPicture = [&light](size_t phase, int picture) {
    if (phase >= kShining && picture > 3) light[phase].Read();
  };
  gShown.captureEach = true;
  gShown.onShown = [&run] { run.Step(); };
  EXPECT_EQ(Run(0, 3000), 0);
  ASSERT_TRUE(run.Done());
  const SideLight& shining = light[kShining];
  const SideLight& stopped = light[kStopped];
  const SideLight& half = light[kHalfHidden];
  const SideLight& hidden = light[kHidden];
  const std::string shone = std::to_string(shining.left + shining.right) + " white pixels in " +
                            std::to_string(shining.frames) + " pictures while it shone";
  EXPECT_GT(shining.left, 0);
  EXPECT_GT(shining.right, 0);
  EXPECT_GT(shining.litFrames * 2, shining.frames) << shining.litFrames << " of " << shining.frames;
  EXPECT_EQ(stopped.left + stopped.right, 0) << "the white was the streak's own";
  EXPECT_EQ(rockOnTheLeft ? half.left : half.right, 0) << "behind the rock; " << shone;
  EXPECT_GT(rockOnTheLeft ? half.right : half.left, 0) << "beside it";
  EXPECT_EQ(hidden.left + hidden.right, 0) << shone;
}

}  // namespace
