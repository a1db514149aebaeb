// Script functions of the result screens: the last race's finish order and statistics, as the
// menus stored them when the race ended.
#include "core/DebugLog.h"
#include "frontend/TInterfaceMenu.h"
#include "script/ScriptBinding.h"

namespace {

// Searches the first raceStatCount[1] entries of finishOrder and returns the name of the first
// whose rank matches, so the entries need not be sorted by rank. The returned pointer refers to
// the menu's own record; nothing is copied here. A missing menu and an unknown rank end alike, in
// the log line and null.
const char* GetPodAtRank(int32_t rank) {
  if (gTInterfaceMenu) {
    for (int32_t i = 0; i < gTInterfaceMenu->raceStatCount[1]; ++i)
      if (gTInterfaceMenu->finishOrder[i].rank == rank) return gTInterfaceMenu->finishOrder[i].name;
  }
  DebugPrintf("SCRIPT ERROR in GetPodAtRank(): Cannot find the pod at rank '%d' !", rank);
  return nullptr;
}

const char* GetPodStat(const char* podName, int32_t kind) {
  return gTInterfaceMenu ? gTInterfaceMenu->GetPodStat(podName, kind) : nullptr;
}

int32_t GetStatPodAudimat(const char* podName) {
  return gTInterfaceMenu ? gTInterfaceMenu->GetStatPodAudimat(podName) : 0;
}

int32_t GetStatRankTime(const char* podName, int32_t position) {
  return gTInterfaceMenu ? gTInterfaceMenu->GetStatRankTime(podName, position) : 0;
}

// Without a menu object this and GetBonusPlusNum() give -1, unlike the 0 of the two functions
// above, so the answer cannot be taken for a count of zero.
int32_t GetBonusNegNum(const char* podName, int32_t type) {
  return gTInterfaceMenu ? gTInterfaceMenu->GetBonusNegNum(podName, type) : -1;
}

int32_t GetBonusPlusNum(const char* podName, int32_t type) {
  return gTInterfaceMenu ? gTInterfaceMenu->GetBonusPlusNum(podName, type) : -1;
}

}  // namespace

void AttachScriptFncRaceResults() {
  SV_ATTACH_SCRIPT_BODY(GetPodAtRank);
  SV_ATTACH_SCRIPT_BODY(GetPodStat);
  SV_ATTACH_SCRIPT_BODY(GetStatPodAudimat);
  SV_ATTACH_SCRIPT_BODY(GetStatRankTime);
  SV_ATTACH_SCRIPT_BODY(GetBonusNegNum);
  SV_ATTACH_SCRIPT_BODY(GetBonusPlusNum);
}
