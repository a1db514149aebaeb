#pragma once
// The demo game played whole by a player at the keyboard, on the null graphics back end at a fixed
// step of its clock, so that whole races cost seconds: what the screen says is read as the game
// draws its texts.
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
#include <utility>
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

namespace wholerace {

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

inline std::string ScreenShown() {
  if (gGameState >= 2) return gTrack && gTrack->IsLoaded() ? "race" : "race start";
  return gametest::Screen();
}

// "lap/laps" as the race's display draws them, the two parts one after the other at the top
// right; empty in a picture without them.
inline std::string LapShown(const std::vector<TDrawn>& drawn) {
  for (size_t i = 1; i < drawn.size(); ++i)
    if (drawn[i].text.starts_with("/") && drawn[i].x > 320 && drawn[i - 1].x > 320 && drawn[i].y == drawn[i - 1].y)
      return drawn[i - 1].text + drawn[i].text;
  return "";
}

// "/pods" beside the player's rank at the top left.
inline std::string PodsShown(const std::vector<TDrawn>& drawn) {
  for (size_t i = 1; i < drawn.size(); ++i)
    if (drawn[i].text.starts_with("/") && drawn[i].x < 320) return drawn[i].text;
  return "";
}

inline bool Has(const std::vector<TDrawn>& drawn, const std::string& text) {
  return std::any_of(drawn.begin(), drawn.end(), [&](const TDrawn& d) { return d.text == text; });
}

// The text that starts with the prefix, without it; "(none)" when none does.
inline std::string After(const std::vector<TDrawn>& drawn, const std::string& prefix) {
  for (const TDrawn& d : drawn)
    if (d.text.starts_with(prefix)) return d.text.substr(prefix.size());
  return "(none)";
}

// "h:mm:ss.mmm" in milliseconds; -1 for anything else.
inline int Milliseconds(const std::string& text) {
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

// One lap on the display: "lap/laps", the game time it first showed and the time the race had
// stood still by then.
struct TLapSeen {
  std::string lap;
  uint64_t at = 0, held = 0;
};

// What the player saw of one race: the laps on the display, the pods on the display, the order in
// which the pods crossed the line for the last time up to the player's pod, the game time in which
// the race stood still (its pauses), and the result screen's texts.
struct TRaceSeen {
  uint64_t go = 0, last = 0;  // the game time of "go" and of the race's last picture
  std::vector<TLapSeen> laps;
  std::set<std::string> pods;
  std::vector<std::string> crossings;
  uint64_t held = 0;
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
    // A picture under the pause menu stands for a frame's time that the race does not count.
    // The player lets go of the keys in the pause menu.
    if (gTInterfaceMenu->HasPopup()) {
      seen.held += kStepMs;
      driver.LetGo();
    } else {
      driver.Drive();
    }
    const std::string lap = LapShown(drawn);
    if (!lap.empty() && (seen.laps.empty() || seen.laps.back().lap != lap)) seen.laps.push_back({lap, now, seen.held});
    const std::string pods = PodsShown(drawn);
    if (!pods.empty()) seen.pods.insert(pods);
    if (std::find(seen.crossings.begin(), seen.crossings.end(), "Player1") != seen.crossings.end()) return;
    for (auto* n = gTEntityManager->pods.head; n; n = n->next) {
      const TEntityPod* pod = AsPod(n->value);
      if (pod && pod->finished && std::find(seen.crossings.begin(), seen.crossings.end(), pod->name) == seen.crossings.end())
        seen.crossings.push_back(pod->name);
    }
  }

  // The race as its result screen gives it, checked against what the race showed.
  static void ExpectResultsOf(const TRaceSeen& race, const std::string& pods) {
    // Each crossing of the line counted one lap, and the race ended at the third.
    std::vector<std::string> laps;
    for (const auto& lap : race.laps) laps.push_back(lap.lap);
    EXPECT_EQ(laps, (std::vector<std::string>{"1/3", "2/3", "3/3"}));
    EXPECT_EQ(race.pods, std::set<std::string>{"/" + pods});
    const std::string rank = After(race.results, "RANK       ");
    // The player's place is its place in the order in which the pods crossed the line.
    const auto crossed = std::find(race.crossings.begin(), race.crossings.end(), "Player1");
    ASSERT_NE(crossed, race.crossings.end()) << "the player's pod crossed the line";
    EXPECT_EQ(rank, std::to_string(crossed - race.crossings.begin() + 1) + "/" + pods)
        << ::testing::PrintToString(race.crossings);
    // Won only in first place.
    const bool first = rank.starts_with("1/");
    EXPECT_EQ(Has(race.results, "RACE WON"), first) << rank;
    EXPECT_EQ(Has(race.results, "RACE OVER"), !first) << rank;
    // The race time runs from "go" to the finish, in the race's last frame, but for its pauses: the
    // laps' sum, to the frame.
    const int raceTime = Milliseconds(After(race.results, "RACE TIME  "));
    EXPECT_NEAR(raceTime, static_cast<double>(race.last - race.go - race.held), kStepMs / 2);
    // The best lap is the shortest of the three, as the display timed them, within a frame.
    ASSERT_EQ(race.laps.size(), 3u);
    const uint64_t lapTimes[3] = {race.laps[1].at - race.go - race.laps[1].held,
                                  race.laps[2].at - race.laps[1].at - (race.laps[2].held - race.laps[1].held),
                                  race.last - race.laps[2].at - (race.held - race.laps[2].held)};
    const int bestLap = Milliseconds(After(race.results, "BEST LAP   "));
    EXPECT_NEAR(bestLap, static_cast<double>(*std::min_element(lapTimes, lapTimes + 3)), 2 * kStepMs);
  }

  // A new player's way through the menus to one race and out: PLAY, a new profile of that name, the
  // race (ARCADE, or ARCADE ALONE), MAIN MENU from its result screen, whose texts go to the race seen,
  // and QUIT. Called with each picture's screen and texts once the race's own keys are given.
  void OneRaceThroughTheMenus(const std::string& screen, const std::vector<TDrawn>& drawn, const std::string& name,
                              bool alone, TRaceSeen& race, bool& raced) {
    if (screen != "race") driver.LetGo();
    if (screen == "menu_results" && raced && race.results.empty()) race.results = drawn;
    if (!keys.Idle()) return;
    if (screen == "menu_intro" && !raced) {
      keys.Tap(SDL_SCANCODE_RETURN);  // PLAY
    } else if (screen == "menu_profile") {
      keys.Tap(SDL_SCANCODE_RETURN);  // NEW PROFILE
      keys.Type(name);
      keys.Tap(SDL_SCANCODE_RETURN);
    } else if (screen == "menu_track" && !raced) {
      if (alone) keys.Tap(SDL_SCANCODE_DOWN);  // ARCADE ALONE, else ARCADE against three computer pods
      keys.Tap(SDL_SCANCODE_RETURN);
      raced = true;
    } else if (screen == "menu_results") {
      keys.Tap(SDL_SCANCODE_RETURN);  // MAIN MENU
    } else if (screen == "menu_intro") {
      for (int i = 0; i < 4; ++i) keys.Tap(SDL_SCANCODE_DOWN);
      keys.Tap(SDL_SCANCODE_RETURN);  // QUIT
    }
  }

  // Started again on the same saves: the race menu's best race time and best lap of its race lines
  // in turn, as the cursor goes down them (ARCADE, then ARCADE ALONE), each pair once when the lines
  // show the same; the profile last played is in play.
  std::vector<std::pair<std::string, std::string>> TrackMenuBests() {
    std::vector<std::pair<std::string, std::string>> bests;
    screens.clear();
    bool chose = false;
    EXPECT_EQ(Play([&](const std::string& screen, const std::vector<TDrawn>& drawn) {
                if (screen == "menu_track") {
                  const std::pair line{After(drawn, "BEST RACE: "), After(drawn, "BEST LAP:  ")};
                  if (line.first != "(none)" && (bests.empty() || bests.back() != line)) bests.push_back(line);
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
    EXPECT_TRUE(chose) << ::testing::PrintToString(screens);
    return bests;
  }

  // The demo game without its clips, which play on the real clock while this run's stands still
  // between pictures; the player's folders under home.
  void CopyDemoGameWithoutClips() {
    CopyDemoGame();
    std::ifstream in(std::filesystem::path(SV_DEMO_STAGE) / "Game.ini");
    const std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(
        gametest::PackStage(SV_DEMO_STAGE, dir.Path(), std::regex_replace(ini, std::regex("NoVideo 0"), "NoVideo 1")));
  }

  testsupport::FakeClock clock;
  uint64_t now = 0;
  std::vector<std::string> screens;
  gametest::KeyPlayer keys;
  KeyboardDriver driver;
  std::vector<TDrawn> drawing;
  testsupport::LogCapture scriptErrors{gametest::IsScriptFileError, 10};
};

}  // namespace wholerace
