#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "game/WholeGameFixture.h"
#include "sfx/TSFX.h"
#include "sfx/TSFXManager.h"

namespace {

// The demo race with some of the track script's effect calls made to do nothing.
void WithoutEffects(const std::filesystem::path& stage, std::initializer_list<const char*> calls) {
  const std::filesystem::path script = stage / "CIRCUITS" / "Demo" / "Demolua.lua";
  std::ifstream in(script);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  for (const char* call : calls) text = std::regex_replace(text, std::regex(call), "local _ = nil and $&");
  std::ofstream(script, std::ios::binary) << text;
}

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

// The demo race on the offscreen GL driver with the player's pod's exhaust alone of its effects
// (the track script's other effect lines taken out), its picture kept during the countdown.
TEST_F(WholeGame, ThePodsExhaustBlowsLightBehindIt) {
  CopyDemoRace([](const std::filesystem::path& stage) {
    WithoutEffects(stage, {"shadow\\(", "podlight\\(", "damages\\(", "sparks\\("});
  });
  EXPECT_EQ(Run(120, 130), 0);
  ASSERT_TRUE(gShown.raceLoadedAtCapture);
  // Below the pod's tail, in the middle of the picture, the additive puffs glow: pixels far
  // brighter than the red hull and the grey road that lie there without them.
  int glowing = 0;
  for (int y = gShown.height * 3 / 4; y < gShown.height * 9 / 10; ++y) {
    for (int x = gShown.width * 7 / 16; x < gShown.width * 9 / 16; ++x) {
      const std::vector<int> rgb = Pixel(x, y);
      if (rgb[0] > 240 && rgb[1] > 150) ++glowing;
    }
  }
  EXPECT_GT(glowing, 20);
}

}  // namespace
