#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "game/WholeGameFixture.h"

namespace {

// The demo race on the offscreen GL driver with the player's pod's exhaust alone of its effects
// (the track script's other effect lines taken out), its picture kept during the countdown.
TEST_F(WholeGame, ThePodsExhaustBlowsLightBehindIt) {
  CopyDemoRace([](const std::filesystem::path& stage) {
    const std::filesystem::path script = stage / "CIRCUITS" / "Demo" / "Demolua.lua";
    std::ifstream in(script);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    for (const char* call : {"shadow\\(", "podlight\\(", "damages\\("}) text = std::regex_replace(text, std::regex(call), "--");
    std::ofstream(script, std::ios::binary) << text;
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
