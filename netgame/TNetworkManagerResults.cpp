#include <algorithm>
#include <bit>
#include <cstdio>
#include <mutex>
#include <utility>

#include "core/DebugLog.h"
#include "netgame/NetPlayers.h"
#include "netgame/NetRaceState.h"
#include "netgame/NetWait.h"
#include "netgame/TNetSessionHandler.h"
#include "netgame/TNetworkManager.h"

TNetLocalResults gNetLocalResults;
TNetResult gNetResult;
uint32_t gNetResultPlayers = 0;
int32_t gNetRaceCompleted = 0;
int32_t gNetTotalRanked = 0;
uint32_t TNetworkManager::_nRanks[8] = {};

namespace {

// The rows of the race just ended as its results wait left them, with its local player: the next
// deal, when this station heard it during the race, renumbers the table as the race is over, and the
// result screens of the race read its own rows. A station's results of that race heard after the
// wait join its row, found by the race's own stations, and the race is ranked again with them.
struct TRaceRows {
  bool kept = false;
  uint32_t race = 0;
  uint32_t stations[kNetMaxPlayers] = {};
  // As the results wait left them, with the results heard since (under gNetTablesLock).
  TNetPlayerRecord heard[kNetMaxPlayers];
  // What the result screens rank and read: heard, ranked.
  TNetPlayerRecord players[kNetMaxPlayers];
  int32_t localPlayer = 0;
  // The penalty the race's ranking added to the local player's total, taken back when it ranks again.
  int32_t localPenalty = 0;
  // Results came after the wait, the rows not ranked with them yet (under gNetTablesLock).
  bool late = false;
} gRaceRows;

// The records the result screens rank and read: the race's kept rows, or else the table.
TNetPlayerRecord* Rows() { return gRaceRows.kept ? gRaceRows.players : gNetPlayers; }
int32_t RowsLocalPlayer() { return gRaceRows.kept ? gRaceRows.localPlayer : gNetLocalPlayer; }

}  // namespace

void ForgetNetRaceRows() {
  // The middleware's thread reads the kept rows as results come late.
  std::lock_guard lock(gNetTablesLock);
  gRaceRows.kept = false;
}

TNetPlayerRecord* NetLateResultsRow(uint32_t station, uint32_t race) {
  if (!gRaceRows.kept || race != gRaceRows.race) return nullptr;
  for (int i = 0; i < kNetMaxPlayers; ++i) {
    if (gRaceRows.stations[i] != station) continue;
    gRaceRows.late = true;
    return &gRaceRows.heard[i];
  }
  return nullptr;
}

void ResetNetResults() {
  ForgetNetRaceRows();
  gNetLocalResults = {};
  gNetResult = {};
  gNetResultPlayers = 0;
  gNetRaceCompleted = gNetTotalRanked = 0;
  for (uint32_t& rank : TNetworkManager::_nRanks) rank = 0;
}

