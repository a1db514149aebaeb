// The line the demo race (--demo-race) ends with, which an installation check reads to tell that
// a race really ran.
#include <gtest/gtest.h>

#include <string>

#include "game/DemoRaceFixture.h"
#include "game/LaunchOptions.h"
#include "game/MessageLoop.h"

namespace {

class DemoRaceLine : public gametest::DemoRace {};

// Said as the last frame ends, while the race is still there to read: the first player's race
// clock since "go" and the laps of the track.
TEST_F(DemoRaceLine, TheDemoRaceEndsWithTheRaceTimeAndLapsItReached) {
  StartDemoRace();
  Go();
  Frames(30, 50);
  gDemoRaceFrames = 1;
  testing::internal::CaptureStdout();
  const int code = MessageLoop();
  const std::string out = testing::internal::GetCapturedStdout();
  gDemoRaceFrames = 0;
  EXPECT_EQ(code, 0);
  EXPECT_EQ(out, "skyvolta3: demo race: 1 frames, race time 1.500 s, laps 0/3\n");
}

}  // namespace
