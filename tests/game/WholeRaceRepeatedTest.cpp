// The same race played twice on the game's fixed step moves every body the same at every picture,
// however the real time between the pictures runs. The sound device plays on the real clock: a
// remark of the commentator may be over after a picture on a slow machine and still be heard after
// fifty on a quick one. The player's pod is wrecked in both runs a picture after a remark begins;
// the second run first waits until the device has played that remark to its end, so that the wreck
// finds the voice free and remarks on it, where the first finds it busy. What is heard differs, the race must not:
// the computer's pods and the falling rocks draw from the game's random numbers.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/WholeRaceFixture.h"
#include "physics/TPhyObject.h"
#include "sound/TSoundManager.h"

namespace {

using namespace wholerace;

// Every body of the race where it stands, to the bit.
std::string Poses() {
  std::string poses;
  for (auto* n = gTEntityManager->entities.head; n; n = n->next) {
    const TEntity* entity = n->value;
    if (!entity || !entity->phyObject) continue;
    gfx::V3d at;
    gfx::Quat turn;
    entity->phyObject->GetPosition(&at);
    entity->phyObject->GetOrientation(&turn);
    char line[256];
    std::snprintf(line, sizeof line, "%s %a %a %a %a %a %a %a\n", entity->name.c_str(), at.x, at.y, at.z,
                  turn.imag.x, turn.imag.y, turn.imag.z, turn.real);
    poses += line;
  }
  return poses;
}

// The line of the named body in a picture's poses; empty when it has none.
std::string PoseOf(const std::string& poses, const std::string& name) {
  const size_t at = poses.find(name + " ");
  return at == std::string::npos ? "" : poses.substr(at, poses.find('\n', at) - at);
}

// The first line of a picture's poses that differs in another's, both lines; empty when none does.
std::string FirstDifference(const std::string& poses, const std::string& others) {
  std::istringstream a(poses), b(others);
  std::string line, other;
  while (std::getline(a, line)) {
    if (!std::getline(b, other)) return line + " | (none)";
    if (line != other) return line + " | " + other;
  }
  return std::getline(b, other) ? "(none) | " + other : "";
}

// The device still plays the commentator's last remark.
bool CommentatorHeard() {
  TSound* remark = gTSoundManager ? gTSoundManager->lastCommentatorSound : nullptr;
  if (!remark) return false;
  for (TSoundInstance& instance : remark->instances)
    if (!gTSoundManager->IsSoundInstStopped(&instance)) return true;
  return false;
}

class WholeRaceRepeated : public WholeRace {
 protected:
  // One run of the program on a fresh clock and fresh saves: a new player's race against the
  // computer's three pods, its pod wrecked a picture after the first remark after "go" began, up to
  // 40 s after "go". The poses of each picture from "go" on.
  std::vector<std::string> RaceWreckedAsARemarkBegins(bool waitForTheRemarksEnd) {
    clock.Set(1000);
    screens.clear();
    testsupport::TempDir home;
    gametest::PlayersFolders players(home.Path());
    TRaceSeen race;
    bool raced = false, remarkBegun = false, wrecked = false, closed = false;
    std::vector<std::string> poses;
    EXPECT_EQ(Play([&](const std::string& screen, const std::vector<TDrawn>& drawn) {
                if (screen == "race" && raced && !closed) {
                  Race(race, drawn);
                  if (race.go) poses.push_back(Poses());
                  auto* pod = static_cast<TEntityPod*>(gTEntityManager->player1);
                  if (remarkBegun && !wrecked) {
                    // After the wait the game has seen the remark over in its frame. Without it the
                    // remark is still heard, unless a picture took longer than the remark on a very
                    // slow machine: the runs are then alike and the case shows nothing.
                    if (waitForTheRemarksEnd) {
                      EXPECT_EQ(gTSoundManager->IsCommentatorSpeaking(), 0);
                    }
                    pod->notify(kMsgLife, -1000000, 0);
                    wrecked = true;
                  }
                  if (race.go && !remarkBegun && gTSoundManager->IsCommentatorSpeaking()) {
                    remarkBegun = true;
                    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                    while (waitForTheRemarksEnd && CommentatorHeard() && std::chrono::steady_clock::now() < deadline)
                      std::this_thread::sleep_for(std::chrono::milliseconds(5));
                  }
                  if (race.go && now - race.go >= 40000) {
                    os::PostWindowClose();
                    closed = true;
                  }
                }
                OneRaceThroughTheMenus(screen, drawn, "Ada", false, race, raced);
              }),
              0);
    EXPECT_TRUE(wrecked) << ::testing::PrintToString(screens);
    return poses;
  }
};

TEST_F(WholeRaceRepeated, EveryBodyMovesTheSameWhetherTheCommentatorIsHeardOutOrNot) {
  CopyDemoGameWithoutClips();
  const std::vector<std::string> busy = RaceWreckedAsARemarkBegins(false);
  const std::vector<std::string> free = RaceWreckedAsARemarkBegins(true);
  ASSERT_EQ(busy.size(), free.size());
  ASSERT_GE(busy.size(), 800u);
  for (size_t i = 0; i < busy.size(); ++i)
    ASSERT_EQ(FirstDifference(busy[i], free[i]), "") << "picture " << i << " after \"go\"";
  // A rock fell meanwhile, where the game's random numbers put it.
  const std::string rock = PoseOf(busy.front(), "rockFallingObjects_0");
  ASSERT_FALSE(rock.empty());
  EXPECT_NE(rock, PoseOf(busy.back(), "rockFallingObjects_0"));
}

}  // namespace
