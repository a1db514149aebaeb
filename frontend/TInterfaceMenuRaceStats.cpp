// The last race's results, kept by the menus for the result screens after the race is gone.
#include <cstdio>

#include "core/DebugLog.h"
#include "core/NameHash.h"
#include "frontend/DurationText.h"
#include "frontend/TInterfaceGameFormat.h"
#include "frontend/TInterfaceMenu.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"

namespace {

// Upper bounds of the type numbers; the second is also the length of the table in GetBonusPlusNum.
constexpr int32_t kNegativeBonusTypes = 6;
constexpr int32_t kBonusPointTypes = 5;

// Two results of GetPodStat held at once would both show the later text, so a caller copies the
// first before asking again.
char gPodStatText[64];

// The leading colons are needed: this wrapper's own name hides the global function it calls.
const char* FormatDuration(uint32_t ms) {
  ::FormatDuration(gPodStatText, sizeof gPodStatText, ms);
  return gPodStatText;
}

// The flag, not a time of 0, marks a missing lap. The dashes are a literal and leave the shared
// buffer untouched.
const char* FormatLap(uint32_t ms, int32_t set) { return set ? FormatDuration(ms) : "-:--:--.---"; }

const char* FormatSpeed(float speed) {
  ::FormatSpeed(gPodStatText, sizeof gPodStatText, speed);
  return gPodStatText;
}

// The cast matches %d, so values are expected to fit an int.
const char* FormatNumber(int64_t value) {
  std::snprintf(gPodStatText, sizeof gPodStatText, "%d", static_cast<int>(value));
  return gPodStatText;
}

}  // namespace

// Copies the statistics by value, so they outlast the pods; it has to run before TearDownRace
// deletes the entity manager. Without a manager the tables are simply left empty.
int TInterfaceMenu::StoreRaceStats() {
  raceStatCount[0] = raceStatCount[1] = 0;
  if (!gTEntityManager) return 1;
  // Both tables stop at 8 rows, and further pods are left out. Rows follow the pod list, not the
  // finish order; the place is in the rank field.
  for (auto* node = gTEntityManager->pods.head; node && raceStatCount[0] < kMaxRaceStatRows; node = node->next) {
    // The kind is tested before the cast, which is valid only for real pods; other entries use up
    // no row.
    if (node->value->kind != kEntityPod) continue;
    const auto* pod = static_cast<const TEntityPod*>(node->value);
    TRaceStatRow& row = raceStats[raceStatCount[0]++];
    row.key = TNameKey::From(NameHash64(pod->name.c_str()));
    row.stats = pod->stats;
    TFinishRecord& finish = finishOrder[raceStatCount[1]++];
    finish.rank = pod->rank;
    // A name over 63 characters is cut here, while the row's key is hashed from the full name.
    std::snprintf(finish.name, sizeof finish.name, "%s", pod->name.c_str());
  }
  return 1;
}

// Compares name hashes over the filled rows only, so rows left from an earlier race are not found.
// The row returned lies in the member table and is overwritten by the next StoreRaceStats.
const TRaceStatRow* TInterfaceMenu::FindRaceStats(const char* podName, const char* reader) const {
  if (!podName) {
    DebugPrintf("Error in TInterfaceMenu::%s(): 'podName' is NULL !", reader);
    return nullptr;
  }
  const TNameKey key = TNameKey::From(NameHash64(podName));
  for (int32_t i = 0; i < raceStatCount[0]; ++i)
    if (raceStats[i].key == key) return &raceStats[i];
  DebugPrintf("Error in TInterfaceMenu::%s(): Cannot find the pod '%s' !", reader, podName);
  return nullptr;
}

const char* TInterfaceMenu::GetPodStat(const char* podName, int32_t kind) {
  const TRaceStatRow* row = FindRaceStats(podName, "GetPodStat");
  if (!row) return nullptr;
  const TPodRaceStats& s = row->stats;
  switch (kind) {
    case 0: return FormatNumber(s.kills);
    case 1: return FormatLap(s.bestLapTime, s.bestLapSet);
    case 2: return FormatLap(s.lastLapTime, s.lastLapSet);
    case 3: return FormatSpeed(s.topSpeed);
    case 4: return FormatSpeed(s.averageSpeed);
    case 5: return FormatNumber(static_cast<int32_t>(s.timeInAttack));
    // Kinds 5 to 7 are times shown as plain whole numbers, unlike the formatted durations of kinds
    // 10 and 11.
    case 6: return FormatNumber(static_cast<int32_t>(s.timeInSpeed));
    case 7: return FormatNumber(static_cast<int32_t>(s.timeInDefence));
    case 8: return FormatNumber(static_cast<int32_t>(s.negativeBonusesUsed));
    case 9: return FormatNumber(s.rating);
    case 10: return FormatDuration(s.raceTime);
    case 11: return FormatDuration(s.longestLife);
    // An unknown kind gives null without a log line, unlike an unknown pod.
    default: return nullptr;
  }
}

// Reads the same rating as kind 9 of GetPodStat, as a number; 0 may also be a real rating.
int32_t TInterfaceMenu::GetStatPodAudimat(const char* podName) {
  const TRaceStatRow* row = FindRaceStats(podName, "GetStatPodAudimat");
  return row ? row->stats.rating : 0;
}

int32_t TInterfaceMenu::GetStatRankTime(const char* podName, int32_t position) {
  // Positions count from 1 and the array from 0: position 1 reads element 0, position 8 element 7.
  // The limit is the row constant, so raising that would also widen the range read from
  // timeOnRank.
  if (position < 1 || position > kMaxRaceStatRows) {
    DebugPrintf("ERROR in TInterfaceMenu::GetStatRankTime(): Invalid position '%d' [1; 8] !", position);
    return 0;
  }
  const TRaceStatRow* row = FindRaceStats(podName, "GetStatRankTime");
  return row ? static_cast<int32_t>(row->stats.timeOnRank[position - 1]) : 0;
}

// Returns -1 on failure because 0 is a valid count.
int32_t TInterfaceMenu::GetBonusNegNum(const char* podName, int32_t type) {
  const TRaceStatRow* row = FindRaceStats(podName, "GetBonusNegNum");
  if (!row) return -1;
  if (type < 0 || type >= kNegativeBonusTypes) {
    DebugPrintf("Error in TInterfaceMenu::GetBonusNegNum(): type (%d) is out of range [0, %d] !", type,
                kNegativeBonusTypes - 1);
    return -1;
  }
  return static_cast<int32_t>(row->stats.negativeBonusCounters[type]);
}

int32_t TInterfaceMenu::GetBonusPlusNum(const char* podName, int32_t type) {
  const TRaceStatRow* row = FindRaceStats(podName, "GetBonusPlusNum");
  if (!row) return -1;
  if (type < 0 || type >= kBonusPointTypes) {
    DebugPrintf("Error in TInterfaceMenu::GetBonusPlusNum(): type (%d) is out of range [0, %d] !", type,
                kBonusPointTypes - 1);
    return -1;
  }
  const TPodRaceStats& s = row->stats;
  // The order of this table defines the type numbers: type 3, for example, reads killPoints. The
  // range check above keeps the index inside it.
  const uint32_t counts[kBonusPointTypes] = {s.loopingPoints, s.spinPoints, s.overtakingPoints, s.killPoints,
                                             s.shieldHits};
  return static_cast<int32_t>(counts[type]);
}
