// Script functions of the pods' race statistics: the end of the race, the bonus-point settings,
// negative bonuses and the live statistics.
#include "core/DebugLog.h"
#include "core/SaturatedCast.h"
#include "frontend/TInterfaceGame.h"
#include "netgame/TNetworkManager.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "race/TTrack.h"
#include "script/EntityNames.h"
#include "script/ScriptFncPods.h"
#include "script/ScriptBinding.h"

namespace {

// Types run from 0 to 5. AddBonusNeg() checks against this before it indexes both the pod's
// counters and the display's icons, so each of those arrays needs at least this many entries.
constexpr int32_t kNegativeBonusTypes = 6;

// Every pod finishes: its chronometers stop and its statistics are completed.
void StopRace() {
  if (!gTEntityManager) return;
  for (auto* node = gTEntityManager->pods.head; node; node = node->next) {
    // The kind is tested before the cast because static_cast checks nothing at run time; an entity
    // of another kind must not be treated as a pod.
    if (node->value->kind != kEntityPod) continue;
    auto* pod = static_cast<TEntityPod*>(node->value);
    pod->finished = 1;
    pod->PauseChronos();
    pod->UpdateStatAtEnd();
  }
  // This station stops racing; the others hear it.
  if (TNetworkManager::isInitialized()) TNetworkManager::stopRace();
}

// Negative values are refused because both fields are unsigned: -1 would be stored as 4294967295.
// Zero is accepted. A refused call gives 0 and leaves both settings as they were, since nothing is
// written before the checks pass.
int8_t SetBPOvertaking(int32_t places, int32_t seconds) {
  if (!gTrack || places < 0 || seconds < 0) return 0;
  gTrack->overtakeBonusCount = static_cast<uint32_t>(places);
  gTrack->overtakeBonusWindow = static_cast<uint32_t>(seconds);
  return 1;
}

void SetNbLap(int32_t laps) {
  if (gTrack) gTrack->lapCount = static_cast<int16_t>(laps);
}

int8_t SetBPKill(int32_t kills, int32_t seconds) {
  if (!gTrack || kills < 0 || seconds < 0) return 0;
  gTrack->killBonusCount = static_cast<uint32_t>(kills);
  gTrack->killBonusWindow = static_cast<uint16_t>(seconds);
  return 1;
}

// The script gives a percentage and the track keeps a ratio: 25 is stored as about 0.25. Both
// ends, 0 and 100, are allowed.
int8_t SetBPLoopingSpin(float percent) {
  if (!gTrack || percent < 0 || percent > 100) return 0;
  gTrack->loopingSpinDamageRatio = percent * 0.01f;
  return 1;
}

int8_t AddBonusNeg(int32_t type, const char* podName) {
  if (!podName) return 0;
  TEntityPod* pod = PodNamed(podName);
  if (!pod) {
    DebugPrintf("Error in AddBonusNeg(): Cannot get the pod '%s' !\n", podName);
    return 0;
  }
  // This must come before the increment below, which uses the type as an index. Type 5 passes,
  // while 6 and -1 are logged and change nothing.
  if (type < 0 || type >= kNegativeBonusTypes) {
    DebugPrintf("Error in AddBonusNeg(): Unknown negative bonus type (%d) !\n", type);
    return 0;
  }
  // The count rises for whichever pod was named, but the icon appears only if that pod is the one
  // the in-game display follows. The icon gets the new total, so the second bonus of a type shows
  // 2.
  const uint32_t count = ++pod->stats.negativeBonusCounters[type];
  if (gTInterfaceGame && gTInterfaceGame->pod == pod) {
    DebugPrintf("----------------------------------------------------> BN[%d] (%d) !", type, static_cast<int>(count));
    gTInterfaceGame->AddBonusNegIcon(gTInterfaceGame->negativeBonusIcons[type], static_cast<uint8_t>(count));
  }
  return 1;
}

// The live value of one statistic; -1 for an unknown pod or kind, and for a lap time before
// the first lap.
float GetPodStatImmediate(const char* podName, int32_t kind) {
  const TEntityPod* pod = PodNamed(podName);
  if (!pod) return -1;
  const TPodRaceStats& s = pod->stats;
  // The numbers are the script's own codes and have gaps: 5, 6, 7 and 10 fall to the default and
  // give -1, like a pod that is not found.
  switch (kind) {
    case 0: return static_cast<float>(s.kills);
    case 1: return s.bestLapSet ? static_cast<float>(s.bestLapTime) : -1;
    case 2: return s.lastLapSet ? static_cast<float>(s.lastLapTime) : -1;
    // Both speeds pass through a 32-bit integer before becoming float again, so the script
    // receives a whole number.
    case 3: return static_cast<float>(SaturatedCast<int32_t>(s.topSpeed));
    case 4: return static_cast<float>(SaturatedCast<int32_t>(s.averageSpeed));
    case 8: return static_cast<float>(s.negativeBonusesUsed);
    case 9: return static_cast<float>(s.rating);
    case 11: return static_cast<float>(s.longestLife);
    default: return -1;
  }
}

}  // namespace

void AttachScriptFncRaceStats() {
  SV_ATTACH_SCRIPT_BODY(StopRace);
  SV_ATTACH_SCRIPT_BODY(SetNbLap);
  SV_ATTACH_SCRIPT_BODY(SetBPOvertaking);
  SV_ATTACH_SCRIPT_BODY(SetBPKill);
  SV_ATTACH_SCRIPT_BODY(SetBPLoopingSpin);
  SV_ATTACH_SCRIPT_BODY(AddBonusNeg);
  SV_ATTACH_SCRIPT_BODY(GetPodStatImmediate);
}
