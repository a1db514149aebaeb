// The demo game played whole by a player at the keyboard, as the build packs it but for its
// clips: a new profile, an Arcade race against the computer's three pods driven over its three
// laps with the arrow keys, its result screen, then an Arcade race alone, driven the same way;
// started again on the same saves, the game shows the better race's best times in its race menu
// under the profile's name as it was typed.
// What the test checks is what the screen says: the texts the game draws, read as it draws them.
// The game runs on the null graphics back end at a fixed step of its clock, so that the two whole
// races cost seconds.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ai/TPathNode.h"
#include "frontend/TInterfaceMenu.h"
#include "game/DemoGame.h"
#include "game/MenuKeys.h"
#include "game/ScriptFileErrors.h"
#include "game/WholeGameFixture.h"
#include "gfx/Font2d.h"
#include "gfx/null/NullDevice.h"
#include "race/TEntityPod.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"

namespace {

// The game's clock moves on by this much a picture: half the frame step's longest, which the
// keys' steering needs to hold the road.
constexpr int kStepMs = 50;
// The two races take the keyboard's driver about two minutes of game time each; a run that lost
// its way ends all the same.
constexpr int kPicturesAtMost = 12000;

// A line of text drawn in the picture: where its bottom left lies, in device units from the
// bottom left.
struct TDrawn {
  std::string text;
  float x, y;
};

std::string ScreenShown() {
  if (gGameState >= 2) return gTrack && gTrack->IsLoaded() ? "race" : "race start";
  return gametest::Screen();
}

// "lap/laps" as the race's display draws them, the two parts one after the other at the top
// right; empty in a picture without them.
std::string LapShown(const std::vector<TDrawn>& drawn) {
  for (size_t i = 1; i < drawn.size(); ++i)
    if (drawn[i].text.starts_with("/") && drawn[i].x > 320 && drawn[i - 1].x > 320 && drawn[i].y == drawn[i - 1].y)
      return drawn[i - 1].text + drawn[i].text;
  return "";
}

// "/pods" beside the player's rank at the top left.
std::string PodsShown(const std::vector<TDrawn>& drawn) {
  for (size_t i = 1; i < drawn.size(); ++i)
    if (drawn[i].text.starts_with("/") && drawn[i].x < 320) return drawn[i].text;
  return "";
}

bool Has(const std::vector<TDrawn>& drawn, const std::string& text) {
  return std::any_of(drawn.begin(), drawn.end(), [&](const TDrawn& d) { return d.text == text; });
}

// The text that starts with the prefix, without it; "(none)" when none does.
std::string After(const std::vector<TDrawn>& drawn, const std::string& prefix) {
  for (const TDrawn& d : drawn)
    if (d.text.starts_with(prefix)) return d.text.substr(prefix.size());
  return "(none)";
}

// "h:mm:ss.mmm" in milliseconds; -1 for anything else.
int Milliseconds(const std::string& text) {
  int h, m, s, ms;
  char end;
  if (std::sscanf(text.c_str(), "%d:%d:%d.%d%c", &h, &m, &s, &ms, &end) != 4) return -1;
  return ((h * 60 + m) * 60 + s) * 1000 + ms;
}

// A driver at the keyboard: Left or Right held while the road ahead lies that way by more than a
// few degrees, Up held below a careful speed, lower in turns, and let go before the gate while it
// is shut. Where the road goes is the track's path, read a little way ahead of the pod.
class KeyboardDriver {
 public:
  void Drive() {
    auto* pod = gTEntityManager ? static_cast<TEntityPod*>(gTEntityManager->player1) : nullptr;
    if (!pod || !pod->phyObject || !pod->nearestPathNode) return;
    gfx::Matrix m;
    pod->phyObject->GetMatrix(&m);
    const TPathNode* node = pod->nearestPathNode;
    gfx::V3d ahead = node->Position() - m.pos;
    for (int i = 0; i < 8 && std::hypot(ahead.x, ahead.z) < kLookAhead && node->successors.head; ++i) {
      node = node->successors.head->value;
      ahead = node->Position() - m.pos;
    }
    // The nose is along -up, and the Right key turns it away from the right axis.
    const float forward = -(ahead.x * m.up.x + ahead.z * m.up.z);
    const float right = -(ahead.x * m.right.x + ahead.z * m.right.z);
    const float angle = std::atan2(right, forward) * 57.29578f;
    Set(SDL_SCANCODE_RIGHT, angle > kDeadBand);
    Set(SDL_SCANCODE_LEFT, angle < -kDeadBand);
    // Well below the pod's top speed, slower still while turning: the walls hurt.
    const float wanted = std::fabs(angle) < 10 ? kStraightSpeed : kTurnSpeed;
    Set(SDL_SCANCODE_UP, pod->phyObject->GetSpeed() < wanted && !GateShutAhead(m.pos));
  }
  void LetGo() {
    for (SDL_Scancode key : {SDL_SCANCODE_RIGHT, SDL_SCANCODE_LEFT, SDL_SCANCODE_UP}) Set(key, false);
  }

