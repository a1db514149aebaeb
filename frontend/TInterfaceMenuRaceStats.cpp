// The last race's results, kept by the menus for the result screens after the race is gone.
#include <cstdio>

#include "app/NameHash.h"
#include "frontend/TInterfaceMenu.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"

int TInterfaceMenu::StoreRaceStats() {
  raceStatCount[0] = raceStatCount[1] = 0;
  if (!gTEntityManager) return 1;
  for (auto* node = gTEntityManager->pods.head; node && raceStatCount[0] < kMaxRaceStatRows; node = node->next) {
    if (node->value->kind != kEntityPod) continue;
    const auto* pod = static_cast<const TEntityPod*>(node->value);
    TRaceStatRow& row = raceStats[raceStatCount[0]++];
    row.key = TNameKey::From(NameHash64(pod->name.c_str()));
    row.stats = pod->stats;
    TFinishRecord& finish = finishOrder[raceStatCount[1]++];
    finish.rank = pod->rank;
    std::snprintf(finish.name, sizeof finish.name, "%s", pod->name.c_str());
  }
  return 1;
}
