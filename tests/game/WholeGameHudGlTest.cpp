// The in-game display over the demo race, read back from the picture the program shows.
#include <string>

#include "game/WholeGameFixture.h"

namespace {

class WholeGameHud : public WholeGame {
 protected:
  // How many pixels of the kept picture in the box {x, y (from the top), width, height} have
  // the colour.
  static int CountColour(int x, int y, int width, int height, const std::vector<int>& colour) {
    int count = 0;
    for (int py = y; py < y + height; ++py)
      for (int px = x; px < x + width; ++px)
        if (Near(Pixel(px, py), colour)) ++count;
    return count;
  }
};

TEST_F(WholeGameHud, TheDemoRaceShowsRankLapTimeAndSpeedOverItsPicture) {
  CopyDemoRace();
  EXPECT_EQ(Run(120, 121), 0);
  ExpectEverythingEnded();
  ASSERT_TRUE(gShown.raceLoadedAtCapture);
  ASSERT_EQ(gShown.picture.size(), static_cast<size_t>(gShown.width * gShown.height * 4));
  ASSERT_EQ(gShown.width, 640);

  const std::vector<int> rankAndLap{255, 255, 70};
  const std::vector<int> timeAndSpeed{185, 200, 215};
  // Rank top left and lap top right, in 35-pixel figures 32 pixels in from the corners; speed
  // and race time in the row below them.
  struct Box {
    const char* name;
    int x, y, width, height;
    std::vector<int> colour;
  } const boxes[] = {{"rank", 32, 17, 90, 35, rankAndLap},
                     {"lap", 518, 17, 90, 35, rankAndLap},
                     {"speed", 32, 47, 150, 35, timeAndSpeed},
                     {"time", 430, 47, 178, 35, timeAndSpeed}};
  for (const Box& b : boxes) EXPECT_GT(CountColour(b.x, b.y, b.width, b.height, b.colour), 40) << b.name;
  // Nothing of those colours outside the display's texts: the middle of the picture is the race.
  EXPECT_EQ(CountColour(200, 200, 240, 200, rankAndLap), 0);
  // The debug display's frames-per-second text at (40, 20), its bottom 20 pixels from the top.
  EXPECT_GT(CountColour(40, 0, 160, 20, {192, 192, 192}), 20);
}

}  // namespace

namespace {

// The life gauge at the bottom left, 160 by 16 points from (52, 40): the part of it that shows
// the life left in green, the rest dark, read back at a quarter of the pod's life.
TEST_F(WholeGameHud, TheLifeGaugeShowsTheLifeLeftInItsColour) {
  CopyDemoRace();
  gShown.onShown = [] {
    TEntity* player = gTEntityManager ? gTEntityManager->player1 : nullptr;
    if (gShown.shown == 100 && player) player->life = player->maxLife / 4;
  };
  EXPECT_EQ(Run(120, 121), 0);
  ASSERT_TRUE(gShown.raceLoadedAtCapture);
  ASSERT_EQ(gShown.width, 640);
  const std::vector<int> green{40, 220, 60};
  const std::vector<int> dark{30, 30, 40};
  constexpr int kRow = 480 - 48;  // the gauge's middle row, from the top
  EXPECT_TRUE(Near(Pixel(60, kRow), green)) << Pixel(60, kRow)[0] << " " << Pixel(60, kRow)[1];
  EXPECT_TRUE(Near(Pixel(150, kRow), dark)) << Pixel(150, kRow)[0] << " " << Pixel(150, kRow)[1];
  // A quarter of its 160 points is green, give or take the blend at the edge of the fill.
  const int filled = CountColour(52, kRow, 160, 1, green);
  EXPECT_NEAR(filled, 40, 6);
  EXPECT_NEAR(CountColour(52, kRow, 160, 1, dark), 160 - 40, 8);
  // Its red life sign stands left of it.
  EXPECT_GT(CountColour(32, kRow - 6, 16, 12, {230, 40, 40}), 100);
}

}  // namespace
