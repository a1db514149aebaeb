/*
 * Drives the statistics script functions through the script host and compares their text answers
 * with the state left in the pods, the track and the display. SetUp points the engine's globals at
 * the fixture's own track and display, so a script line run by Eval or Run changes objects the
 * test can read directly. Pods must be registered by name before a script can name them. Time
 * moves only when a test advances the fake clock, which makes the expected durations exact.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "core/NameHash.h"
#include "core/Timer.h"
#include "frontend/TInterfaceGame.h"
#include "race/TEntityPod.h"
#include "race/TTrack.h"
#include "script/ScriptFixture.h"
#include "support/FakeClock.h"

namespace {
using scripttest::ScriptTest;

// The statistics' script functions on a race of pods, the first followed by the display.
class RaceStatsScriptTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    InitTimer();
    StartHost();
    gTEntityManager = new TEntityManager;
    gTrack = &track;
    gTInterfaceGame = &display;
    // The addresses of six plain ints serve as distinct texture pointers; the tests only compare
    // them and never read a texture through them.
    for (int i = 0; i < 6; ++i) display.negativeBonusIcons[i] = reinterpret_cast<gfx::Texture*>(&icons[i]);
  }
  void TearDown() override {
    // The display is a member of the fixture and dies with it, so the global pointer is cleared
    // first.
    gTInterfaceGame = nullptr;
    ScriptTest::TearDown();
  }

  // Builds the pod directly instead of through the manager, so its manager pointer and both name
  // tables are filled by hand. The key is the name's hash: names within one test must differ.
  TEntityPod* Pod(const char* name) {
    auto* pod = new TEntityPod(kEntityPod, name, nullptr, nullptr, 0);
    pod->manager = gTEntityManager;
    gTEntityManager->entities.InsertUnique(NameHash64(name), pod);
    gTEntityManager->pods.InsertUnique(NameHash64(name), pod);
    return pod;
  }

  testsupport::FakeClock clock{20000};
  TTrack track;
  TInterfaceGame display;
  int icons[6] = {};
};

TEST_F(RaceStatsScriptTest, StopRaceFinishesEveryPodAndCompletesItsStatistics) {
  TEntityPod* a = Pod("A");
  TEntityPod* b = Pod("B");
  a->StartChronos();
  b->StartChronos();
  clock.Advance(4000);
  EXPECT_EQ(Run("StopRace()"), "");
  for (TEntityPod* pod : {a, b}) {
    EXPECT_EQ(pod->finished, 1);
    EXPECT_EQ(pod->raceClock.stopped, 1);
    EXPECT_EQ(pod->stats.raceTime, 4000u);
    // Neither pod changes rank during the 4000 ms, so the first slot gets the whole race; 100 is a
    // share in percent, not a time.
    EXPECT_EQ(pod->stats.timeOnRank[0], 100u);
  }
  clock.Advance(1000);
  EXPECT_EQ(a->raceClock.Elapsed(), 4000) << "the race clock stays stopped";
}

TEST_F(RaceStatsScriptTest, TheBonusPointSettingsRefuseNegativeValues) {
  EXPECT_EQ(Eval("SetBPKill(3, 70000)"), "1");
  EXPECT_EQ(track.killBonusCount, 3u);
  EXPECT_EQ(track.killBonusWindow, 70000u - 65536u) << "the window is kept in 16 bits";
  EXPECT_EQ(Eval("SetBPKill(0, 5)"), "1") << "0 kills switches the award off";
  EXPECT_EQ(track.killBonusCount, 0u);
  EXPECT_EQ(Eval("SetBPKill(-1, 5)"), "0");
  // The window is checked as well as the count: had this call stored its 2, the next line would
  // not still find 0.
  EXPECT_EQ(Eval("SetBPKill(2, -5)"), "0");
  EXPECT_EQ(track.killBonusCount, 0u);

  EXPECT_EQ(Eval("SetBPOvertaking(4, 9)"), "1");
  EXPECT_EQ(track.overtakeBonusCount, 4u);
  EXPECT_EQ(track.overtakeBonusWindow, 9u);
  EXPECT_EQ(Eval("SetBPOvertaking(-4, 9)"), "0");
  EXPECT_EQ(track.overtakeBonusCount, 4u);

  EXPECT_EQ(Eval("SetBPLoopingSpin(100)"), "1");
  EXPECT_FLOAT_EQ(track.loopingSpinDamageRatio, 1.0f);
  // 100 is accepted and 100.5 is not, so the fraction counts in the range check. Accepted
  // percentages are stored divided by 100: 25 becomes 0.25.
  EXPECT_EQ(Eval("SetBPLoopingSpin(100.5)"), "0");
  EXPECT_EQ(Eval("SetBPLoopingSpin(-1)"), "0");
  EXPECT_EQ(Eval("SetBPLoopingSpin(25)"), "1");
  EXPECT_FLOAT_EQ(track.loopingSpinDamageRatio, 0.25f);

  gTrack = nullptr;
  EXPECT_EQ(Eval("SetBPKill(1, 1)"), "0") << "no track";
}

TEST_F(RaceStatsScriptTest, TheLapCountGoesToTheTrack) {
  EXPECT_EQ(Run("SetNbLap(3)"), "");
  EXPECT_EQ(track.lapCount, 3);
  // Kept as a signed 16-bit count.
  for (const auto& [laps, kept] : {std::pair{-1, -1}, {32768, -32768}, {65539, 3}}) {
    // Values wrap modulo 65536: 32768 - 65536 = -32768 and 65539 - 65536 = 3. Unlike the bonus
    // settings, a negative count is accepted.
    Run("SetNbLap(" + std::to_string(laps) + ")");
    EXPECT_EQ(track.lapCount, kept) << laps;
  }
  gTrack = nullptr;
  EXPECT_EQ(Run("SetNbLap(5)"), "") << "no track: nothing";
}

TEST_F(RaceStatsScriptTest, ANegativeBonusIsCountedAndShownForTheFollowedPod) {
  TEntityPod* followed = Pod("Followed");
  TEntityPod* other = Pod("Other");
  display.pod = followed;
  EXPECT_EQ(Eval("AddBonusNeg(2, 'Followed')"), "1");
  EXPECT_EQ(Eval("AddBonusNeg(2, 'Followed')"), "1");
  EXPECT_EQ(followed->stats.negativeBonusCounters[2], 2u);
  EXPECT_EQ(display.negIconSlots[0].texture, display.negativeBonusIcons[2]);
  EXPECT_EQ(display.negIconSlots[0].value, 2);
  EXPECT_EQ(Count("----------------------------------------------------> BN[2] (2) !"), 1);

  EXPECT_EQ(Eval("AddBonusNeg(5, 'Other')"), "1");
  EXPECT_EQ(other->stats.negativeBonusCounters[5], 1u);
  // This also shows that the two earlier awards of type 2 shared the first slot.
  EXPECT_EQ(display.negIconSlots[1].texture, nullptr) << "another pod's bonus is not shown";

  // Types run from 0 to 5, one per icon, so 6 is the first one refused.
  EXPECT_EQ(Eval("AddBonusNeg(6, 'Other')"), "0");
  EXPECT_TRUE(log.Contains("Error in AddBonusNeg(): Unknown negative bonus type (6) !\n"));
  EXPECT_EQ(Eval("AddBonusNeg(0, 'Nobody')"), "0");
  EXPECT_TRUE(log.Contains("Error in AddBonusNeg(): Cannot get the pod 'Nobody' !\n"));
}

TEST_F(RaceStatsScriptTest, LiveStatisticsByKind) {
  TEntityPod* pod = Pod("P");
  pod->stats.kills = 3;
  pod->stats.topSpeed = 251.9f;
  pod->stats.averageSpeed = 120.5f;
  pod->stats.negativeBonusesUsed = 4;
  pod->stats.rating = 77;
  pod->stats.longestLife = 65000;
  EXPECT_EQ(Eval("GetPodStatImmediate('P', 1)"), "-1") << "no lap yet, though the stored time is set";
  EXPECT_EQ(pod->stats.bestLapTime, 1209600000u);
  pod->stats.bestLapTime = 61234;
  pod->stats.lastLapTime = 62000;
  // The lap times are reported only once these flags are set; before that the answer is -1
  // whatever time is stored.
  pod->stats.bestLapSet = pod->stats.lastLapSet = 1;
  struct Case {
    int kind;
    const char* value;
  };
  // Speeds lose their fraction, 251.9 giving 251 and 120.5 giving 120. Kinds 5, 10 and 12 answer
  // -1, the same as an unknown pod.
  const Case cases[] = {{0, "3"},  {1, "61234"}, {2, "62000"}, {3, "251"}, {4, "120"}, {5, "-1"},
                        {8, "4"},  {9, "77"},    {10, "-1"},   {11, "65000"}, {12, "-1"}};
  for (const Case& c : cases)
    EXPECT_EQ(Eval("GetPodStatImmediate('P', " + std::to_string(c.kind) + ")"), c.value) << c.kind;
  EXPECT_EQ(Eval("GetPodStatImmediate('Nobody', 0)"), "-1");

  // A speed beyond the integers stops at their ends (the largest reads as the float 2^31); NaN reads 0.
  const std::pair<float, const char*> extremes[] = {
      {1e30f, "2147483648"}, {-1e30f, "-2147483648"}, {INFINITY, "2147483648"}, {NAN, "0"}};
  for (const auto& [speed, value] : extremes) {
    pod->stats.topSpeed = pod->stats.averageSpeed = speed;
    EXPECT_EQ(Eval("GetPodStatImmediate('P', 3)"), value) << speed;
    EXPECT_EQ(Eval("GetPodStatImmediate('P', 4)"), value) << speed;
  }
}

}  // namespace
