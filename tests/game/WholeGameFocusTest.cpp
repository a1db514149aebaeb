// The game's window without the focus, as a copy started behind another window or left for one
// meets it: the menus go on being drawn, and a race stands still under its picture, which the
// window system may ask for again.
#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/AppState.h"
#include "core/Timer.h"
#include "game/WholeRaceFixture.h"
#include "os/Events.h"
#include "physics/TPhyObject.h"

namespace {

using namespace wholerace;

// A window that draws nothing without the focus leaves the loop waiting for ever: a close ends it.
class CloseIfStuck {
 public:
  CloseIfStuck() : watch_([this] {
    std::unique_lock lock(mutex_);
    if (!over_.wait_for(lock, std::chrono::seconds(60), [this] { return done_; })) {
      closed = true;
      os::PostWindowClose();
    }
  }) {}
  ~CloseIfStuck() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    over_.notify_one();
    watch_.join();
  }
  bool closed = false;

 private:
  std::mutex mutex_;
  std::condition_variable over_;
  bool done_ = false;
  std::thread watch_;
};

void PostExposed() {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_EXPOSED;
  SDL_PushEvent(&event);
}

enum class AwayStep {
  kStarting, kMenusAway, kMenus, kRacing, kRaceAway, kRaceExposed, kBack, kPausing, kPauseAway, kPauseExposed, kPauseBack
};

// The copy loses the focus at its first picture, before its menus: they are drawn all the same. In
// the race the player leaves the window: the race stands still, its picture drawn once as it stops
// and again when the window system asks (the window uncovered); the focus back, the race goes on.
// Left again with its pause open, the race's picture keeps its popup, texts and all, each time the
// window asks for it.
TEST_F(WholeRace, AWindowWithoutTheFocusDrawsItsMenusAndItsRaceStandsStillUnderItsPicture) {
  CopyDemoGameWithoutClips();
  testsupport::TempDir home;
  gametest::PlayersFolders players(home.Path());

  TRaceSeen race;
  bool raced = false, quit = false;
  AwayStep step = AwayStep::kStarting;
  int menusAway = 0;
  int32_t gameTimeAway = 0;
  gfx::V3d podAway{};
  std::vector<std::string> lapsAway;
  int raceAfterward = 0;
  bool pauseAway = false, pauseExposed = false;
  bool closed = false;
  {
    CloseIfStuck guard;
    EXPECT_EQ(Play([&](const std::string& screen, const std::vector<TDrawn>& drawn) {
                TEntity* pod = gTEntityManager ? gTEntityManager->player1 : nullptr;
                switch (step) {
                  case AwayStep::kStarting:
                    os::PostFocusChange(false);
                    step = AwayStep::kMenusAway;
                    return;
                  case AwayStep::kMenusAway:
                    if (gAppActive == 0 && screen.starts_with("menu")) ++menusAway;
                    if (menusAway == 10) {
                      os::PostFocusChange(true);
                      step = AwayStep::kMenus;
                    }
                    return;
                  case AwayStep::kMenus:
                  case AwayStep::kRacing:
                    if (screen == "race" && raced) {
                      step = AwayStep::kRacing;
                      Race(race, drawn);
                      if (race.go && now - race.go >= 2000) {
                        driver.LetGo();
                        os::PostFocusChange(false);
                        step = AwayStep::kRaceAway;
                        return;
                      }
                    }
                    break;
                  case AwayStep::kRaceAway:
                    // The picture as the race stopped: the race's, its display on it.
                    EXPECT_EQ(gAppActive, 0);
                    lapsAway.push_back(LapShown(drawn));
                    gameTimeAway = GetGameTimeMs();
                    pod->phyObject->GetPosition(&podAway);
                    PostExposed();
                    step = AwayStep::kRaceExposed;
                    return;
                  case AwayStep::kRaceExposed: {
                    // The window asked for its picture again: the same, the race as it stood.
                    EXPECT_EQ(gAppActive, 0);
                    EXPECT_EQ(GetGameTimeMs(), gameTimeAway) << "the race's clock ran without the focus";
                    gfx::V3d at;
                    pod->phyObject->GetPosition(&at);
                    EXPECT_EQ(at.x, podAway.x);
                    EXPECT_EQ(at.z, podAway.z);
                    EXPECT_TRUE(gTRenderEngine->keptPictureDrawn) << "the picture drawn again is not the one kept";
                    os::PostFocusChange(true);
                    step = AwayStep::kBack;
                    return;
                  }
                  case AwayStep::kBack:
                    if (screen == "race") {
                      Race(race, drawn);
                      if (++raceAfterward == 20) {
                        keys.Tap(SDL_SCANCODE_ESCAPE);  // the pause menu
                        step = AwayStep::kPausing;
                      }
                    }
                    break;
                  case AwayStep::kPausing:
                    if (screen == "race") Race(race, drawn);
                    if (screen == "race" && Has(drawn, "PAUSE")) {
                      os::PostFocusChange(false);
                      step = AwayStep::kPauseAway;
                      return;
                    }
                    break;
                  case AwayStep::kPauseAway:
                    // The picture as the game stopped, its pause open.
                    pauseAway = Has(drawn, "PAUSE") && Has(drawn, "CONTINUE");
                    PostExposed();
                    step = AwayStep::kPauseExposed;
                    return;
                  case AwayStep::kPauseExposed:
                    pauseExposed = Has(drawn, "PAUSE") && Has(drawn, "CONTINUE");
                    os::PostFocusChange(true);
                    step = AwayStep::kPauseBack;
                    return;
                  case AwayStep::kPauseBack:
                    if (screen == "race") {
                      Race(race, drawn);
                      if (!quit) {
                        keys.Tap(SDL_SCANCODE_DOWN);
                        keys.Tap(SDL_SCANCODE_RETURN);  // QUIT RACE
                        quit = true;
                      }
                    }
                    break;
                }
                OneRaceThroughTheMenus(screen, drawn, "Rowan", true, race, raced);
              }),
              0);
    closed = guard.closed;
  }
  EXPECT_FALSE(closed) << "the window stood still without the focus: " << ::testing::PrintToString(screens);
  EXPECT_EQ(menusAway, 10) << "menu pictures drawn without the focus";
  ASSERT_EQ(lapsAway.size(), 1u);
  EXPECT_EQ(lapsAway[0], "1/3") << "the picture as the race stopped is not the race's";
  EXPECT_EQ(raceAfterward, 20) << "the race did not go on with the focus back";
  EXPECT_TRUE(pauseAway) << "the pause's popup is not in the picture as the game stopped";
  EXPECT_TRUE(pauseExposed) << "the pause's popup lost its texts when the window asked for its picture again";
  EXPECT_TRUE(quit);
  ExpectEverythingEnded();
}

}  // namespace
