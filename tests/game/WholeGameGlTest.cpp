// The whole program on the GL back end: menu frames with their debug text, the demo race and
// the keyboard driving the player's pod.
#include "game/WholeGameFixture.h"
#include "support/FakeClock.h"

namespace {

TEST_F(WholeGame, RunsHundredsOfMenuFramesWithTheFpsTextUntilTheWindowIsClosed) {
  bfz::BfzWriter data;
  data.Add("Game.ini", "StartInterface 1\nNoVideo 1\nDisplayInfo 1\n");
  ASSERT_TRUE(data.Write(dir.Path() / "BIGFILES/DATA.BFZ"));
  constexpr int kFrames = 300;
  EXPECT_EQ(Run(200, kFrames), 0);
  // Every menu frame showed one picture, and none ran after the close.
  EXPECT_EQ(gShown.shown, kFrames);
  EXPECT_EQ(gGameState, 1);
  ExpectEverythingEnded();
  ASSERT_EQ(gShown.picture.size(), static_cast<size_t>(gShown.width * gShown.height * 4));
  EXPECT_EQ(gShown.width, 640);
  EXPECT_EQ(gShown.height, 480);
  // The frames-per-second figure of the previous frame, in white at (40, 20) on the black menu.
  const std::string fps = ReadDebugText(40, 20, 12);
  EXPECT_TRUE(std::regex_match(fps, std::regex("[0-9]+ Fps"))) << '"' << fps << '"';
  EXPECT_EQ(ReadDebugText(40, 40, 12), "");
}

TEST_F(WholeGame, TheDemoGameRunsIntoItsRaceOnTheDemoTrack) {
  CopyDemoRace();
  // The game's clock moves 20 ms a picture, so that picture 120 shows the same moment of the
  // race however fast the machine draws.
  testsupport::FakeClock clock;
  gShown.onShown = [&clock] { clock.Advance(20); };
  // The loading screen's pictures come first; the race frames follow.
  EXPECT_EQ(Run(120, 150), 0);
  EXPECT_EQ(gShown.shown, 150);
  EXPECT_EQ(gGameState, 2);
  ExpectEverythingEnded();
  ASSERT_TRUE(gShown.raceLoadedAtCapture);
  ASSERT_EQ(gShown.picture.size(), static_cast<size_t>(gShown.width * gShown.height * 4));
  // The race camera follows the player's pod from behind, wherever it has got to: its red hull
  // fills the lower middle of the picture, its shadow darkens the road around and behind it, and
  // the road runs on ahead. The pod's exhaust blows down the middle, so the hull is read left of
  // it, and the road right of the countdown's number.
  const std::vector<int> hull = Pixel(gShown.width * 3 / 8, gShown.height * 3 / 4);
  EXPECT_TRUE(Near(hull, {210, 60, 30})) << hull[0] << " " << hull[1] << " " << hull[2];
  const std::vector<int> road = Pixel(gShown.width * 5 / 8, gShown.height / 4);
  EXPECT_TRUE(Near(road, {62, 62, 70}) || Near(road, {78, 78, 86})) << road[0] << " " << road[1] << " " << road[2];
}

// The loading screen is the demo's own picture, the intro's ring on its dark blue with the bar in
// the title's yellow, and no white page: a network race's start shows it for as long as its stations
// wait for each other.
TEST_F(WholeGame, TheLoadingScreenIsTheDemosRingWithItsBar) {
  CopyDemoRace();
  testsupport::FakeClock clock;
  std::vector<uint8_t> loading;
  gShown.captureEach = true;
  gShown.onShown = [&] {
    clock.Advance(20);
    // The last picture of the race's start before its track is loaded: the bar at 20 %.
    if (gGameState >= 2 && !(gTrack && gTrack->IsLoaded())) loading = gShown.picture;
  };
  EXPECT_EQ(Run(0, 20), 0);
  ASSERT_EQ(gShown.width, 640);
  ASSERT_EQ(gShown.height, 480);
  ASSERT_EQ(loading.size(), size_t{640 * 480 * 4});
  gShown.picture = loading;
  const struct {
    int x, y;
    std::vector<int> rgb;
    const char* what;
  } kSeen[] = {
      {320, 240, {10, 10, 40}, "the ground in the ring"},
      {320 + 160, 240, {210, 60, 30}, "the ring"},
      {20, 240, {10, 10, 40}, "the ground beside the ring"},
      {100, 40, {255, 220, 40}, "the bar"},
      {320, 40, {10, 10, 40}, "the bar's place still to fill"},
  };
  for (const auto& seen : kSeen) {
    const std::vector<int> p = Pixel(seen.x, seen.y);
    EXPECT_TRUE(Near(p, seen.rgb)) << seen.what << ": " << p[0] << " " << p[1] << " " << p[2];
  }
}

TEST_F(WholeGame, TheUpKeyDrivesThePlayersPodUpTheStraight) {
  CopyDemoRace();
  // The key goes down during the countdown and stays down; the race runs until the pod is well up
  // the straight, or for a minute when it never gets there.
  gShown.pressUpAt = 20;
  gShown.closeBeyondZ = -20.0f;
  gShown.closeAfterMs = 60000;
  testsupport::ScopedCurrentDir cd(dir.Path());
  EXPECT_EQ(WinMain(0), 0);
  // Its grid place is at z = -30; the pod raced up the straight.
  EXPECT_GT(gShown.player1Z, -20.0f);
}

}  // namespace
