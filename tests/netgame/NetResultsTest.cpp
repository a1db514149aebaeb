#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <string>
#include <vector>

#include "FakeNetLink.h"
#include "netgame/NetDupLink.h"
#include "netgame/NetPlayers.h"
#include "netgame/NetRaceState.h"
#include "netgame/NetWait.h"
#include "netgame/TNetSessionHandler.h"
#include "netgame/TNetworkManager.h"

namespace {

TFakeNetLink* gResultsLink = nullptr;

TNetLink* MakeResultsLink() {
  gResultsLink = new TFakeNetLink;
  gResultsLink->station = 2;  // a client: terminate sends no quit burst
  return gResultsLink;
}

struct TRow {
  int32_t raceTime, flagTime, out;
};

// A finished race of as many players as rows, seen from the local player.
class NetResults : public ::testing::Test {
 protected:
  void SetUp() override {
    gNetLinkFactory = MakeResultsLink;
    ASSERT_EQ(TNetworkManager::init(), 1);
    // init keeps the players' totals: each case starts from players who raced nothing yet.
    for (TNetPlayerRecord& r : gNetPlayers) r = {};
  }
  void TearDown() override {
    TNetworkManager::terminate();
    gNetLinkFactory = CreateNetDupLink;
  }
  void Race(int32_t type, const std::vector<TRow>& rows, int32_t local = 1) {
    gNetGameType = type;
    gNetLocalPlayer = local;
    gNetResultPlayers = (1u << rows.size()) - 1;
    gNetRaceCompleted = 1;
    gNetTotalRanked = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
      TNetPlayerRecord& r = gNetPlayers[i];
      std::snprintf(r.name, sizeof r.name, "P%zu", i + 1);
      r.raceTime = rows[i].raceTime;
      r.flagTime = rows[i].flagTime;
      r.out = rows[i].out;
      r.totalRaceTime += rows[i].raceTime;
      r.totalFlagTime += rows[i].flagTime;
      r.rank = 0;
    }
  }
  // The names of the rows the result screen reads, in order.
  static std::vector<std::string> RaceTable() {
    std::vector<std::string> names;
    TNetworkManager::computeRaceRanking();
    for (uint32_t row = 0; TNetworkManager::getResult(row); ++row) names.emplace_back(gNetResult.name);
    return names;
  }
  static void Receive(uint32_t from, const std::string& text) {
    gNetSessionHandler->ReceiveMessages(from, static_cast<uint32_t>(text.size() + 1),
                                        reinterpret_cast<const uint8_t*>(text.c_str()));
  }
  // The host's deal of itself, station 2 (this one) and station 3, as station 2 hears it.
  static void HearTheDealOfThree() {
    Receive(1, ":\x01\x01\x01\x01Host");
    Receive(1, ":\x02\x02\x01\x02" "Client");
    Receive(1, ":\x03\x03\x01\x03Third");
    Receive(1, "!0");
  }
  // Station 2 (this one) starts the race of the host's deal of three in a SOLO game, station 3
  // started before it.
  static void StartTheRaceOfThree() {
    gResultsLink->stations = 3;
    gNetGameType = 1;
    gNetLocalPlayer = 2;
    HearTheDealOfThree();
    Receive(3, ">");
    TNetworkManager::gameInit();
  }
  // Its player finishes in that time; its results wait may run out.
  static void Finish(int32_t raceTime, bool waitRunsOut) {
    gNetRaceCompleted = 1;
    TNetworkManager::endGame();
    if (waitRunsOut) NetWaitRunOut();
    TNetworkManager::sendLocalResults(raceTime);
  }
  // The rows of the race's result screen or of the game's, as the results menu reads them at each frame.
  static std::vector<std::string> Screen(bool game = false) {
    std::vector<std::string> rows;
    game ? TNetworkManager::computeTotalRanking() : TNetworkManager::computeRaceRanking();
    for (uint32_t row = 0; TNetworkManager::getResult(row); ++row)
      rows.push_back(std::string(gNetResult.name) + " " +
                     std::to_string(game ? gNetResult.totalRaceTime : gNetResult.raceTime));
    return rows;
  }
  static std::vector<std::string> TotalTable() {
    std::vector<std::string> names;
    TNetworkManager::computeTotalRanking();
    for (uint32_t row = 0; TNetworkManager::getResult(row); ++row) names.emplace_back(gNetResult.name);
    return names;
  }
};