 private:
  static constexpr float kLookAhead = 20, kDeadBand = 3, kStraightSpeed = 150, kTurnSpeed = 100;
  // The gate stands across the back straight, which the pods run down (-z); a player sees it shut.
  static bool GateShutAhead(const gfx::V3d& at) {
    const TEntity* gate = gTEntityManager->GetEntity("gate");
    if (!gate || !gate->phyObject || !gate->phyObject->IsCollisionDetectionEnabled()) return false;
    gfx::V3d gateAt;
    gate->phyObject->GetPosition(&gateAt);
    return std::fabs(at.x - gateAt.x) < 12 && at.z - gateAt.z > 4 && at.z - gateAt.z < 25;
  }
  void Set(SDL_Scancode key, bool down) {
    if (down == held.contains(key)) return;
    PushKey(down ? SDL_KEYDOWN : SDL_KEYUP, key);
    if (down) {
      held.insert(key);
    } else {
      held.erase(key);
    }
  }
  std::set<SDL_Scancode> held;
};

// What the player saw of one race: the laps on the display with the game time each first showed,
// the pods on the display, and the result screen's texts.
struct TRaceSeen {
  uint64_t go = 0, last = 0;  // the game time of "go" and of the race's last picture
  std::vector<std::pair<std::string, uint64_t>> laps;
  std::set<std::string> pods;
  std::vector<TDrawn> results;
};

class WholeRace : public WholeGame {
 protected:
  void SetUp() override {
    WholeGame::SetUp();
    gfx::SetDeviceFactory(
        []() -> std::unique_ptr<gfx::Device> { return std::make_unique<WatchedDevice>(gfx::null::CreateNullDevice()); });
    gfx::Font2dSetDrawnTextWatch(
        [this](std::string_view text, gfx::V2d at, float) {
          // The display draws each text over a dark copy of itself, a little below and to the right,
          // just before it: the copy is not what the player reads.
          if (!drawing.empty() && drawing.back().text == text && drawing.back().x > at.x) drawing.pop_back();
          drawing.push_back({std::string(text), at.x, at.y});
        });
    // The sound library's search for a device would speak on standard error: its silent one.
    setenv("ALSOFT_DRIVERS", "null", 1);
  }
  void TearDown() override {
    gfx::Font2dSetDrawnTextWatch({});
    gShown.onShown = nullptr;
    WholeGame::TearDown();
    for (const std::string& error : scriptErrors.Lines()) ADD_FAILURE() << error;
  }

  // Runs the program until it ends; play is called with each picture's screen and texts, after
  // the keys of the picture and with the game time of its frame in `now`.
  int Play(const std::function<void(const std::string& screen, const std::vector<TDrawn>& drawn)>& play) {
    gShown.onShown = [&] {
      keys.OnPicture();
      if (gShown.shown == kPicturesAtMost) os::PostWindowClose();
      now = clock.Now();
      const std::string screen = ScreenShown();
      if (screens.empty() || screens.back() != screen) screens.push_back(screen);
      play(screen, drawing);
      drawing.clear();
      clock.Advance(kStepMs);
    };
    testsupport::ScopedCurrentDir cd(dir.Path());
    const int status = WinMain(0);
    // The next run is the program started again.
    gShown = {};
    gametest::ResetProgramStart();
    return status;
  }

  // Each picture of a race: the player drives once the countdown is over; what it shows is kept.
  void Race(TRaceSeen& seen, const std::vector<TDrawn>& drawn) {
    if (!seen.go && !gTGameMode->countdownActive) seen.go = now;
    if (!seen.go) return;
    seen.last = now;
    driver.Drive();
    const std::string lap = LapShown(drawn);
    if (!lap.empty() && (seen.laps.empty() || seen.laps.back().first != lap)) seen.laps.push_back({lap, now});
    const std::string pods = PodsShown(drawn);
    if (!pods.empty()) seen.pods.insert(pods);
  }

