// The whole program on a real X server: a window whose size changes from outside while it runs,
// and the render scale a first start chooses for the display's rate.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "core/VideoSettings.h"
#include "game/MenuKeys.h"
#include "game/MenuScreen.h"
#include "game/ScriptEval.h"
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

std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A first start, its config.ini without a render scale, times the first race's frames on a display
// that asks 60 pictures a second and lowers the scale until the race keeps that rate: frames of
// 30 ms at full scale, their cost following the pixels, keep it at 70 %, which config.ini keeps and
// the next start's VIDEO screen shows. A scale set in config.ini is the player's: kept, however
// slow the frames.
TEST_F(WholeGame, AFirstStartChoosesTheRenderScaleThatKeepsTheDisplaysRateAndASetOneIsKept) {
  struct Case {
    const char* config;
    int32_t scale;
  } const cases[] = {{"", 70}, {"RenderScale 100\n", 100}, {"RenderScale 60\n", 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    gShown = {};
    gametest::ResetProgramStart();
    ResetVideoSettings();
    CopyDemoRace();
    if (HasFatalFailure()) return;
    testsupport::TempDir home;
    gametest::PlayersFolders players(home.Path());
    const std::filesystem::path config = gPlayerConfigIni;
    if (*c.config) {
      std::filesystem::create_directories(config.parent_path());
      std::ofstream(config) << c.config;
    }
    {
      testsupport::FakeClock clock;
      gShown.onShown = [&clock] {
        const double share = gRenderScale / 100.0;
        clock.Advance(static_cast<uint64_t>(std::lround(30 * share * share)));
      };
      EXPECT_EQ(Run(0, 200), 0);
      gShown.onShown = nullptr;
    }
    FinishConfigIniWrites();
    EXPECT_EQ(gRenderScale, c.scale);
    const std::string written = FileText(config);
    EXPECT_NE(written.find("RenderScale " + std::to_string(c.scale) + "\n"), std::string::npos) << written;
    if (*c.config) continue;

    // The next start, in the menus: OPTIONS, then VIDEO.
    gShown = {};
    gametest::ResetProgramStart();
    ResetVideoSettings();
    CopyDemoGame();
    gametest::KeyPlayer keys;
    std::string shown;
    gShown.onShown = [&keys, &shown] {
      keys.OnPicture();
      if (gShown.shown == 3000) os::PostWindowClose();
      if (!keys.Idle() || gVideoPlaying) return;
      const std::string screen = gametest::Screen();
      if (screen == "menu_intro" || screen == "menu_options") {
        for (int i = 0; i < 3; ++i) keys.Tap(SDL_SCANCODE_DOWN);
        keys.Tap(SDL_SCANCODE_RETURN);
      } else if (screen == "menu_video") {
        shown = gametest::EvalText(gametest::MenuScreenObject() + ".menu.lines[4].text");
        os::PostWindowClose();
      }
    };
    EXPECT_EQ(Run(0, 0), 0);
    gShown.onShown = nullptr;
    EXPECT_EQ(shown, "RENDER SCALE  70%");
  }
}

}  // namespace
