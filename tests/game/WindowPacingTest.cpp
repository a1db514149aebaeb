#include <gtest/gtest.h>

#include <SDL2/SDL_video.h>

#include <cstdlib>
#include <memory>

#include "core/VideoSettings.h"
#include "game/FramePacer.h"
#include "game/WindowPlacement.h"
#include "os/Window.h"

namespace {
using namespace std::chrono_literals;

TEST(ChooseWindowSize, TheLastSizeWhenItFitsElseTheLargest4By3InFourFifthsOfTheDisplay) {
  struct Case {
    int displayWidth, displayHeight, savedWidth, savedHeight;
    int width, height;
  };
  const Case cases[] = {
      {1920, 1080, 0, 0, 1152, 864},     // bound by the height
      {1280, 720, 0, 0, 768, 576},
      {1280, 1024, 0, 0, 1024, 768},     // bound by the width
      {3840, 2160, 0, 0, 2304, 1728},
      {1920, 1080, 1000, 700, 1000, 700},  // the player's own size, of any shape
      {1280, 720, 1900, 1000, 768, 576},   // kept on a larger display than this one
      {0, 0, 0, 0, 640, 480},              // a display that does not tell its size
  };
  for (const Case& c : cases) {
    int width = 0, height = 0;
    ChooseWindowSize(c.displayWidth, c.displayHeight, c.savedWidth, c.savedHeight, &width, &height);
    EXPECT_EQ(width, c.width) << c.displayWidth << "x" << c.displayHeight;
    EXPECT_EQ(height, c.height) << c.displayWidth << "x" << c.displayHeight;
  }
}

// On a scaled (HiDPI) output the game's window asks for a drawable at the display's scale, which
// the pictures are drawn at.
TEST(GameWindow, AsksForADrawableAtTheDisplaysScale) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const std::unique_ptr<os::Window> window = os::Window::Create("skyvolta3", 64, 64);
  ASSERT_NE(window, nullptr);
  EXPECT_NE(SDL_GetWindowFlags(static_cast<SDL_Window*>(window->NativeHandle())) & SDL_WINDOW_ALLOW_HIGHDPI, 0u);
}

TEST(FramePacer, TheCapIsThePlayersElseTheDisplaysRateAndNoneWhereNobodySees) {
  EXPECT_EQ(TFramePacer::FramesPerSecond(75, 60, false, false), 75);
  EXPECT_EQ(TFramePacer::FramesPerSecond(75, 60, true, true), 75);
  EXPECT_EQ(TFramePacer::FramesPerSecond(0, 144, false, false), 144);
  EXPECT_EQ(TFramePacer::FramesPerSecond(0, 0, false, false), 60);
  EXPECT_EQ(TFramePacer::FramesPerSecond(0, 0, false, true), 0);
  // With the retrace waited for, the retrace leads and the cap only backs it up.
  EXPECT_GT(TFramePacer::FramesPerSecond(0, 60, true, false), 60);
  EXPECT_LT(TFramePacer::FramesPerSecond(0, 60, true, false), 66);
}

TEST(FramePacer, FramesComeOnePeriodApartWithoutDriftAndALateFrameStartsAgain) {
  TFramePacer pacer;
  pacer.SetRate(50);  // 20 ms
  TFramePacer::Clock::time_point now{1h};
  EXPECT_EQ(pacer.Wait(now), 0ms);
  pacer.FrameBegun(now);
  EXPECT_EQ(pacer.Wait(now + 5ms), 15ms);
  // A wait that ran 3 ms over does not push the frame after it back.
  pacer.FrameBegun(now + 23ms);
  EXPECT_EQ(pacer.Wait(now + 30ms), 10ms);
  pacer.FrameBegun(now + 40ms);
  // A frame a second late does not bring a burst of frames after it.
  pacer.FrameBegun(now + 1060ms);
  EXPECT_EQ(pacer.Wait(now + 1061ms), 19ms);
  pacer.SetRate(0);
  EXPECT_EQ(pacer.Wait(now + 1061ms), 0ms);
}

TEST(FramePacer, LeftAloneTheMenusSlowToAFewFramesAndTheNextActBringsTheFullRateAtOnce) {
  TFramePacer pacer;
  TFramePacer::Clock::time_point now{1h};
  pacer.PlayerActed(now);
  EXPECT_EQ(pacer.StillRate(60, true, now + 500ms), 60);
  EXPECT_EQ(pacer.StillRate(60, true, now + 1500ms), TFramePacer::kStillFramesPerSecond);
  EXPECT_EQ(pacer.StillRate(60, false, now + 1500ms), 60);  // a race runs on
  EXPECT_EQ(pacer.StillRate(1, true, now + 1500ms), 1);
  EXPECT_EQ(pacer.StillRate(0, true, now + 1500ms), 0);     // nobody sees it: no pace at all
  pacer.SetRate(TFramePacer::kStillFramesPerSecond);
  pacer.FrameBegun(now + 1500ms);
  EXPECT_GT(pacer.Wait(now + 1510ms), 50ms);
  pacer.PlayerActed(now + 1510ms);
  EXPECT_EQ(pacer.StillRate(60, true, now + 1510ms), 60);
  pacer.SetRate(50);
  EXPECT_EQ(pacer.Wait(now + 1510ms), 10ms) << "the next frame comes a period at the full rate after the last";
}

// Events come as fast as a mouse or a pad sends them (here every millisecond) in the menus: the
// frames keep to the cap, and the idle rate never sets in.
TEST(FramePacer, EventsComingFasterThanTheCapBringNoMoreFramesThanTheCap) {
  for (const double cap : {30.0, 60.0}) {
    SCOPED_TRACE(cap);
    TFramePacer pacer;
    TFramePacer::Clock::time_point now{1h};
    int frames = 0;
    for (auto t = now; t < now + 5s; t += 1ms) {
      pacer.PlayerActed(t);
      pacer.SetRate(pacer.StillRate(cap, true, t));
      if (pacer.Wait(t) > 0ms) continue;
      pacer.FrameBegun(t);
      ++frames;
    }
    EXPECT_GE(frames, 5 * cap - 1);
    EXPECT_LE(frames, 5 * cap + 1);
  }
}

TEST(FramePacer, AFrameCapSetToOffLeavesTheFramesUnpacedAndTheRetraceToPaceThem) {
  EXPECT_EQ(TFramePacer::FramesPerSecond(TVideoSettings::kFrameCapOff, 60, true, false), 0);
  EXPECT_EQ(TFramePacer::FramesPerSecond(TVideoSettings::kFrameCapOff, 144, false, false), 0);
}

}  // namespace