  // The race as its result screen gives it, checked against what the race showed.
  static void ExpectResultsOf(const TRaceSeen& race, const std::string& pods) {
    // Each crossing of the line counted one lap, and the race ended at the third.
    std::vector<std::string> laps;
    for (const auto& lap : race.laps) laps.push_back(lap.first);
    EXPECT_EQ(laps, (std::vector<std::string>{"1/3", "2/3", "3/3"}));
    EXPECT_EQ(race.pods, std::set<std::string>{"/" + pods});
    const std::string rank = After(race.results, "RANK       ");
    EXPECT_TRUE(rank.ends_with("/" + pods)) << rank;
    // Won only in first place.
    const bool first = rank.starts_with("1/");
    EXPECT_EQ(Has(race.results, "RACE WON"), first) << rank;
    EXPECT_EQ(Has(race.results, "RACE OVER"), !first) << rank;
    // The race time runs from "go" to the finish, in the race's last frame: the laps' sum, to the frame.
    const int raceTime = Milliseconds(After(race.results, "RACE TIME  "));
    EXPECT_NEAR(raceTime, static_cast<double>(race.last - race.go), kStepMs / 2);
    // The best lap is the shortest of the three, as the display timed them, within a frame.
    ASSERT_EQ(race.laps.size(), 3u);
    const uint64_t lapTimes[3] = {race.laps[1].second - race.go, race.laps[2].second - race.laps[1].second,
                                  race.last - race.laps[2].second};
    const int bestLap = Milliseconds(After(race.results, "BEST LAP   "));
    EXPECT_NEAR(bestLap, static_cast<double>(*std::min_element(lapTimes, lapTimes + 3)), 2 * kStepMs);
  }

  testsupport::FakeClock clock;
  uint64_t now = 0;
  std::vector<std::string> screens;
  gametest::KeyPlayer keys;
  KeyboardDriver driver;
  std::vector<TDrawn> drawing;
  testsupport::LogCapture scriptErrors{gametest::IsScriptFileError, 10};
};

TEST_F(WholeRace, APlayerRacesThreeLapsWithOpponentsThenAloneAndTheBestTimesOutliveTheProgram) {
  // The demo game without its clips, which play on the real clock while this run's stands still
  // between pictures.
  CopyDemoGame();
  std::ifstream in(std::filesystem::path(SV_DEMO_STAGE) / "Game.ini");
  const std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(gametest::PackStage(SV_DEMO_STAGE, dir.Path(), std::regex_replace(ini, std::regex("NoVideo 0"), "NoVideo 1")));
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

  // Started again on the same saves, the race menu shows the track's best race time and best lap,
  // the better of the two races', under the profile's name.
  std::string bestRace, bestLap;
  screens.clear();
  bool chose = false;
  EXPECT_EQ(Play([&](const std::string& screen, const std::vector<TDrawn>& drawn) {
              if (screen == "menu_track" && bestRace.empty() && After(drawn, "BEST RACE: ") != "(none)") {
                bestRace = After(drawn, "BEST RACE: ");
                bestLap = After(drawn, "BEST LAP:  ");
              }
              if (!keys.Idle()) return;
              if (screen == "menu_intro" && !chose) {
                keys.Tap(SDL_SCANCODE_RETURN);  // PLAY, with the profile made in the first run in play
              } else if (screen == "menu_track") {
                chose = true;
                keys.Tap(SDL_SCANCODE_DOWN);
                keys.Tap(SDL_SCANCODE_DOWN);
                keys.Tap(SDL_SCANCODE_RETURN);  // BACK
              } else if (screen == "menu_intro") {
                for (int i = 0; i < 4; ++i) keys.Tap(SDL_SCANCODE_DOWN);
                keys.Tap(SDL_SCANCODE_RETURN);  // QUIT
              }
            }),
            0);
  ASSERT_TRUE(chose) << ::testing::PrintToString(screens);
  const auto best = [](const std::string& a, const std::string& b) {
    return Milliseconds(a) < Milliseconds(b) ? a : b;
  };
  EXPECT_EQ(bestRace,
            best(After(races[0].results, "RACE TIME  "), After(races[1].results, "RACE TIME  ")) + "  Zo\xE9");
  EXPECT_EQ(bestLap, best(After(races[0].results, "BEST LAP   "), After(races[1].results, "BEST LAP   ")) + "  Zo\xE9");
}

}  // namespace
