/*
 * Checks the race statistics of a pod: speeds, bonus points for kills, overtaking, loopings and
 * spins, and the shares and rating worked out at the end. The fixture wires a pod to a physical
 * body, a track, a path node and the in-game display, and the tests change those inputs directly.
 * Kill and rank messages and changes of shape or heading take effect in UpdateStatPerFrame, which
 * Frame calls after moving the held clock. End-of-race tests instead pause the chronometers and
 * then call UpdateStatAtEnd, which turns the times into percentages.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ai/TPathNode.h"
#include "core/Timer.h"
#include "frontend/TInterfaceGame.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "physics/PodFixture.h"
#include "physics/TPhyRayController.h"
#include "race/TEntityPod.h"
#include "race/TTrack.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"

namespace {

// One pod on a track, followed by the in-game display, its statistics stepped frame by frame on
// a held clock. Its body is a physical pod whose measured speed, airborne state and shape
// under the first ray the test sets; its model is a bare frame that the test turns.
class PodStatsTest : public physics_test::PodTest {
 protected:
  // The track and the display are made known through their globals before the pod exists, and the
  // physical body is handed to the pod, which frees it.
  PodStatsTest() {
    InitTimer();
    gTrack = &track;
    gTInterfaceGame = &display;
    Write("pod.COL", phyfixtures::ColFile({phyfixtures::ColPart::Box("pod", {-1, -2, -.5f}, {1, 2, .5f}, 0, 6)}));
    TPhyPodParams records[kPodShapeRecords];
    for (int i = 0; i < kPodShapeRecords; ++i) records[i] = Record("pod", i);
    pod = std::make_unique<TEntityPod>(kEntityPod, "P1", nullptr, nullptr, 0);
    body = new TPhyPod("pod.COL", records, gfx::IdentityMatrix(), gTPhyWorld, nullptr);
    pod->phyObject = body;
    pod->clump = gfx::Clump::Create();
    pod->clump->SetFrame(gfx::Frame::Create());
    pod->maxLife = pod->life = 100;
    pod->nearestPathNode = &node;
    display.pod = pod.get();
    for (int i = 0; i < kBonusPointCount; ++i) display.bonusPointIcons[i] = Icon(i);
    // A reset does not touch the clocks, so StartChronos must follow to give them a start.
    pod->ResetStats();
    pod->StartChronos();
  }
  // The icon pointers do not point to real textures and are cleared before the display is
  // destroyed. The clump is destroyed here and its pointer cleared so that the pod's destructor
  // does not meet a freed one; the globals go last, after the pod.
  ~PodStatsTest() override {
    for (gfx::Texture*& icon : display.bonusPointIcons) icon = nullptr;
    gfx::Clump::Destroy(pod->clump);
    pod->clump = nullptr;
    pod.reset();
    gTInterfaceGame = nullptr;
    gTrack = nullptr;
  }

  // Stand-in icon textures: only their addresses count.
  gfx::Texture* Icon(int point) { return reinterpret_cast<gfx::Texture*>(&iconStorage[point]); }
  // The number the display shows with the point's icon, or -1 when it shows none.
  int Shown(int point) const {
    for (const TNegIconSlot& slot : display.negIconSlots)
      if (slot.texture == reinterpret_cast<const gfx::Texture*>(&iconStorage[point])) return slot.value;
    return -1;
  }

  // The clock moves first, so the update sees the time that has passed.
  void Frame(uint64_t ms = 20) {
    clock.Advance(ms);
    pod->UpdateStatPerFrame();
  }
  // Sets the code the pod finds under its first ray. In these tests 3, 4 and 5 are looping shapes,
  // while -1 and 0 are not.
  void Shape(int32_t code) { body->rays[0]->shapeCode = code; }
  // The model turned by angle degrees to the right about its up axis, its at axis starting along z.
  void Face(float angleDeg) {
    // At 90 degrees the at axis is (1, 0, 0) and the right axis (0, 0, -1), so the two stay
    // perpendicular. The axes are written directly, hence the refresh of the flags before the
    // frame takes the matrix.
    const float a = angleDeg * 3.14159265f / 180;
    gfx::Matrix m = gfx::IdentityMatrix();
    m.right = {std::cos(a), 0, -std::sin(a)};
    m.at = {std::sin(a), 0, std::cos(a)};
    gfx::UpdateMatrixFlags(m);
    pod->clump->GetFrame()->Transform(m, gfx::CombineOp::Replace);
  }
  // A jump: take-off facing ahead, one frame per heading, then landing.
  void Jump(std::initializer_list<float> headings, bool land = true) {
    // The take-off needs a frame of its own at heading 0, because the turn is counted from the
    // heading there.
    Face(0);
    body->airborne = 1;
    Frame();
    for (float h : headings) {
      Face(h);
      Frame();
    }
    if (!land) return;
    body->airborne = 0;
    Frame();
  }
  // A kill, and a rank change as the ranking reports it, through the pod's messages.
  void Kill() { pod->notify(kMsgKill, 0, 0); }
  // The new rank is stored before the message goes out, and the message carries the old one, so
  // that the pod can compare the two.
  void Rank(uint8_t rank) {
    const uint8_t old = pod->rank;
    pod->rank = rank;
    pod->notify(kMsgRank, old, 0);
  }

  testsupport::FakeClock clock{100000};
  testsupport::LogCapture log;
  TTrack track;
  TInterfaceGame display;
  TPathNode node;
  // One int for each bonus point, which gives each icon a distinct address.
  int iconStorage[kBonusPointCount] = {};
  std::unique_ptr<TEntityPod> pod;
  TPhyPod* body = nullptr;  // owned by the pod
};

TEST_F(PodStatsTest, AResetStartsEveryFigureAgainButLeavesTheClocks) {
  pod->stats.kills = 3;
  pod->stats.bestLapTime = 5;
  pod->stats.spinPoints = 2;
  pod->stats.killMark = 1;
  pod->stats.rating = 40;
  clock.Advance(500);
  // A copy taken before the reset, so that the clock's start can be compared afterwards. The 500
  // ms already on it must survive too.
  const TGameStopwatch life = pod->stats.lifeClock;
  pod->ResetStats();
  EXPECT_EQ(pod->stats.kills, 0u);
  EXPECT_EQ(pod->stats.bestLapTime, 1209600000u);
  EXPECT_EQ(pod->stats.lastLapTime, 1209600000u);
  EXPECT_EQ(pod->stats.spinPoints, 0u);
  EXPECT_EQ(pod->stats.killMark, -1);
  EXPECT_EQ(pod->stats.rating, 0);
  EXPECT_EQ(pod->stats.previousTrackShape, -2);
  // The race time starts at 1 rather than 0, the same value that a race of no length is given at
  // the end.
  EXPECT_EQ(pod->stats.raceTime, 1u);
  EXPECT_EQ(pod->stats.lifeClock.start, life.start);
  EXPECT_EQ(pod->stats.lifeClock.Elapsed(), 500);
}

TEST_F(PodStatsTest, SpeedsAreTheTopAndTheMeanOfTheFrames) {
  // The highest speed comes in the middle, so neither the first nor the last frame gives the top
  // by chance. The mean is (100 + 300 + 200) / 3 = 200.
  for (float v : {100.0f, 300.0f, 200.0f}) {
    body->speed = v;
    Frame();
  }
  EXPECT_FLOAT_EQ(pod->stats.topSpeed, 300);
  EXPECT_FLOAT_EQ(pod->stats.averageSpeed, 200);
  EXPECT_FLOAT_EQ(pod->stats.frameCount, 3);
}

TEST_F(PodStatsTest, WithTheDefaultsEveryKillGivesAPointTheFrameAfterIt) {
  // The message just opens a series; the point is given by the next frame, which then closes the
  // series by setting the mark to -1.
  Kill();
  EXPECT_EQ(pod->stats.killPoints, 0u);
  Frame();
  EXPECT_EQ(pod->stats.killPoints, 1u);
  EXPECT_EQ(Shown(kBonusPointKill), 1);
  EXPECT_EQ(pod->stats.killMark, -1);
  Kill();
  Frame();
  EXPECT_EQ(pod->stats.killPoints, 2u);
  EXPECT_EQ(Shown(kBonusPointKill), 2) << "the same slot shows the new count";
}

// Two kills within 5 s are needed. The kill mark holds the number of kills before the series
// began, or -1 when none is open.
TEST_F(PodStatsTest, AKillSeriesCountsOnlyWithinItsWindow) {
  track.killBonusCount = 2;
  track.killBonusWindow = 5;
  Kill();
  Frame(4000);
  Kill();
  Frame(900);  // 4.9 s after the first kill
  EXPECT_EQ(pod->stats.killPoints, 1u);

  Kill();
  // 5001 ms are past the window, so this frame closes the series that the third kill opened.
  Frame(5001);  // the window passed before the second kill
  EXPECT_EQ(pod->stats.killMark, -1);
  Kill();
  Frame();
  EXPECT_EQ(pod->stats.killPoints, 1u);
  // The fourth kill came with no series open, so the mark is the three kills before it.
  EXPECT_EQ(pod->stats.killMark, 3) << "the second kill opened a new series";

  track.killBonusCount = 0;  // switched off: the open series closes
  Frame();
  EXPECT_EQ(pod->stats.killMark, -1);
  EXPECT_EQ(pod->stats.killPoints, 1u);
}

// The mark keeps the rank from which the series began. From 5 to 3 in 6000 ms is two places within
// the window and gives a point.
TEST_F(PodStatsTest, OvertakingTwoPlacesWithinTheWindowGivesAPoint) {
  pod->rank = 5;
  Rank(4);
  Frame(3000);
  Rank(3);
  Frame(3000);
  EXPECT_EQ(pod->stats.overtakingPoints, 1u);
  EXPECT_EQ(Shown(kBonusPointOvertaking), 1);
  EXPECT_EQ(pod->stats.overtakingMark, -1);

  pod->rank = 5;
  Rank(4);
  Frame();
  Rank(6);  // lost two places: the series stays open until its window passes
  // The series has been open for 6020 ms here and for 7021 ms after the next long frame; the
  // window ends between the two.
  Frame(6000);
  EXPECT_EQ(pod->stats.overtakingMark, 5);
  Frame(1001);
  EXPECT_EQ(pod->stats.overtakingMark, -1);
  EXPECT_EQ(pod->stats.overtakingPoints, 1u);
}

TEST_F(PodStatsTest, ALoopingCountsPastAProgressOf100KeepingTheLifeTheTrackAllows) {
  struct Case {
    int32_t progress;  // gained between entry and exit
    float lifeLost;
    float ratio;
    uint32_t points;
  };
  // The progress gained must exceed 100. With a ratio of 0 the loss of a single point of life
  // spoils the looping; with 0.4 a loss of 40 out of 100 is still allowed and 41 is not.
  const Case cases[] = {{100, 0, 0, 0}, {101, 0, 0, 1}, {101, 1, 0, 0}, {500, 40, 0.4f, 1}, {500, 41, 0.4f, 0}};
  for (const Case& c : cases) {
    pod->ResetStats();
    pod->life = 100;
    track.loopingSpinDamageRatio = c.ratio;
    node.progress = 1000;
    // A frame off the looping comes first, so that the next one sees the shape change and records
    // the entry.
    Shape(-1);
    Frame();
    Shape(3);
    Frame();
    EXPECT_EQ(pod->stats.loopingEntryProgress, 1000);
    node.progress += c.progress;
    pod->life -= c.lifeLost;
    Shape(-1);
    Frame();
    EXPECT_EQ(pod->stats.loopingPoints, c.points) << c.progress << " " << c.lifeLost << " " << c.ratio;
    // Leaving clears both entry marks, whether the looping counted or not.
    EXPECT_EQ(pod->stats.loopingEntryProgress, -1);
    EXPECT_FLOAT_EQ(pod->stats.lifeAtLoopingEntry, -1.0f);
  }
}

// The change from shape 3 to shape 4 moves the entry from 1000 to 1080. The 70 gained since then
// are too few, although 150 since the first entry would have counted.
TEST_F(PodStatsTest, AnotherLoopingShapeEntersTheLoopingAgain) {
  node.progress = 1000;
  Shape(3);
  Frame();
  node.progress = 1080;
  Shape(4);
  Frame();
  EXPECT_EQ(pod->stats.loopingEntryProgress, 1080);
  node.progress = 1150;  // 150 since the first entry, 70 since the second
  Shape(0);
  Frame();
  EXPECT_EQ(pod->stats.loopingPoints, 0u);
}

TEST_F(PodStatsTest, ALoopingLeftWithoutAPathNodeOrAfterADeathCountsNothing) {
  node.progress = 1000;
  Shape(5);
  Frame();
  // Without a path node there is no progress to compare with the entry.
  pod->nearestPathNode = nullptr;
  Shape(-1);
  Frame();
  EXPECT_EQ(pod->stats.loopingPoints, 0u);

  pod->nearestPathNode = &node;
  Shape(5);
  Frame();
  // Drops the entry mark but records the current shape. The next frame therefore does not see a
  // new entry, and the 1000 of progress gained before leaving counts for nothing.
  pod->ResetStatMarks();
  EXPECT_EQ(pod->stats.previousTrackShape, 5) << "the shape the pod is on";
  node.progress = 2000;
  Shape(-1);
  Frame();
  EXPECT_EQ(pod->stats.loopingPoints, 0u);
}

TEST_F(PodStatsTest, SpinsInTheAir) {
  struct Case {
    const char* what;
    std::vector<float> headings;
    bool land;
    uint32_t points;
  };
  // Each heading lies in the middle of a quarter: 45 in 1, 135 in 2, 225 in 3 and 315 in 4. Going
  // left, -135 is the same as 225 and -225 the same as 135, so the quarters come in reverse.
  // Landing three quarters into a turn is enough for a point, and in the air the point is given on
  // reaching the last quarter.
  const Case cases[] = {
      {"right to quarter 3, landing", {45, 135, 225}, true, 1},
      {"right to quarter 2, landing", {45, 135}, true, 0},
      {"left through quarters 3 and 2, landing", {-135, -225}, true, 1},
      {"a whole turn right, in the air", {45, 135, 225, 315}, false, 1},
      {"a whole turn left, in the air", {-45, -135, -225, -315}, false, 1},
      {"two whole turns right", {45, 135, 225, 315, 405, 495, 585, 675}, false, 2},
      {"right and back", {45, 135, 45, -45}, true, 0},
  };
  for (const Case& c : cases) {
    pod->ResetStats();
    // A case may end in the air, so a frame on the ground comes before the next take-off.
    body->airborne = 0;
    Frame();
    Jump({}, false);
    for (float h : c.headings) {
      Face(h);
      Frame();
    }
    if (c.land) {
      body->airborne = 0;
      Frame();
      EXPECT_FLOAT_EQ(pod->stats.lifeAtTakeOff, -1.0f) << c.what;
    }
    EXPECT_EQ(pod->stats.spinPoints, c.points) << c.what;
  }
  // The count of the sixth case: the last case gave no point, and a reset of the statistics does
  // not clear the display.
  EXPECT_EQ(Shown(kBonusPointSpin), 2);
}

// The ratio of 0.1 allows a loss of 10 out of 100. The second turn is held against the life at
// take-off, so a loss of 11 denies it a point while the first point stays.
TEST_F(PodStatsTest, ASpinIsMeasuredFromTheLifeAtTakeOff) {
  track.loopingSpinDamageRatio = 0.1f;
  Jump({45, 135, 225, 315}, false);
  EXPECT_EQ(pod->stats.spinPoints, 1u);
  pod->life = 89;  // 11 % lost since take-off
  for (float h : {405.0f, 495.0f, 585.0f, 675.0f}) {
    Face(h);
    Frame();
  }
  EXPECT_EQ(pod->stats.spinPoints, 1u);
  EXPECT_FLOAT_EQ(pod->stats.lifeAtTakeOff, 100);
}

TEST_F(PodStatsTest, WithoutAFrameMatrixAJumpIsNotWatched) {
  gfx::Clump::Destroy(pod->clump);
  pod->clump = nullptr;
  body->airborne = 1;
  Frame();
  EXPECT_TRUE(log.Contains("Error in TEntityPod::UpdateStatPerFrame(): Cannot get the ltm matrix for the pod 'P1' !"));
  // The pod is not marked as airborne, so the frame on the ground below is not taken for a
  // landing.
  EXPECT_EQ(pod->stats.wasAirborne, 0);
  body->airborne = 0;
  Frame();
  EXPECT_EQ(pod->stats.spinPoints, 0u);
}

// The end of the race, as StopRace brings it: the chronometers paused, then the statistics
// completed.
TEST_F(PodStatsTest, ModuleTimesOfThreeMillisecondsEach) {
  pod->StartChronos();
  pod->stats.timeInAttack = 1;
  pod->stats.timeInSpeed = 1;
  pod->activeModule = kModuleDefence;
  clock.Advance(2);
  // Restarted after 2 ms, so that only the last millisecond falls to the active defence module.
  // Each share is then 1 of 3, or 33 %, and the missing 1 % is given to a single module.
  pod->stats.moduleTimeClock.Start();
  clock.Advance(1);
  pod->PauseChronos();
  pod->UpdateStatAtEnd();
  EXPECT_EQ(pod->stats.raceTime, 3u);
  EXPECT_EQ(pod->stats.timeInAttack, 33u);
  EXPECT_EQ(pod->stats.timeInSpeed, 33u);
  EXPECT_EQ(pod->stats.timeInDefence, 34u) << "attack is not above speed: the remainder goes to defence";
}

TEST_F(PodStatsTest, TheModuleRemainderGoesToTheLargestOfAttackThenSpeed) {
  struct Case {
    uint32_t attack, speed, defence;  // ms of a 300 ms race
    uint32_t expected[3];
  };
  // In the first row 110 of 300 ms is 36 % once the fraction is dropped, and 33 and 30 bring the
  // sum to 99; the missing 1 makes attack 37. The last row adds up to 100 and has nothing to hand
  // out.
  const Case cases[] = {{110, 100, 90, {37, 33, 30}}, {100, 110, 90, {33, 37, 30}}, {0, 0, 300, {0, 0, 100}},
                        {150, 150, 0, {50, 50, 0}}};
  for (const Case& c : cases) {
    pod->StartChronos();
    pod->stats.timeInAttack = c.attack;
    pod->stats.timeInSpeed = c.speed;
    pod->stats.timeInDefence = c.defence;
    clock.Advance(300);
    pod->PauseChronos();
    // An empty, stopped clock keeps the end from adding further time to the active module.
    pod->stats.moduleTimeClock = {};
    pod->stats.moduleTimeClock.stopped = 1;
    pod->UpdateStatAtEnd();
    EXPECT_EQ(pod->stats.timeInAttack, c.expected[0]) << c.attack << " " << c.speed << " " << c.defence;
    EXPECT_EQ(pod->stats.timeInSpeed, c.expected[1]) << c.attack << " " << c.speed << " " << c.defence;
    EXPECT_EQ(pod->stats.timeInDefence, c.expected[2]) << c.attack << " " << c.speed << " " << c.defence;
  }
}

TEST_F(PodStatsTest, RankTimesOfARaceOfAMinute) {
  pod->stats.timeOnRank[0] = 30000;
  pod->stats.timeOnRank[1] = 20000;
  pod->rank = 3;
  pod->StartChronos();
  clock.Advance(50000);
  // Restarted after 50 s, so that only the last 10 s go to rank 3.
  pod->stats.rankClock.Start();
  clock.Advance(10000);
  pod->PauseChronos();
  pod->UpdateStatAtEnd();
  EXPECT_EQ(pod->stats.raceTime, 60000u);
  // 50, 33 and 16 % make 99 once the fractions are dropped, and the missing 1 goes to the first
  // rank.
  const uint32_t expected[8] = {51, 33, 16, 0, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(pod->stats.timeOnRank[i], expected[i]) << "rank " << i + 1;
}

TEST_F(PodStatsTest, ARankOutOfRangeIsLoggedAndItsTimeDropped) {
  // There are eight rank times, for ranks 1 to 8, so the 1000 ms spent at rank 9 have no place to
  // go. The 1000 ms set for rank 2 are then the whole race.
  pod->rank = 9;
  pod->StartChronos();
  clock.Advance(1000);
  pod->stats.timeOnRank[1] = 1000;
  pod->PauseChronos();
  pod->UpdateStatAtEnd();
  EXPECT_TRUE(log.Contains("ERROR in TEntityPod::UpdateStatAtEnd(): The rank '9' is out of range [1, 8] !"));
  EXPECT_EQ(pod->stats.timeOnRank[1], 100u);
}

TEST_F(PodStatsTest, ARaceTimeOfZeroCountsAsOne) {
  pod->StartChronos();
  pod->PauseChronos();
  pod->UpdateStatAtEnd();
  EXPECT_EQ(pod->stats.raceTime, 1u);
  // No rank has any time, so the whole 100 is remainder and falls to the first rank.
  EXPECT_EQ(pod->stats.timeOnRank[0], 100u);
}

TEST_F(PodStatsTest, TheRatingHalvesTheShareOfLifeAndOfTimeLeft) {
  struct Case {
    uint32_t limit, calibrate, raceTime;
    float life, maxLife;
    int32_t rating;
  };
  // The rating is the mean of two percentages: the life left, and the time left over the
  // calibration, held between 0 and 100. In the third row 30000 of 60000 gives 50 and the life
  // gives 50, hence 50. In the fifth the life share is -20, so (-20 + 100) / 2 = 40.
  const Case cases[] = {
      {0, 1000, 5000, 80, 100, 40},          // no limit: no time left
      {60000, 10000, 30000, 100, 100, 100},  // more time left than the calibration
      {60000, 60000, 30000, 50, 100, 50},    // half the calibration left
      {60000, 10000, 70000, 100, 100, 50},   // over the limit
      {60000, 10000, 30000, -20, 100, 40},   // a life below 0 lowers the rating
      {0, 0, 30000, 100, 100, 100},          // no calibration: full time marks
      {0, 1000, 30000, 50, 0, 0},            // no maximum life: no life share
  };
  for (const Case& c : cases) {
    display.totalLimitTime = c.limit;
    display.calibrateTime = c.calibrate;
    pod->stats.raceTime = c.raceTime;
    pod->life = c.life;
    pod->maxLife = c.maxLife;
    EXPECT_EQ(pod->ComputeRating(), 1);
    EXPECT_EQ(pod->stats.rating, c.rating) << c.limit << " " << c.calibrate << " " << c.raceTime << " " << c.life;
  }
  // Without a display there are no time limits to read: the call returns 0 and leaves the 0 of the
  // last row in place.
  gTInterfaceGame = nullptr;
  EXPECT_EQ(pod->ComputeRating(), 0);
  EXPECT_EQ(pod->stats.rating, 0) << "kept as it was";
}

TEST_F(PodStatsTest, TheEndRatesALivingPodAndKeepsItsLongestLife) {
  // No calibration gives the full time mark, so the rating is (60 + 100) / 2 = 80.
  display.calibrateTime = 0;
  pod->life = 60;
  pod->StartChronos();
  clock.Advance(7000);
  pod->stats.longestLife = 5000;
  pod->PauseChronos();
  pod->UpdateStatAtEnd();
  EXPECT_EQ(pod->stats.rating, 80);
  EXPECT_EQ(pod->stats.longestLife, 7000u);

  pod->ResetStats();
  // The life clock still holds its 7000 ms, since a reset leaves it alone. The longest life
  // staying 0 shows that the end does not record it for a dead pod.
  pod->dead = 1;
  pod->UpdateStatAtEnd();
  EXPECT_EQ(pod->stats.rating, 0) << "a dead pod is not rated";
  EXPECT_EQ(pod->stats.longestLife, 0u);
}

TEST_F(PodStatsTest, TheLongestLifeIsTheLongestReadingOfTheLifeClock) {
  clock.Advance(3000);
  EXPECT_EQ(pod->UpdateMaxChrono(), 1);
  EXPECT_EQ(pod->stats.longestLife, 3000u);
  // A new life of 1000 ms is shorter than the 3000 recorded, so the record stands.
  pod->stats.lifeClock.Start();
  clock.Advance(1000);
  pod->UpdateMaxChrono();
  EXPECT_EQ(pod->stats.longestLife, 3000u);
}

}  // namespace