namespace {

bool LocalPlayerValid() { return gNetLocalPlayer >= 1 && gNetLocalPlayer <= kNetMaxPlayers; }

// Index i (player i + 1) is a row of the race's results.
bool RankedRow(uint32_t i) { return i < static_cast<uint32_t>(kNetMaxPlayers) && (gNetResultPlayers >> i & 1); }
uint32_t RankedRows() { return static_cast<uint32_t>(std::popcount(gNetResultPlayers & 0xFFu)); }

// Each row's record.
template <typename Visit>
void ForEachRankedRecord(Visit visit) {
  for (uint32_t i = 0; i < static_cast<uint32_t>(kNetMaxPlayers); ++i)
    if (RankedRow(i)) visit(Rows()[i]);
}

// One selection of a ranking: among the unranked players that qualify, the best by better(),
// the later player winning a tie; it takes the next rank. -1 when none qualifies.
template <typename Qualifies, typename Better>
int RankNext(int32_t& nextRank, uint32_t& ranked, Qualifies qualifies, Better better) {
  TNetPlayerRecord* records = Rows();
  int best = -1;
  for (uint32_t i = 0; i < static_cast<uint32_t>(kNetMaxPlayers); ++i) {
    const TNetPlayerRecord& r = records[i];
    if (!RankedRow(i) || r.rank != 0 || !qualifies(r)) continue;
    if (best < 0 || !better(records[best], r)) best = static_cast<int>(i);
  }
  if (best < 0) return -1;
  records[best].rank = ++nextRank;
  TNetworkManager::_nRanks[ranked++] = static_cast<uint32_t>(best);
  return best;
}

bool FlagGame() { return gNetGameType == 3 || gNetGameType == 4; }

// A race time of 0 is no finish, whether or not the player's death has come.
bool Finished(const TNetPlayerRecord& r) { return r.out == 0 && NetRaceTimeFinished(r.raceTime); }

// Under gNetTablesLock: the race's ranking, once; a player who did not finish pays the slowest
// finisher's time into its total (with no finisher, nothing), and into the local totals when it is
// this station's.
void RankRace() {
  TNetPlayerRecord* records = Rows();
  if (records[0].rank == 0) {
    int32_t nextRank = 0;
    uint32_t ranked = 0;
    const uint32_t rows = RankedRows();
    if (FlagGame()) {
      for (uint32_t k = 0; k < rows; ++k)
        RankNext(nextRank, ranked, [](const TNetPlayerRecord&) { return true; },
                 [](const TNetPlayerRecord& best, const TNetPlayerRecord& r) { return best.flagTime > r.flagTime; });
    } else {
      for (uint32_t k = 0; k < rows; ++k)
        RankNext(nextRank, ranked, Finished,
                 [](const TNetPlayerRecord& best, const TNetPlayerRecord& r) { return best.raceTime < r.raceTime; });
      const int32_t penalty = ranked > 0 ? records[TNetworkManager::_nRanks[ranked - 1]].raceTime : 0;
      for (uint32_t k = 0; k < rows; ++k) {
        const int taken =
            RankNext(nextRank, ranked, [](const TNetPlayerRecord& r) { return !Finished(r); },
                     [](const TNetPlayerRecord& best, const TNetPlayerRecord& r) { return best.raceTime > r.raceTime; });
        if (taken < 0) continue;
        records[taken].totalRaceTime += penalty;
        if (taken + 1 != RowsLocalPlayer()) continue;
        gNetLocalResults.totalRaceTime += penalty;
        gRaceRows.localPenalty += penalty;
      }
    }
  }
  ForEachRankedRecord([](TNetPlayerRecord& r) { r.out = 0; });
}

// Under gNetTablesLock, on the window thread: the kept rows take the results heard late and are
// ranked again from them, the penalty of the ranking before taken back (the new one adds its own)
// and the game's ranking to be done again.
void TakeLateResults() {
  if (!gRaceRows.kept || !std::exchange(gRaceRows.late, false)) return;
  std::copy(std::begin(gRaceRows.heard), std::end(gRaceRows.heard), gRaceRows.players);
  gNetLocalResults.totalRaceTime -= std::exchange(gRaceRows.localPenalty, 0);
  gNetTotalRanked = 0;
  RankRace();
}

}  // namespace

void ReportLocalResults(int32_t raceTime, int32_t flagTime, int32_t frags) {
  gNetLocalResults.raceTime = raceTime;
  gNetLocalResults.flagTime = flagTime;
  gNetLocalResults.frags = frags;
  gNetLocalResults.totalRaceTime += raceTime;
  gNetLocalResults.totalFlagTime += flagTime;
  gNetLocalResults.totalFrags += frags;
  if (LocalPlayerValid()) {
    std::lock_guard lock(gNetTablesLock);
    TNetPlayerRecord& r = gNetPlayers[gNetLocalPlayer - 1];
    r.frags = frags;
    r.raceTime = raceTime;
    r.flagTime = flagTime;
    r.totalRaceTime = gNetLocalResults.totalRaceTime;
    r.totalFlagTime = gNetLocalResults.totalFlagTime;
    r.totalFrags = gNetLocalResults.totalFrags;
  }
  char text[96];
  std::snprintf(text, sizeof text, "%c%d %d %d %d %d %d", '#', raceTime, flagTime, gNetLocalResults.frags,
                gNetLocalResults.totalRaceTime, gNetLocalResults.totalFlagTime, gNetLocalResults.totalFrags);
  if (gNetSessionHandler) {
    gNetSessionHandler->link->BroadcastUserMessage(text, static_cast<uint32_t>(std::char_traits<char>::length(text) + 1));
  }
  DebugPrintf("local player results: %s", text + 1);
}