using Names = std::vector<std::string>;

TEST_F(NetResults, RaceRankingOfEachGameType) {
  struct TCase {
    const char* what;
    int32_t type;
    std::vector<TRow> rows;
    Names expected;
  };
  const TCase cases[] = {
      {"SOLO: least time first, a tie to the higher number", 1,
       {{90000, 0, 0}, {85000, 0, 0}, {85000, 0, 0}}, {"P3", "P2", "P1"}},
      {"SOLO: a dropped-out player last", 1, {{70000, 0, 0}, {50000, 0, 1}, {60000, 0, 0}}, {"P3", "P1", "P2"}},
      {"SOLO: a race time of 0 is no finish, its death heard or not", 1,
       {{70000, 0, 0}, {0, 0, 0}, {60000, 0, 0}, {0, 0, 1}}, {"P3", "P1", "P4", "P2"}},
      {"TEAM ranks as SOLO", 2, {{70000, 0, 0}, {60000, 0, 0}}, {"P2", "P1"}},
      {"FLAG: most flag time first whatever the race time", 3,
       {{50000, 1000, 0}, {99000, 9000, 0}, {60000, 0, 0}}, {"P2", "P1", "P3"}},
      {"FOX ranks as FLAG, a player out included", 4, {{50000, 0, 1}, {60000, 2000, 0}}, {"P2", "P1"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Race(c.type, c.rows);
    EXPECT_EQ(RaceTable(), c.expected);
    for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(gNetPlayers[i].out, 0);
  }
}

TEST_F(NetResults, APlayerOutPaysTheSlowestFinishersTimeAndNothingWithoutAFinisher) {
  Race(1, {{70000, 0, 0}, {50000, 0, 1}, {60000, 0, 0}}, 2);
  gNetLocalResults.totalRaceTime = 50000;
  RaceTable();
  EXPECT_EQ(gNetPlayers[1].totalRaceTime, 50000 + 70000);
  EXPECT_EQ(gNetLocalResults.totalRaceTime, 50000 + 70000);
  EXPECT_EQ(gNetPlayers[0].totalRaceTime, 70000);  // finishers pay nothing

  TearDown();
  SetUp();
  Race(1, {{40000, 0, 1}, {50000, 0, 1}});
  EXPECT_EQ(RaceTable(), (Names{"P2", "P1"}));
  EXPECT_EQ(gNetPlayers[0].totalRaceTime, 40000);
  EXPECT_EQ(gNetPlayers[1].totalRaceTime, 50000);
}

TEST_F(NetResults, ARaceIsRankedOnceUntilTheNextRaceEnd) {
  Race(1, {{70000, 0, 0}, {50000, 0, 1}});
  EXPECT_EQ(RaceTable(), (Names{"P1", "P2"}));
  const int32_t total = gNetPlayers[1].totalRaceTime;
  // The out flags are cleared by the first ranking: a second one keeps the ranks and the penalty.
  EXPECT_EQ(RaceTable(), (Names{"P1", "P2"}));
  EXPECT_EQ(gNetPlayers[1].totalRaceTime, total);
}

// A player who did not finish (quit from the pause menu) sees the ranking every other station sees.
TEST_F(NetResults, APlayerWhoDidNotFinishSeesEveryRowRanked) {
  Race(1, {{70000, 0, 0}, {50000, 0, 0}, {60000, 0, 0}}, 3);
  gNetRaceCompleted = 0;
  EXPECT_EQ(RaceTable(), (Names{"P2", "P3", "P1"}));
  EXPECT_EQ(TotalTable(), (Names{"P2", "P3", "P1"}));
}

TEST_F(NetResults, TheTotalRankingSumsTheRacesAndRanksOncePerRace) {
  Race(1, {{70000, 0, 0}, {50000, 0, 0}});
  Race(1, {{40000, 0, 0}, {65000, 0, 0}});
  EXPECT_EQ(TotalTable(), (Names{"P1", "P2"}));  // 110000 against 115000
  // A second call ranks nothing again: ranks set by hand stay.
  gNetPlayers[0].totalRaceTime = 999999;
  EXPECT_EQ(TotalTable(), (Names{"P1", "P2"}));

  Race(3, {{70000, 3000, 0}, {50000, 1000, 0}});
  gNetPlayers[1].totalFlagTime = 5000;
  EXPECT_EQ(TotalTable(), (Names{"P2", "P1"}));
}

// The rows are the players in the race when it started: a station lost before the start is none,
// whatever its player's number, and the players after its number are ranked.
TEST_F(NetResults, TheRowsAreThePlayersAtTheRaceStart) {
  Race(1, {{70000, 0, 0}, {50000, 0, 1}, {60000, 0, 0}, {65000, 0, 0}});
  gNetResultPlayers = 0b1101;
  EXPECT_EQ(RaceTable(), (Names{"P3", "P4", "P1"}));
  EXPECT_EQ(TotalTable(), (Names{"P3", "P4", "P1"}));
}

TEST_F(NetResults, RowsAreCheckedBeforeUse) {
  Race(1, {{70000, 0, 0}, {50000, 0, 0}});
  RaceTable();
  EXPECT_EQ(TNetworkManager::getResult(2), 0);
  EXPECT_EQ(TNetworkManager::getResult(8), 0);
  TNetworkManager::_nRanks[1] = 7;  // a rank entry beyond the race's players
  EXPECT_EQ(TNetworkManager::getResult(1), 0);
}

TEST_F(NetResults, LocalResultsAreBroadcastAndAddedToTheTotals) {
  Race(3, {{0, 0, 0}});
  gNetFrags = 2;
  gNetLocalResults = {1, 2, 3, 100000, 4000, 5};
  gNetFlagStopwatch = TStopwatch{0, 2500, 1};
  TNetworkManager::sendLocalResults(61000);
  EXPECT_EQ(gResultsLink->broadcasts.back(), std::string("#61000 2500 2 161000 6500 7", 28));
  const TNetPlayerRecord& r = gNetPlayers[0];
  EXPECT_EQ(r.raceTime, 61000);
  EXPECT_EQ(r.flagTime, 2500);
  EXPECT_EQ(r.frags, 2);
  EXPECT_EQ(r.totalRaceTime, 161000);
  EXPECT_EQ(r.totalFrags, 7);
  EXPECT_EQ(gNetFrags, 0);
  EXPECT_EQ(gNetFlagStopwatch.Elapsed(), 0);
  EXPECT_TRUE(gNetFlagStopwatch.stopped);
}

TEST_F(NetResults, TheResultsOfAnotherStationArriveInItsPlayersRecord) {
  {
    std::lock_guard lock(gNetTablesLock);
    gNetStations[0] = 2;
    gNetStations[1] = 1;
  }
  const char text[] = "#61000 2500 2 161000 6500 7";
  gNetSessionHandler->ReceiveMessages(1, sizeof text, reinterpret_cast<const uint8_t*>(text));
  EXPECT_EQ(gNetPlayers[1].raceTime, 61000);
  EXPECT_EQ(gNetPlayers[1].totalFlagTime, 6500);
  EXPECT_EQ(gNetSessionHandler->resultsCount, 1);
}

// A station that has finished waits for the results of each other station still in the race, each
// counted once: a station's results heard twice, or those of a station that then left, do not stand
// for another's still to come.
TEST_F(NetResults, TheRaceEndWaitsForTheResultsOfEachStationStillInTheRace) {
  for (bool leaves : {true, false}) {
    SCOPED_TRACE(leaves ? "a station sent its results and left" : "a station's results heard twice");
    TearDown();
    SetUp();
    gResultsLink->stations = 3;
    {
      std::lock_guard lock(gNetTablesLock);
      gNetStations[0] = 1, gNetStations[1] = 2, gNetStations[2] = 3;
    }
    TNetworkManager::gameInit();
    Race(1, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 2);
    const auto receive = [](uint32_t from, const char* text) {
      gNetSessionHandler->ReceiveMessages(from, static_cast<uint32_t>(std::strlen(text) + 1),
                                          reinterpret_cast<const uint8_t*>(text));
    };
    receive(3, "#80000 0 0 80000 0 0");
    if (leaves) {
      gResultsLink->stations = 2;
      gNetSessionHandler->StationEvent(3, kStationLeft);
    } else {
      receive(3, "#80000 0 0 80000 0 0");
    }
    // The host's results come as this station waits.
    std::thread host([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      receive(1, "#70000 0 0 70000 0 0");
    });
    const auto start = std::chrono::steady_clock::now();
    TNetworkManager::sendLocalResults(61000);
    const auto took = std::chrono::steady_clock::now() - start;
    int32_t hostTime = 0;
    {
      std::lock_guard lock(gNetTablesLock);
      hostTime = gNetPlayers[0].raceTime;
    }
    host.join();
    EXPECT_EQ(hostTime, 70000) << "ranked without the host's results";
    EXPECT_LT(took, std::chrono::seconds(10)) << "woken by the host's results";
  }
}

// Host 1, clients 2 and 3, seen from station 2. Station 3's results of the race come after station
// 2's results wait has run out: before its results screen, while it shows, or once the next deal,
// heard while station 2 still raced, has been taken. They join the screen's rows with station 3's
// own time and rank, and count in no later race: the next race's results wait still waits for
// station 3's results of that race.
TEST_F(NetResults, ResultsHeardAfterTheResultsWaitJoinTheResultsScreenAndCountInNoLaterRace) {
  enum TWhen { kBeforeTheScreen, kWhileItShows, kWithTheNextDealHeld };
  for (TWhen when : {kBeforeTheScreen, kWhileItShows, kWithTheNextDealHeld}) {
    SCOPED_TRACE(when == kBeforeTheScreen ? "before the screen" : when == kWhileItShows ? "while it shows"
                                                                                        : "with the next deal held");
    TearDown();
    SetUp();
    StartTheRaceOfThree();
    Receive(1, "#90000 0 0 90000 0 0");
    if (when == kWithTheNextDealHeld) HearTheDealOfThree();
    Finish(70000, true);  // station 3's results do not come in time
    if (when == kWhileItShows) Screen(), Screen(true);
    Receive(3, "#80000 0 0 50000 0 0");
    EXPECT_EQ(Screen(), (std::vector<std::string>{"Client 70000", "Third 80000", "Host 90000"}));
    EXPECT_EQ(Screen(), (std::vector<std::string>{"Client 70000", "Third 80000", "Host 90000"})) << "ranked once";
    EXPECT_EQ(Screen(true), (std::vector<std::string>{"Third 50000", "Client 70000", "Host 90000"}));

    // The next race: its results wait waits for station 3's results of it.
    if (when != kWithTheNextDealHeld) HearTheDealOfThree();
    Receive(3, ">");
    TNetworkManager::gameInit();
    Receive(1, "#60000 0 0 150000 0 0");
    EXPECT_EQ(gNetSessionHandler->resultsCount, 1);
    EXPECT_FALSE(NetResultsIn(2)) << "station 3's results of the last race counted in this one";
    Receive(3, "#65000 0 0 145000 0 0");
    EXPECT_TRUE(NetResultsIn(2));
  }
}

// Host 1, clients 2 and 3, seen from station 2, in a SOLO game. The host is out of the race (its
// death heard) with 30000 ms; station 3's results come after station 2's results wait has run out,
// before or after the race's results screen. Ranked again with them, the host stays last and pays
// the slowest finisher's time, on the race's screen and in the game's totals, whichever screen
// comes first.
TEST_F(NetResults, ResultsHeardLateAreRankedWithThePenaltiesOfTheRaceRanking) {
  for (const bool raceScreenFirst : {false, true}) {
    SCOPED_TRACE(raceScreenFirst ? "the race's screen first" : "the game's screen first");
    TearDown();
    SetUp();
    StartTheRaceOfThree();
    Receive(1, "#30000 0 0 30000 0 0");
    {
      std::lock_guard lock(gNetTablesLock);
      gNetPlayers[0].out = 1;  // as the host's death, applied by the race, leaves it
    }
    Finish(70000, true);
    Screen();  // ranked before station 3's results: the host and station 3 pay 70000
    Receive(3, "#80000 0 0 80000 0 0");
    if (raceScreenFirst) {
      EXPECT_EQ(Screen(), (std::vector<std::string>{"Client 70000", "Third 80000", "Host 30000"}));
    }
    EXPECT_EQ(Screen(true), (std::vector<std::string>{"Client 70000", "Third 80000", "Host 110000"}));
    EXPECT_EQ(Screen(true), (std::vector<std::string>{"Client 70000", "Third 80000", "Host 110000"}))
        << "ranked once";
  }
}

// The same station 2 with station 3 as the local player out of the race: its own penalty stays in its
// totals of the game when results come late.
TEST_F(NetResults, ALocalPlayerOutKeepsItsPenaltyWhenResultsComeLate) {
  StartTheRaceOfThree();
  Receive(1, "#50000 0 0 50000 0 0");
  {
    std::lock_guard lock(gNetTablesLock);
    gNetPlayers[1].out = 1;
  }
  Finish(40000, true);
  Screen();
  Receive(3, "#60000 0 0 60000 0 0");
  EXPECT_EQ(Screen(true), (std::vector<std::string>{"Host 50000", "Third 60000", "Client 100000"}));
  EXPECT_EQ(gNetLocalResults.totalRaceTime, 40000 + 60000);
}

// Station 3's start fails: its setPlayer, ">", "[" and results of nothing reach station 2, and its
// death, on the objects' connection, only once station 2's results wait is over. Station 3 did not
// run the race, and is ranked last, not first at 0:00.
TEST_F(NetResults, AStationWhoseStartFailedIsNotRankedAFinisherWhateverItsDeath) {
  StartTheRaceOfThree();
  NetSenderStarts(3, kNetObjectChannel);
  Receive(3, "[");
  Receive(3, "#0 0 0 0 0 0");
  Receive(1, "#90000 0 0 90000 0 0");
  Finish(70000, false);
  NetReceiveEvent(3, 3, kGameEventDead, 3, 0);
  EXPECT_EQ(Screen(), (std::vector<std::string>{"Client 70000", "Host 90000", "Third 0"}));
}

// Host 1, clients 2 and 3, seen from station 2, in a SOLO game. The host quits: it says "[", its
// results (a time of 30000 ms, which it says as results of a race whose death it sent), and its
// death, which travels on the objects' connection and reaches station 2 after its frames stopped
// applying the race's events: after the frame that saw every stop but before the race's end, as the
// race ends and its results wait runs, or after the results wait. Every other station ranks the host
// out, behind the finishers with the slowest finisher's time added to its total, and so does station 2.
TEST_F(NetResults, ADeathHeardAfterTheRacesFramesRanksThePlayerOutWithItsPenalty) {
  enum TWhen { kBeforeTheRaceEnd, kInTheResultsWait, kAfterTheResultsWait };
  for (TWhen when : {kBeforeTheRaceEnd, kInTheResultsWait, kAfterTheResultsWait}) {
    SCOPED_TRACE(when == kBeforeTheRaceEnd   ? "before the race's end"
                 : when == kInTheResultsWait ? "in the results wait"
                                             : "after the results wait");
    TearDown();
    SetUp();
    gResultsLink->stations = 3;
    gNetGameType = 1;
    gNetLocalPlayer = 2;
    HearTheDealOfThree();
    NetSenderStarts(1, kNetObjectChannel);  // the host's setPlayer of the race
    Receive(3, ">");
    TNetworkManager::gameInit();
    Receive(1, "#30000 0 0 30000 0 0");
    Receive(3, "#80000 0 0 80000 0 0");
    const auto hostDies = [] { NetReceiveEvent(1, 1, kGameEventDead, 1, 0); };
    if (when == kBeforeTheRaceEnd) hostDies();
    gNetRaceCompleted = 1;
    TNetworkManager::endGame();
    if (when == kInTheResultsWait) hostDies();
    TNetworkManager::sendLocalResults(70000);
    if (when == kAfterTheResultsWait) hostDies();
    EXPECT_EQ(Screen(), (std::vector<std::string>{"Client 70000", "Third 80000", "Host 30000"}));
    EXPECT_EQ(Screen(true), (std::vector<std::string>{"Client 70000", "Third 80000", "Host 110000"}));
  }
}

// Station 2's player quits the race before its end (LooseRace): its results say no race time, which
// every other station ranks out of the race, whether or not its death has come, and its own screen
// shows its row without one among the others', none finished yet. The time it had raced ranked it
// first.
TEST_F(NetResults, APlayerWhoQuitsSaysResultsOfNoRaceTime) {
  StartTheRaceOfThree();
  gNetRaceCompleted = 0;
  TNetworkManager::endGame();
  TNetworkManager::sendLocalResults(61000);
  EXPECT_EQ(gResultsLink->broadcasts.back(), std::string("#0 0 0 0 0 0", 13));
  EXPECT_EQ(Screen(), (std::vector<std::string>{"Third 0", "Client 0", "Host 0"}));
}

// The player who quits pays into its own total what every other station makes it pay, the slowest
// finisher's time, however late the finishers' results reach its result screens, and once only; its
// screens rank the finishers as their results come, as every other station ranks them.
TEST_F(NetResults, APlayerWhoQuitsTakesThePenaltyTheOthersGiveItIntoItsOwnTotal) {
  StartTheRaceOfThree();
  gNetRaceCompleted = 0;
  TNetworkManager::endGame();
  TNetworkManager::sendLocalResults(61000);
  EXPECT_EQ(Screen(true), (std::vector<std::string>{"Third 0", "Client 0", "Host 0"})) << "no finisher heard yet";
  Receive(1, "#50000 0 0 50000 0 0");
  EXPECT_EQ(Screen(), (std::vector<std::string>{"Host 50000", "Third 0", "Client 0"}));
  EXPECT_EQ(Screen(true), (std::vector<std::string>{"Third 50000", "Client 50000", "Host 50000"}));
  Receive(3, "#60000 0 0 60000 0 0");
  EXPECT_EQ(Screen(), (std::vector<std::string>{"Host 50000", "Third 60000", "Client 0"}));
  EXPECT_EQ(Screen(true), (std::vector<std::string>{"Host 50000", "Third 60000", "Client 60000"}));
  EXPECT_EQ(Screen(true), (std::vector<std::string>{"Host 50000", "Third 60000", "Client 60000"})) << "ranked once";
  EXPECT_EQ(gNetLocalResults.totalRaceTime, 60000);
}

// Host 1, clients 2 and 3, seen from station 2: the host quits the first race and pays the slowest
// finisher's time into its total. The players go on: in the next race the host's results never
// come, and the game's screen ranks it from the totals it had, the penalty of the first race still
// in them (without it, the quitter led the game), with the second race's.
TEST_F(NetResults, AQuittersPenaltyStaysInItsTotalOnTheOtherStationsWhenThePlayersGoOn) {
  StartTheRaceOfThree();
  Receive(1, "#0 0 0 0 0 0");
  Receive(3, "#90000 0 0 90000 0 0");
  Finish(70000, false);
  EXPECT_EQ(Screen(), (std::vector<std::string>{"Client 70000", "Third 90000", "Host 0"}));
  EXPECT_EQ(Screen(true), (std::vector<std::string>{"Client 70000", "Third 90000", "Host 90000"}));

  HearTheDealOfThree();
  Receive(3, ">");
  TNetworkManager::gameInit();
  Receive(3, "#60000 0 0 150000 0 0");
  Finish(65000, true);
  EXPECT_EQ(Screen(), (std::vector<std::string>{"Third 60000", "Client 65000", "Host 0"}));
  EXPECT_EQ(Screen(true), (std::vector<std::string>{"Client 135000", "Third 150000", "Host 155000"}));
}

// Station 2's player quits and its result screen ranks the race before any finisher's results came.
// They come once the player has left that screen; it goes on to the next race all the same, and the
// total its next results say, which every other station takes for its own, holds the penalty that
// the others gave it.
TEST_F(NetResults, AQuitterWhoGoesOnBeforeTheFinishersResultsComeSaysItsTotalWithThePenalty) {
  StartTheRaceOfThree();
  gNetRaceCompleted = 0;
  TNetworkManager::endGame();
  TNetworkManager::sendLocalResults(61000);
  EXPECT_EQ(Screen(true), (std::vector<std::string>{"Third 0", "Client 0", "Host 0"}));
  Receive(1, "#50000 0 0 50000 0 0");
  Receive(3, "#60000 0 0 60000 0 0");

  HearTheDealOfThree();
  Receive(3, ">");
  TNetworkManager::gameInit();
  Receive(1, "#55000 0 0 105000 0 0");
  Receive(3, "#58000 0 0 118000 0 0");
  Finish(70000, false);
  EXPECT_EQ(gResultsLink->broadcasts.back(), std::string("#70000 0 0 130000 0 0", 22));
  EXPECT_EQ(Screen(true), (std::vector<std::string>{"Host 105000", "Third 118000", "Client 130000"}));
}

}  // namespace
