// The whole program on a real X server: a window whose size changes from outside while it runs.
#include <algorithm>

#include "game/WholeGameFixture.h"
#include "game/XvfbDisplay.h"
#include "os/Window.h"
#include "support/FakeClock.h"

namespace {

const ::testing::Environment* const gDisplay = ::testing::AddGlobalTestEnvironment(new gametest::XvfbDisplay);

// The race's window made 1280 x 720 from outside: the pictures after it are drawn at that size, the
// display's rank and lap in its top corners at 1.5 times their 640 x 480 size, the player's pod
// in the middle at 1.5 times its height, the race seen wider.
TEST_F(WholeGame, ARaceWindowResizedFromOutsideIsDrawnAtItsNewSize) {
  CopyDemoRace();
  testsupport::FakeClock clock;
  gShown.onShown = [&clock] {
    clock.Advance(20);
    if (gShown.shown == 60) SDL_SetWindowSize(static_cast<SDL_Window*>(gHWnd->NativeHandle()), 1280, 720);
  };
  EXPECT_EQ(Run(120, 121), 0);
  gShown.onShown = nullptr;
  ASSERT_TRUE(gShown.raceLoadedAtCapture);
  ASSERT_EQ(gShown.width, 1280);
  ASSERT_EQ(gShown.height, 720);
  ASSERT_EQ(gShown.picture.size(), size_t{1280} * 720 * 4);
  int rankLeft = 1280, rankBottom = 0, lapRight = 0;
  for (int y = 0; y < 180; ++y)
    for (int x = 0; x < 1280; ++x) {
      if (!Near(Pixel(x, y), {255, 255, 70})) continue;
      if (x < 400) {
        rankLeft = std::min(rankLeft, x);
        rankBottom = std::max(rankBottom, y + 1);
      } else if (x > 880) {
        lapRight = std::max(lapRight, x + 1);
      }
    }
  // At 640 x 480 the rank's figures stand from 33 pixels in from the left down to 48 from the top,
  // the lap's end 36 in from the right.
  EXPECT_NEAR(rankLeft, 1.5 * 33, 4);
  EXPECT_NEAR(rankBottom, 1.5 * 48, 4);
  EXPECT_NEAR(1280 - lapRight, 1.5 * 36, 4);
}

}  // namespace
