// The race's clocks as a player meets them in a whole race against the computer's three pods: the
// player's pod is destroyed and the pause menu opened over its wreck, the pause menu is opened
// again and the window left for another and back while it is open, and the window is left once
// without the pause menu. The race time on the result screen is the time from "go" to the finish
// less the pauses, the wreck counted; the opponents wait on the grid until the player has run its
// three laps, so that the player finishes first, and its place is checked against the crossings.
#include <SDL.h>

#include <string>

#include "game/WholeRaceFixture.h"
#include "input/InputEvents.h"
#include "os/Events.h"
#include "physics/TPhyObject.h"

namespace {

using namespace wholerace;

// Time spent in another window: the focus given back finds the game's clock that much later. The
// game's own watch of the events sees each first.
testsupport::FakeClock* gAwayClock = nullptr;
uint64_t gAwayMs = 0;
void AwayUntilTheFocusIsBack(const SDL_Event& e) {
  input::ProcessEvent(e);
  if (gAwayClock && e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
    gAwayClock->Advance(gAwayMs);
}

class WholeRaceClocks : public WholeRace {
 protected:
  void SetUp() override {
    WholeRace::SetUp();
    gAwayClock = &clock;
  }
  void TearDown() override {
    gAwayClock = nullptr;
    WholeRace::TearDown();
  }
  // The player lets go of the keys and switches to another window for that long and back.
  void LeaveTheWindowFor(TRaceSeen& race, uint64_t ms) {
    driver.LetGo();
    os::SetEventObserver(AwayUntilTheFocusIsBack);
    gAwayMs = ms;
    race.held += ms;
    os::PostFocusChange(false);
    os::PostFocusChange(true);
  }
};

enum class Step { kRacing, kDestroyed, kPausedOverTheWreck, kBack, kPausedAndAway, kPausedBack, kAway, kToTheEnd };

TEST_F(WholeRaceClocks, TheRaceTimeCountsTheWreckAndNoPauseHoweverThePauseIsLeft) {
  CopyDemoGameWithoutClips();
  testsupport::TempDir home;
  gametest::PlayersFolders players(home.Path());

  TRaceSeen race;
  bool raced = false;
  Step step = Step::kRacing;
  TEntityPod* pod = nullptr;
  int32_t raceClock = 0;        // the player's race clock as the pause found it
  uint64_t diedAt = 0, heldAtDeath = 0;
  int pausePictures = 0;
  bool revivedInThePause = false;
  int32_t wreckMs = -1;          // the wreck's length, its pause aside
  EXPECT_EQ(Play([&](const std::string& screen, const std::vector<TDrawn>& drawn) {
              if (screen == "race" && raced) {
                pod = static_cast<TEntityPod*>(gTEntityManager->player1);
                Race(race, drawn);
                const bool popup = gTInterfaceMenu->HasPopup();
                if (race.go) {
                  // The opponents wait on the grid until the player has run its three laps.
                  for (const char* name : {"Player2", "Player3", "Player4"})
                    if (TEntity* other = gTEntityManager->GetPod(name))
                      other->phyObject->EnableSimulation(pod->laps >= 3 ? 1 : 0);
                }
                switch (step) {
                  case Step::kRacing:
                    if (race.go && now - race.go >= 4000) {
                      // Its life runs out through the game's damage path: it lies wrecked.
                      pod->notify(kMsgLife, -1000000, 0);
                      ASSERT_EQ(pod->dead, 1);
                      diedAt = now;
                      heldAtDeath = race.held;
                      keys.Tap(SDL_SCANCODE_ESCAPE);  // the pause menu, over the wreck
                      step = Step::kDestroyed;
                    }
                    break;
                  case Step::kDestroyed:
                    if (popup) {
                      raceClock = pod->raceClock.Elapsed();
                      step = Step::kPausedOverTheWreck;
                    }
                    break;
                  case Step::kPausedOverTheWreck:
                    if (popup) {
                      revivedInThePause |= pod->dead == 0;
                      if (++pausePictures == 100) keys.Tap(SDL_SCANCODE_RETURN);  // CONTINUE
                    } else {
                      EXPECT_EQ(pod->raceClock.Elapsed(), raceClock) << "the pause held the wreck's race clock";
                      EXPECT_FALSE(revivedInThePause) << "the wreck waits out its time in the race, not in the pause";
                      step = Step::kBack;
                    }
                    break;
                  case Step::kBack:
                    if (wreckMs < 0 && !pod->dead) wreckMs = static_cast<int32_t>(now - diedAt - (race.held - heldAtDeath));
                    if (wreckMs >= 0 && now - race.go >= 15000) {
                      keys.Tap(SDL_SCANCODE_ESCAPE);
                      step = Step::kPausedAndAway;
                      pausePictures = 0;
                    }
                    break;
                  case Step::kPausedAndAway:
                    if (!popup) break;
                    if (pausePictures++ == 0) {
                      raceClock = pod->raceClock.Elapsed();
                      LeaveTheWindowFor(race, 7000);
                      step = Step::kPausedBack;
                    }
                    break;
                  case Step::kPausedBack:
                    if (popup) {
                      if (++pausePictures == 20) keys.Tap(SDL_SCANCODE_ESCAPE);  // Escape leaves the pause menu
                    } else {
                      EXPECT_EQ(pod->raceClock.Elapsed(), raceClock)
                          << "the focus given back left the pause menu's pause on";
                      step = Step::kAway;
                    }
                    break;
                  case Step::kAway:
                    if (now - race.go >= 25000) {
                      raceClock = pod->raceClock.Elapsed();
                      LeaveTheWindowFor(race, 5000);
                      step = Step::kToTheEnd;
                    }
                    break;
                  case Step::kToTheEnd:
                    if (raceClock >= 0) {
                      EXPECT_EQ(pod->raceClock.Elapsed(), raceClock + kStepMs) << "the window left is not counted";
                      raceClock = -1;
                    }
                    break;
                }
              }
              OneRaceThroughTheMenus(screen, drawn, "Ada", false, race, raced);
            }),
            0);
  ExpectEverythingEnded();
  ASSERT_EQ(step, Step::kToTheEnd) << ::testing::PrintToString(screens);
  // The wreck lay for the two seconds of the demo's rules, counted in the race, its pause aside.
  EXPECT_NEAR(wreckMs, 2000, 2 * kStepMs);
  ExpectResultsOf(race, "4");
  EXPECT_TRUE(Has(race.results, "RACE WON"));
}

}  // namespace
