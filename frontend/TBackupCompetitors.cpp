/*
 * Keeps the score table of the eight competing pods. A pod claims a free slot by name when it is
 * first given points, and SortCompetitor reorders the slots in place by score. The rank getters
 * simply read the slot at rank - 1, so SortCompetitor must run after the scores change and before
 * they are asked.
 */
#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/DebugLog.h"
#include "frontend/TBackup.h"

int TBackup::ResetCompetitorTab() {
  for (int32_t i = 0; i < kCompetitors; ++i) {
    TCompetitor& c = game.competitors[i];
    SetBackupName(c.podName, "");
    c.score = 0;
    // Old scores start distinct and below zero, from -1 in the first slot to -8 in the last.
    c.oldScore = -(i + 1);
  }
  return 1;
}

int TBackup::ResetPodScore(const char* podName) {
  if (!podName) {
    DebugPrintf("BACKUP ERROR in TBackup::ResetPodScore(): 'podName' is NULL !");
    return 0;
  }
  for (int32_t i = 0; i < kCompetitors; ++i) {
    TCompetitor& c = game.competitors[i];
    if (std::strcmp(c.podName, podName) != 0) continue;
    c.score = 0;
    // The value follows the slot the pod holds now, which an earlier sort may have changed.
    c.oldScore = -(i + 1);
    return 1;
  }
  DebugPrintf("BACKUP ERROR in TBackup::ResetPodScore(): The pod '%s' cannot be found !", podName);
  return 0;
}

int TBackup::AddPointToPod(const char* podName, int32_t points) {
  if (!podName) {
    DebugPrintf("BACKUP ERROR in TBackup::AddPointToPod(): 'podName' is NULL !");
    return 0;
  }
  TCompetitor* found = nullptr;
  TCompetitor* firstFree = nullptr;
  for (TCompetitor& c : game.competitors) {
    if (std::strcmp(c.podName, podName) == 0) {
      found = &c;
      break;
    }
    // The first free slot is only remembered, because the pod may still be listed in a later one.
    if (!firstFree && c.podName[0] == '\0') firstFree = &c;
  }
  if (!found && firstFree) {
    found = firstFree;
    SetBackupName(found->podName, podName);
  }
  if (!found) {
    DebugPrintf("BACKUP ERROR in TBackup::AddPointToPod(): The pod '%s' cannot be found !", podName);
    return 0;
  }
  // A pod at 10 given 6 points ends with old score 10 and score 16; a newly claimed slot gets old
  // score 0.
  found->oldScore = found->score;
  found->score += points;
  return 1;
}

int TBackup::SortCompetitor() {
  // std::sort does not keep equal elements in order, so the previous position breaks ties.
  // Afterwards order still holds that position, not the new rank.
  for (int32_t i = 0; i < kCompetitors; ++i) game.competitors[i].order = i;
  std::sort(std::begin(game.competitors), std::end(game.competitors), [](const TCompetitor& a, const TCompetitor& b) {
    return a.score != b.score ? a.score > b.score : a.order < b.order;
  });
  return 1;
}

namespace {
bool RankInRange(int32_t rank, const char* accessor) {
  if (rank >= 1 && rank <= kCompetitors) return true;
  DebugPrintf("BACKUP ERROR in TBackup::%s(): Rank (%d) is out of range !", accessor, rank);
  return false;
}
}  // namespace

// The returned name points into the table, so a later sort or reset changes what it reads.
const char* TBackup::GetPodNameAtRank(int32_t rank) {
  return RankInRange(rank, "GetPodNameAtRank") ? game.competitors[rank - 1].podName : nullptr;
}

int32_t TBackup::GetPodScoreAtRank(int32_t rank) {
  return RankInRange(rank, "GetPodScoreAtRank") ? game.competitors[rank - 1].score : 0;
}

int32_t TBackup::GetPodOldScoreAtRank(int32_t rank) {
  return RankInRange(rank, "GetPodOldScoreAtRank") ? game.competitors[rank - 1].oldScore : 0;
}
