// The intro videos of the first menu frames and the video script functions, on the null graphics
// device: the clips come from the main archive, and the program's clock (which the player runs on
// when a clip has no sound) is the test's.
#include <gtest/gtest.h>

#include <string>

#include "core/AppState.h"
#include "game/GameFrame.h"
#include "game/GameMain.h"
#include "clipwriter/BarsClip.h"
#include "frontend/TInterfaceMenu.h"
#include "frontend/video/TGameVideoPlayer.h"
#include "frontend/video/VideoPlayback.h"
#include "game/GameFixture.h"
#include "gfx/Engine.h"
#include "gfx/null/NullDevice.h"
#include "render/TRenderEngine.h"
#include "input/TInputPC.h"
#include "os/Events.h"
#include "script/ScriptFncVideo.h"
#include "support/LogCapture.h"
#include "support/MemoryInput.h"

namespace {

class IntroVideo : public gametest::Game {
 protected:
  // A silent bars clip of that many seconds, as bytes.
  std::string Clip(double seconds) {
    clipwriter::BarsSpec spec;
    spec.seconds = seconds;
    spec.sound = false;
    const auto path = dir.Path() / "clip.wmv";
    EXPECT_TRUE(clipwriter::WriteBarsClip(path.string(), spec));
    return MemoryInput::FromFile(path.string()).bytes;
  }
  // The message loop's part while a video plays: the clock moves on and the player's wake-up
  // comes, until the video has ended; the number of steps, or -1.
  int PlayOn(int stepMs = 100, int maxSteps = 200) {
    for (int i = 0; i < maxSteps; ++i) {
      if (!gVideoPlaying) return i;
      clock.Advance(stepMs);
      HandleVideoMessage({os::MessageKind::kWakeUp, 0});
      if (gVideoPlaying && gVideoSkipRequested) StopVideo();
    }
    return -1;
  }
};

TEST_F(IntroVideo, TheIntroPlaysInTheFirstMenuFrameAndTheMenusFollowItsEnd) {
  WriteData("StartInterface 1\nNoVideo 0\n", {{"VIDEOS\\logo0.wmv", Clip(1.0)}});
  ASSERT_EQ(InitGame(), 1);
  GameFrame();
  GameFrame();
  EXPECT_EQ(gIntroStep, 1);
  ASSERT_EQ(gVideoPlaying, 1);
  ASSERT_NE(gVideoPlayer, nullptr);
  EXPECT_EQ(GetVideoPlayerState(), 1);
  // The menu set waits for the video.
  EXPECT_STREQ(gTInterfaceMenu->requestedInterface, "menu_intro");
  EXPECT_EQ(gTInterfaceMenu->interfaceManager, nullptr);
  // A one-second clip ends after about ten steps of 100 ms on the program's clock.
  const int steps = PlayOn();
  EXPECT_GE(steps, 10);
  EXPECT_LE(steps, 12);
  EXPECT_EQ(gVideoPlayer, nullptr);
  // The next frame goes on with the intro (the other videos are missing) and loads the set.
  GameFrame();
  EXPECT_EQ(gIntroStep, 6);
  EXPECT_EQ(gVideoPlaying, 0);
  EXPECT_STREQ(gTInterfaceMenu->currentInterface, "menu_intro");
  EXPECT_STREQ(gTInterfaceMenu->requestedInterface, "");
}

TEST_F(IntroVideo, TheSkipControlEndsTheIntro) {
  WriteData("StartInterface 1\n", {{"VIDEOS\\logo0.wmv", Clip(3.0)}});
  ASSERT_EQ(InitGame(), 1);
  GameFrame();
  GameFrame();
  ASSERT_EQ(gVideoPlaying, 1);
  PlayOn(100, 3);
  ASSERT_EQ(gVideoPlaying, 1);
  // The skip control held down: the next picture asks to skip, and the loop stops the video.
  gTInput->controls[TGameVideoPlayer::kSkipControl].primary.reset();
  gTInput->controls[TGameVideoPlayer::kSkipControl].secondary.reset();
  gTInput->controls[TGameVideoPlayer::kSkipControl].value = 255;
  const int steps = PlayOn(100, 3);
  EXPECT_GE(steps, 1);  // within a few pictures, long before the clip's end
  EXPECT_EQ(gVideoPlaying, 0);
  EXPECT_EQ(gVideoPlayer, nullptr);
}

// In full screen the intro plays in 640 x 480 with 16 bits, and the mode of the game comes back
// once it is over.
TEST_F(IntroVideo, InFullScreenTheIntroPlaysIn640x480AndTheModeComesBackAfterIt) {
  WriteData("StartInterface 1\n", {{"VIDEOS\\logo0.wmv", Clip(0.5)}});
  gfx::SetDeviceFactory(gfx::null::CreateNullDevice);
  constexpr uint32_t kFull = gfx::kVideoModeExclusive;
  gfx::SetVideoModeTable({{"Display", {{640, 480, 32, 0}, {800, 600, 32, kFull}, {640, 480, 16, kFull}}}});
  ASSERT_EQ(CreateRenderEngine(), 1);  // the shutdown deletes it
  ASSERT_EQ(gTRenderEngine->Open(nullptr), 1);
  ASSERT_TRUE(gfx::EngineSetVideoMode(1));
  gFullScreen = 1;
  ASSERT_EQ(gTRenderEngine->Start(), 1);
  ASSERT_EQ(InitGame(), 1);
  GameFrame();
  GameFrame();
  ASSERT_EQ(gVideoPlaying, 1);
  EXPECT_EQ(gfx::EngineGetCurrentVideoMode(), 2);
  EXPECT_GE(PlayOn(), 0);
  GameFrame();
  EXPECT_EQ(gfx::EngineGetCurrentVideoMode(), 1);
  EXPECT_STREQ(gTInterfaceMenu->currentInterface, "menu_intro");
  ExitGame();
  gfx::SetVideoModeTable({});
  gFullScreen = 0;
}

// A damaged clip is named in the log and skipped, and the menu goes on in the same frame.
TEST_F(IntroVideo, ADamagedIntroIsSkippedWithItsLogLine) {
  testsupport::LogCapture log;
  WriteData("StartInterface 1\n", {{"VIDEOS\\logo0.wmv", std::string(3000, 'x')}});
  ASSERT_EQ(InitGame(), 1);
  GameFrame();
  GameFrame();
  EXPECT_EQ(gVideoPlaying, 0);
  EXPECT_TRUE(log.Contains("ERROR in CVideoGraph::Open(VIDEOS\\logo0.wmv)"));
  EXPECT_STREQ(gTInterfaceMenu->currentInterface, "menu_intro");
  GameFrame();
  EXPECT_EQ(gIntroStep, 6);
}

TEST_F(IntroVideo, SetVideoQueuesOnlyPresentFilesWithVideosOn) {
  WriteData("StartInterface 1\n", {{"VIDEOS\\movie.wmv", "x"}, {"VIDEOS\\track.wav", "x"}});
  ASSERT_EQ(InitGame(), 1);
  testsupport::LogCapture log;
  const struct {
    const char* video;
    const char* sound;
    int disabled;
    int queued;
  } cases[] = {
      {"movie", nullptr, 0, 1},      {"movie", "track", 0, 1},  {"none", nullptr, 0, 0},
      {"movie", "none", 0, 0},       {"movie", nullptr, 1, 0},  {"..\\movie", nullptr, 0, 0},
      {"movie", "", 0, 0},           {nullptr, nullptr, 0, 0},
  };
  for (const auto& c : cases) {
    gVideoQueued = 0;
    gVideoDisabled = c.disabled;
    EXPECT_EQ(setVideo(c.video, c.sound), c.queued) << (c.video ? c.video : "null") << " " << (c.sound ? c.sound : "null");
    EXPECT_EQ(gVideoQueued, c.queued);
    if (c.queued) {
      EXPECT_STREQ(gQueuedVideoName, c.video);
      EXPECT_STREQ(gQueuedSoundName, c.sound ? c.sound : "");
    }
  }
  EXPECT_TRUE(log.Contains("setVideo: VIDEOS\\none.wmv not found"));
  // Only exactly 1 switches the videos and their texts on.
  for (int on : {1, 0, 2, -1}) {
    setVideoActive(on);
    setVideoTextActive(on);
    EXPECT_EQ(getVideoActive(), on == 1 ? 1 : 0) << on;
    EXPECT_EQ(getVideoTextActive(), on == 1 ? 1 : 0) << on;
  }
}

}  // namespace
