// The saved data in memory: competitors' points, the player's counts and the best values that a
// finished race folds in.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frontend/TBackupPC.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "race/TGameMode.h"
#include "race/TTrack.h"
#include "support/LogCapture.h"

namespace {

TEST(Backup, ANewObjectHoldsTheDefaultsOfAFirstRun) {
  TBackupPC backup;
  EXPECT_EQ(backup.soundVolume, 100);
  EXPECT_EQ(backup.musicVolume, 100);
  EXPECT_EQ(backup.voiceOn, 1);
  EXPECT_FLOAT_EQ(backup.clippingRatio, 0.5f);
  for (const TTrackBest& record : backup.bestArcade) {
    EXPECT_STREQ(record.trackName, "");
    for (const TTrackBestSlot& slot : record.slots) EXPECT_EQ(slot.value, 0);
  }
  for (int32_t state : backup.game.trackState) EXPECT_EQ(state, -1);
  EXPECT_EQ(backup.game.catastrophePreviousWin, 1);
  for (int i = 0; i < kCompetitors; ++i) EXPECT_EQ(backup.game.competitors[i].oldScore, -(i + 1));
}

TEST(Backup, PlayerCountsAreTheBaseCountsPlusTheUnlockedOnes) {
  TBackupPC backup;
  backup.ComputePlayerInfo();
  EXPECT_EQ(backup.playerInfo.podsAvailable, 8);
  EXPECT_EQ(backup.playerInfo.attackModulesAvailable, 3);
  EXPECT_EQ(backup.playerInfo.defenceModulesAvailable, 3);
  EXPECT_EQ(backup.playerInfo.speedModulesAvailable, 3);
  backup.game.podUnlocks[0] = backup.game.podUnlocks[3] = 1;
  backup.game.speedUnlocks[2] = 5;  // any non-zero flag counts
  backup.game.defenceUnlocks[1] = 1;
  backup.ComputePlayerInfo();
  EXPECT_EQ(backup.playerInfo.podsAvailable, 10);
  EXPECT_EQ(backup.playerInfo.attackModulesAvailable, 3);
  EXPECT_EQ(backup.playerInfo.defenceModulesAvailable, 4);
  EXPECT_EQ(backup.playerInfo.speedModulesAvailable, 4);
}

TEST(Backup, CompetitorsTakeFreeRecordsAndSortByScoreKeepingTiesInOrder) {
  TBackupPC backup;
  testsupport::LogCapture log;
  const char* names[] = {"A", "B", "C", "D", "E", "F", "G", "H"};
  const int32_t points[] = {5, 9, 5, 1, 9, 0, 5, 2};
  for (int i = 0; i < 8; ++i) ASSERT_EQ(backup.AddPointToPod(names[i], points[i]), 1);
  EXPECT_EQ(backup.AddPointToPod("A", 3), 1);  // A: 8, its old score 5
  EXPECT_EQ(backup.AddPointToPod("Ninth", 1), 0);
  EXPECT_TRUE(log.Contains("BACKUP ERROR in TBackup::AddPointToPod(): The pod 'Ninth' cannot be found !"));
  EXPECT_EQ(backup.AddPointToPod(nullptr, 1), 0);
  backup.SortCompetitor();
  std::string order;
  for (int rank = 1; rank <= 8; ++rank) order += backup.GetPodNameAtRank(rank);
  EXPECT_EQ(order, "BEACGHDF");
  EXPECT_EQ(backup.GetPodScoreAtRank(3), 8);
  EXPECT_EQ(backup.GetPodOldScoreAtRank(3), 5);
  for (int32_t rank : {0, 9}) {
    EXPECT_EQ(backup.GetPodNameAtRank(rank), nullptr);
    EXPECT_EQ(backup.GetPodScoreAtRank(rank), 0);
  }
  EXPECT_TRUE(log.Contains("BACKUP ERROR in TBackup::GetPodNameAtRank(): Rank (9) is out of range !"));
  EXPECT_EQ(backup.ResetPodScore("C"), 1);
  EXPECT_EQ(backup.GetPodScoreAtRank(4), 0);
  EXPECT_EQ(backup.GetPodOldScoreAtRank(4), -4);  // from its place after the sort
  EXPECT_EQ(backup.ResetPodScore("Nobody"), 0);
}

// A race: a mode, a track, the number of pods that raced it and the first player's pod with its
// statistics; a race time of 0 stands for a race left before the finish.
class TrackBest : public ::testing::Test {
 protected:
  TrackBest() {
    gTEntityManager = &manager;
    manager.player1 = &pod;
    gTBackup = &backup;
    SetBackupName(backup.playerInfo.playerName, "Ann");
  }
  ~TrackBest() override {
    gTEntityManager = nullptr;
    gTGameMode = nullptr;
    gTrack = nullptr;
    gTBackup = nullptr;
    manager.player1 = nullptr;
  }
  int Race(int8_t mode, const char* trackName, uint32_t lap, uint32_t time, uint32_t kills, int32_t audience,
           uint8_t rank, uint16_t pods = 4) {
    TGameMode gameMode(mode);
    TTrack track;
    track.podCount = pods;
    gameMode.SetTrackName(trackName);
    gTGameMode = &gameMode;
    gTrack = &track;
    pod.stats.bestLapTime = lap;
    pod.stats.bestLapSet = lap != kNoLapTime;
    pod.stats.raceTime = time;
    pod.finished = time != 0;
    pod.stats.kills = kills;
    pod.stats.rating = audience;
    pod.rank = rank;
    const int result = backup.UpdateTrackBest();
    gTGameMode = nullptr;
    gTrack = nullptr;
    return result;
  }
  std::string Holder(const TTrackBest& record) {
    std::string out;
    for (const TTrackBestSlot& slot : record.slots) out += std::string(slot.playerName) + ":" + std::to_string(slot.value) + " ";
    return out;
  }
  TEntityManager manager;
  TEntityPod pod{kEntityPod, "Player1", nullptr, "", 0x09};
  TBackupPC backup;
};

TEST_F(TrackBest, TheFirstRaceFillsEverySlotAndLaterOnesOnlyStrictlyBetterValues) {
  ASSERT_EQ(Race(2, "Ring", 90000, 300000, 0, 10, 8), 1);
  EXPECT_STREQ(backup.bestArcade[0].trackName, "Ring");
  EXPECT_EQ(Holder(backup.bestArcade[0]), "Ann:90000 Ann:300000 Ann:0 Ann:10 Ann:8 ");
  SetBackupName(backup.playerInfo.playerName, "Bob");
  // Better lap and kills, equal race time, worse audience, better rank.
  ASSERT_EQ(Race(2, "Ring", 80000, 300000, 2, 5, 3), 1);
  EXPECT_EQ(Holder(backup.bestArcade[0]), "Bob:80000 Ann:300000 Bob:2 Ann:10 Bob:3 ");
  // A lap time that never came (kNoLapTime) is not better than a real one.
  ASSERT_EQ(Race(2, "Ring", kNoLapTime, 200000, 0, 0, 8), 1);
  EXPECT_EQ(backup.bestArcade[0].slots[kBestLap].value, 80000);
  EXPECT_EQ(backup.bestArcade[0].slots[kBestRaceTime].value, 200000);
  // A race left before its finish keeps nothing, its laps and its place neither; the next
  // finished one takes the free record.
  ASSERT_EQ(Race(2, "Ring", 10000, 0, 9, 99, 1), 1);
  EXPECT_EQ(Holder(backup.bestArcade[0]), "Bob:80000 Bob:200000 Bob:2 Ann:10 Bob:3 ");
  ASSERT_EQ(Race(2, "Left", kNoLapTime, 0, 1, 1, 1), 1);
  EXPECT_STREQ(backup.bestArcade[1].trackName, "");
  ASSERT_EQ(Race(2, "Left", 99000, 500000, 0, 0, 8), 1);
  EXPECT_EQ(Holder(backup.bestArcade[1]), "Bob:99000 Bob:500000 Bob:0 Bob:0 Bob:8 ");
  EXPECT_STREQ(backup.bestCareer[0].trackName, "");  // other modes untouched
}

TEST_F(TrackBest, AFullTableRefusesANewTrackAndOtherModesHaveNoTable) {
  testsupport::LogCapture log;
  for (int i = 0; i < kArcadeTracks; ++i) ASSERT_EQ(Race(2, ("T" + std::to_string(i)).c_str(), 1, 1, 1, 1, 1), 1);
  EXPECT_EQ(Race(2, "Eighth", 1, 1, 1, 1, 1), 0);
  EXPECT_TRUE(log.Contains("Cannot update the best values for the track 'Eighth' (bad track number for this mode) !"));
  EXPECT_EQ(Race(2, "T3", 1, 1, 9, 100, 1), 1);  // a known track still updates
  EXPECT_EQ(Race(5, "T3", 1, 1, 1, 1, 1), 0);
  EXPECT_TRUE(log.Contains("BACKUP ERROR in TBackup::UpdateTrackBest(): No best values for the mode '5' !"));
  manager.player1 = nullptr;
  EXPECT_EQ(Race(2, "T3", 1, 1, 1, 1, 1), 0);
  EXPECT_TRUE(log.Contains("Cannot find the pod player 1 to initialize the best values for the track 'T3' !"));
}

// A race alone keeps its bests apart from the races against opponents, and no rank: it is first
// of one.
TEST_F(TrackBest, ARaceAloneKeepsItsOwnRecordWithoutARank) {
  ASSERT_EQ(Race(2, "Ring", 90000, 300000, 0, 10, 1, 1), 1);
  EXPECT_STREQ(backup.bestArcade[0].trackName, "Ring ALONE");
  EXPECT_EQ(Holder(backup.bestArcade[0]), "Ann:90000 Ann:300000 Ann:0 Ann:10 :0 ");
  ASSERT_EQ(Race(2, "Ring", 95000, 310000, 0, 5, 3), 1);
  EXPECT_STREQ(backup.bestArcade[1].trackName, "Ring");
  EXPECT_EQ(Holder(backup.bestArcade[1]), "Ann:95000 Ann:310000 Ann:0 Ann:5 Ann:3 ");
  EXPECT_EQ(Holder(backup.bestArcade[0]), "Ann:90000 Ann:300000 Ann:0 Ann:10 :0 ") << "the race alone's untouched";
}

TEST_F(TrackBest, CatastropheKeepsThePlayersBestAudienceBesideTheModesTable) {
  for (int i = 0; i < kCatastropheTracks; ++i) ASSERT_EQ(Race(3, ("C" + std::to_string(i)).c_str(), 1, 1, 1, 40, 1), 1);
  EXPECT_EQ(Race(3, "C2", 1, 1, 1, 30, 1), 1);
  EXPECT_EQ(backup.game.catastropheAudience[2].bestAudience, 40);
  EXPECT_EQ(Race(3, "C2", 1, 1, 1, 70, 1), 1);
  EXPECT_EQ(backup.game.catastropheAudience[2].bestAudience, 70);
  EXPECT_STREQ(backup.game.catastropheAudience[2].trackName, "C2");
  // A seventh track: neither table has room.
  testsupport::LogCapture log;
  EXPECT_EQ(Race(3, "C6", 1, 1, 1, 50, 1), 0);
  EXPECT_TRUE(log.Contains("Cannot update the player best audimat for the track 'C6' (TRACK_CATA_NUM=6) !"));
  // A new player game has room again for the audience, not the mode's table.
  backup.ResetPlayerGame();
  EXPECT_EQ(Race(3, "C6", 1, 1, 1, 50, 1), 0);
  EXPECT_STREQ(backup.game.catastropheAudience[0].trackName, "C6");
  EXPECT_EQ(backup.game.catastropheAudience[0].bestAudience, 50);
}

}  // namespace
