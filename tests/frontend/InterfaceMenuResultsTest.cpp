// The last race's results as the result screens read them from the menus.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/NameHash.h"
#include "frontend/TInterfaceMenu.h"
#include "support/LogCapture.h"

namespace {

// A menu holding two results: "Player1" with a different value in nearly all fields read here, so
// that a reader taking the wrong field shows up, and "Slow" with the defaults.
class RaceResults : public ::testing::Test {
 protected:
  void SetUp() override {
    TPodRaceStats& s = Row("Player1", 2);
    s.kills = 3;
    s.bestLapTime = 83456;
    s.bestLapSet = 1;
    s.topSpeed = 312.5f;
    s.averageSpeed = 150.05f;
    s.timeInAttack = 20;
    s.timeInSpeed = 70;
    s.timeInDefence = 10;
    s.negativeBonusesUsed = 4;
    // The array counts from 0 and the positions asked for from 1: these two are positions 1 and 8.
    s.timeOnRank[0] = 60;
    s.timeOnRank[7] = 40;
    s.rating = 77;
    s.negativeBonusCounters[5] = 2;
    s.loopingPoints = 1;
    s.shieldHits = 6;
    // 3723004 ms is 1 h, 2 min, 3 s and 4 ms, which checks the zero padding of all the parts after
    // the hours.
    s.raceTime = 3723004;
    s.longestLife = 61000;
    Row("Slow", 1);  // never finished a lap
  }
  // Adds a row to the statistics and one to the finishing order, each with its own count, and
  // returns the statistics to be filled in. Rows are keyed by the hash of the name, which is how
  // the readers find them.
  TPodRaceStats& Row(const char* name, uint8_t rank) {
    const int32_t i = menu.raceStatCount[0]++;
    menu.raceStats[i].key = TNameKey::From(NameHash64(name));
    menu.finishOrder[menu.raceStatCount[1]++].rank = rank;
    return menu.raceStats[i].stats;
  }
  // Turns a null answer into text, since a std::string must not be built from a null pointer.
  std::string Stat(const char* pod, int32_t kind) {
    const char* text = menu.GetPodStat(pod, kind);
    return text ? text : "(null)";
  }
  TInterfaceMenu menu;
};

TEST_F(RaceResults, EachKindOfStatisticHasItsOwnText) {
  // Kinds 12 and -1 lie just outside the known range and give null. Kind 2 is a time that was not
  // set, shown as dashes.
  const struct {
    int32_t kind;
    const char* text;
  } cases[] = {
      {0, "3"},          {1, "0:01:23.456"}, {2, "-:--:--.---"}, {3, "312.50"}, {4, "150.05"},
      {5, "20"},         {6, "70"},          {7, "10"},          {8, "4"},      {9, "77"},
      {10, "1:02:03.004"}, {11, "0:01:01.000"}, {12, "(null)"},  {-1, "(null)"},
  };
  for (const auto& c : cases) EXPECT_EQ(Stat("Player1", c.kind), c.text) << c.kind;
  // Without bestLapSet a lap time of 0 is not shown as a time, whereas an unset speed simply reads
  // 0.00.
  EXPECT_EQ(Stat("Slow", 1), "-:--:--.---");
  EXPECT_EQ(Stat("Slow", 3), "0.00");
}

// A speed kept in the statistics beyond what the hundredths of km/h can count in 32 bits (a body
// flung out of the world, a corrupted value) reads at their end; one that is no number reads 0.
TEST_F(RaceResults, ASpeedBeyondTheIntegersReadsAtTheirEnd) {
  // The end is 2147483647 hundredths, the largest 32-bit signed integer, hence 21474836.47.
  // Converting a larger float or a NaN directly would be undefined, so each needs an answer of its
  // own.
  TPodRaceStats& s = Row("Flung", 3);
  const struct {
    float kmh;
    const char* text;
  } cases[] = {
      {1e30f, "21474836.47"},
      {std::numeric_limits<float>::infinity(), "21474836.47"},
      {std::numeric_limits<float>::quiet_NaN(), "0.00"},
  };
  for (const auto& c : cases) {
    s.topSpeed = s.averageSpeed = c.kmh;
    EXPECT_EQ(Stat("Flung", 3), c.text) << c.kmh;
    EXPECT_EQ(Stat("Flung", 4), c.text) << c.kmh;
  }
}

TEST_F(RaceResults, TheCountReadersFindTheRowByName) {
  EXPECT_EQ(menu.GetStatPodAudimat("Player1"), 77);
  EXPECT_EQ(menu.GetStatRankTime("Player1", 1), 60);
  EXPECT_EQ(menu.GetStatRankTime("Player1", 8), 40);
  EXPECT_EQ(menu.GetBonusNegNum("Player1", 5), 2);
  // Type 0 reads loopingPoints and type 4 shieldHits, the first and last of the range.
  EXPECT_EQ(menu.GetBonusPlusNum("Player1", 0), 1);
  EXPECT_EQ(menu.GetBonusPlusNum("Player1", 4), 6);
  EXPECT_EQ(menu.GetBonusPlusNum("Slow", 4), 0);
}

// The failure value depends on the reader: null for texts, 0 for the rating and the time on a
// rank, -1 for the bonus counts, where 0 is a proper answer.
TEST_F(RaceResults, AnUnknownPodOrAValueOutOfRangeIsLoggedAndGivesTheReadersFailure) {
  testsupport::LogCapture log;
  EXPECT_EQ(menu.GetPodStat(nullptr, 0), nullptr);
  EXPECT_TRUE(log.Contains("Error in TInterfaceMenu::GetPodStat(): 'podName' is NULL !"));
  EXPECT_EQ(menu.GetPodStat("Nobody", 0), nullptr);
  EXPECT_TRUE(log.Contains("Error in TInterfaceMenu::GetPodStat(): Cannot find the pod 'Nobody' !"));
  EXPECT_EQ(menu.GetStatPodAudimat("Nobody"), 0);
  EXPECT_TRUE(log.Contains("Error in TInterfaceMenu::GetStatPodAudimat(): Cannot find the pod 'Nobody' !"));
  // One below and one above the valid positions 1 to 8.
  for (int32_t position : {0, 9}) EXPECT_EQ(menu.GetStatRankTime("Player1", position), 0);
  EXPECT_TRUE(log.Contains("ERROR in TInterfaceMenu::GetStatRankTime(): Invalid position '9' [1; 8] !"));
  EXPECT_EQ(menu.GetBonusNegNum("Player1", 6), -1);
  EXPECT_TRUE(log.Contains("Error in TInterfaceMenu::GetBonusNegNum(): type (6) is out of range [0, 5] !"));
  EXPECT_EQ(menu.GetBonusPlusNum("Player1", 5), -1);
  EXPECT_TRUE(log.Contains("Error in TInterfaceMenu::GetBonusPlusNum(): type (5) is out of range [0, 4] !"));
  EXPECT_EQ(menu.GetBonusNegNum(nullptr, 0), -1);
  EXPECT_EQ(menu.GetBonusPlusNum("Nobody", 0), -1);
}

}  // namespace
