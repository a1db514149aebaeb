// The demo game played whole by a player at the keyboard, as the build packs it but for its
// clips: a new profile, an Arcade race against the computer's three pods driven over its three
// laps with the arrow keys, its result screen, then an Arcade race alone, driven the same way;
// started again on the same saves, the game shows each race's best times in its race menu, each
// under its mode, under the profile's name as it was typed.
// What the test checks is what the screen says: the texts the game draws, read as it draws them.
// The game runs on the null graphics back end at a fixed step of its clock, so that the two whole
// races cost seconds.
#include <string>

#include "game/WholeRaceFixture.h"

namespace {

using namespace wholerace;

TEST_F(WholeRace, APlayerRacesThreeLapsWithOpponentsThenAloneAndTheBestTimesOutliveTheProgram) {
  CopyDemoGameWithoutClips();
  testsupport::TempDir home;
  gametest::PlayersFolders players(home.Path());

  TRaceSeen races[2];
  int raced = 0;  // races begun
  EXPECT_EQ(Play([&](const std::string& screen, const std::vector<TDrawn>& drawn) {
              if (screen == "race" && raced > 0) {
                Race(races[raced - 1], drawn);
              } else {
                driver.LetGo();
              }
              if (screen == "menu_results" && raced > 0 && races[raced - 1].results.empty())
                races[raced - 1].results = drawn;
              if (!keys.Idle()) return;
              if (screen == "menu_intro" && raced < 2) {
                keys.Tap(SDL_SCANCODE_RETURN);  // PLAY: the profile screen first while there is no profile
              } else if (screen == "menu_profile") {
                keys.Tap(SDL_SCANCODE_RETURN);  // NEW PROFILE: its name is typed
                keys.Type("Zo\xC3\xA9");  // "Zoé": the name keeps its accented letter
                keys.Tap(SDL_SCANCODE_RETURN);
              } else if (screen == "menu_track" && raced < 2) {
                if (raced == 1) keys.Tap(SDL_SCANCODE_DOWN);  // ARCADE ALONE, after ARCADE
                keys.Tap(SDL_SCANCODE_RETURN);
                ++raced;
              } else if (screen == "menu_results") {
                keys.Tap(SDL_SCANCODE_RETURN);  // MAIN MENU
              } else if (screen == "menu_intro") {
                for (int i = 0; i < 4; ++i) keys.Tap(SDL_SCANCODE_DOWN);
                keys.Tap(SDL_SCANCODE_RETURN);  // QUIT
              }
            }),
            0);
  ExpectEverythingEnded();
  ASSERT_EQ(raced, 2) << ::testing::PrintToString(screens);
  {
    SCOPED_TRACE("against the computer's three pods");
    ExpectResultsOf(races[0], "4");
  }
  {
    SCOPED_TRACE("alone, after the race with opponents");
    ExpectResultsOf(races[1], "1");
  }

  // Started again on the same saves, the race menu shows each mode's best race time and best lap,
  // under the profile's name: ARCADE the race against opponents', ARCADE ALONE the race alone's.
  const auto bests = TrackMenuBests();
  ASSERT_EQ(bests.size(), 2u) << ::testing::PrintToString(bests);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "ARCADE" : "ARCADE ALONE");
    EXPECT_EQ(bests[i].first, After(races[i].results, "RACE TIME  ") + "  Zo\xE9");
    EXPECT_EQ(bests[i].second, After(races[i].results, "BEST LAP   ") + "  Zo\xE9");
  }
}

// A race alone left from the pause menu after a few seconds, the first race of a new profile: the
// result screen gives no race time and no track best, and started again on the same saves the race
// menu shows no best for either mode.
TEST_F(WholeRace, ARaceQuitFromThePauseMenuKeepsNoBest) {
  CopyDemoGameWithoutClips();
  testsupport::TempDir home;
  gametest::PlayersFolders players(home.Path());

  TRaceSeen race;
  bool raced = false, quit = false;
  EXPECT_EQ(Play([&](const std::string& screen, const std::vector<TDrawn>& drawn) {
              if (screen == "race" && raced) {
                Race(race, drawn);
                if (!quit && race.go && now - race.go >= 5000) {
                  keys.Tap(SDL_SCANCODE_ESCAPE);  // the pause menu
                  keys.Tap(SDL_SCANCODE_DOWN);
                  keys.Tap(SDL_SCANCODE_RETURN);  // QUIT RACE
                  quit = true;
                }
              }
              OneRaceThroughTheMenus(screen, drawn, "Quinn", true, race, raced);
            }),
            0);
  ExpectEverythingEnded();
  ASSERT_FALSE(race.results.empty()) << ::testing::PrintToString(screens);
  EXPECT_TRUE(Has(race.results, "RACE OVER"));
  EXPECT_EQ(After(race.results, "RACE TIME  "), "-");
  EXPECT_EQ(After(race.results, "TRACK BEST"), "(none)") << "nothing kept";
  EXPECT_EQ(TrackMenuBests(), (std::vector<std::pair<std::string, std::string>>{{"-", "-"}}));
}

}  // namespace