void TNetworkManager::sendLocalResults(int32_t raceTime) {
  // A race the others never heard this station start counts for none of them, nor in its totals.
  // A player who did not finish (quit) has no race time: the time it raced until then would rank it
  // ahead of those who ran every lap, on stations whose ranking has not heard its death yet.
  if (gNetRaceSaid) ReportLocalResults(gNetRaceCompleted ? raceTime : 0, gNetFlagStopwatch.Elapsed(), gNetFrags);
  gNetFlagStopwatch = TStopwatch{0, 0, 1};
  gNetFrags = 0;
  if (gNetRaceCompleted && gNetRaceSaid && gNetSessionHandler)
    NetWaitFor([] {
      return NetResultsIn(gNetSessionHandler->link->GetStationID()) || gNetMembership.Ended() != TNetGameEnd::kNone;
    }, 15000);
  // The race is over and the next one's marks open, together with the deal heard meanwhile and what
  // was sent for that race: what arrives from now on counts for the next race. The race's rows stay
  // as they are for its result screens.
  std::lock_guard lock(gNetTablesLock);
  std::copy(std::begin(gNetPlayers), std::end(gNetPlayers), gRaceRows.heard);
  std::copy(std::begin(gNetPlayers), std::end(gNetPlayers), gRaceRows.players);
  std::copy(std::begin(gNetStations), std::end(gNetStations), gRaceRows.stations);
  gRaceRows.localPlayer = gNetLocalPlayer;
  gRaceRows.localPenalty = 0;
  gRaceRows.late = false;
  gRaceRows.kept = true;
  gRaceRows.race = NetRaceOver();
  if (!gNetSessionHandler) return;
  gNetSessionHandler->takeHeld();
  // Back in the room, the host's game takes players again until its next deal.
  if (isGameMaster()) gNetSessionHandler->publishGameState(1);
}

namespace {

// Under gNetTablesLock: the totals of the race's rows, as its result screens had them (its penalties
// and the results heard late in them), are those of their stations' players from now on, whatever
// numbers the next deal gave them.
void KeepRaceTotals() {
  for (uint32_t i = 0; i < static_cast<uint32_t>(kNetMaxPlayers); ++i) {
    if (!RankedRow(i) || gRaceRows.stations[i] == 0) continue;
    const TNetPlayerRecord& row = gRaceRows.players[i];
    for (int j = 0; j < kNetMaxPlayers; ++j) {
      if (gNetStations[j] != gRaceRows.stations[i]) continue;
      gNetPlayers[j].totalRaceTime = row.totalRaceTime;
      gNetPlayers[j].totalFlagTime = row.totalFlagTime;
      gNetPlayers[j].totalFrags = row.totalFrags;
    }
  }
}

}  // namespace

void SettleNetRaceRows() {
  std::lock_guard lock(gNetTablesLock);
  if (gRaceRows.kept) {
    TakeLateResults();
    RankRace();
    KeepRaceTotals();
  }
  ForgetNetRaceRows();
}

// A player who did not finish (quit) sees the race ranked as every other station ranks it, its own
// row among the others, and the finishers' rows as their results come.
void TNetworkManager::computeRaceRanking() {
  std::lock_guard lock(gNetTablesLock);
  TakeLateResults();
  RankRace();
}

void TNetworkManager::computeTotalRanking() {
  std::lock_guard lock(gNetTablesLock);
  TakeLateResults();
  if (gNetTotalRanked) return;
  gNetTotalRanked = 1;
  ForEachRankedRecord([](TNetPlayerRecord& r) { r.rank = 0; });
  int32_t nextRank = 0;
  uint32_t ranked = 0;
  for (uint32_t k = 0; k < RankedRows(); ++k) {
    if (FlagGame())
      RankNext(nextRank, ranked, [](const TNetPlayerRecord&) { return true; },
               [](const TNetPlayerRecord& best, const TNetPlayerRecord& r) {
                 return best.totalFlagTime > r.totalFlagTime;
               });
    else
      RankNext(nextRank, ranked, [](const TNetPlayerRecord& r) { return r.totalRaceTime <= kNetNoRaceTime; },
               [](const TNetPlayerRecord& best, const TNetPlayerRecord& r) {
                 return best.totalRaceTime < r.totalRaceTime;
               });
  }
}

int TNetworkManager::getResult(uint32_t row) {
  if (row >= RankedRows()) return 0;
  const uint32_t i = _nRanks[row];
  if (!RankedRow(i)) {
    DebugPrintf("erreur dans _nRanks[n]");
    return 0;
  }
  std::lock_guard lock(gNetTablesLock);
  const TNetPlayerRecord& r = Rows()[i];
  gNetResult.raceTime = r.raceTime;
  gNetResult.flagTime = r.flagTime;
  gNetResult.frags = r.frags;
  gNetResult.totalRaceTime = r.totalRaceTime;
  gNetResult.totalFlagTime = r.totalFlagTime;
  gNetResult.totalFrags = r.totalFrags;
  gNetResult.team = r.team;
  CopyNetText(gNetResult.name, kNetNameMax, r.name);
  return 1;
}
