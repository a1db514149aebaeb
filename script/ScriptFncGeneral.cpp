// Script functions that belong to no theme: the debug print, entity tests, the wrong-way
// switches, the system time, the platform, a chance test and the pad configuration.
#include <cstdint>

#include "core/DebugLog.h"
#include "core/Timer.h"
#include "frontend/TInterfaceGame.h"
#include "gfx/Random.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "script/EntityNames.h"
#include "script/ScriptBinding.h"

namespace {

// Started with the program and never stopped.
TStopwatch& SystemTimeStopwatch() {
  static TStopwatch stopwatch = [] {
    InitTimer();
    TStopwatch s;
    s.Start();
    return s;
  }();
  return stopwatch;
}
const bool gSystemTimeStarted = (SystemTimeStopwatch(), true);

void PrintDebug(const char* text) {
  if (text) DebugPrintf("%s", text);
}

int8_t IsEntity(const char* name) {
  if (GetEntityByName(name)) return 1;
  if (name) DebugPrintf("ATTENTION : Aucune entité ne porte le nom suivant :");
  return 0;
}

int8_t IsPod(const char* name) {
  if (GetPodByName(name)) return 1;
  if (name) DebugPrintf("ATTENTION : Aucun pod ne porte le nom suivant :%s", name);
  return 0;
}

int8_t IsTrigger(const char* name) {
  if (GetTriggerByName(name)) return 1;
  if (name) DebugPrintf("ATTENTION : Aucun trigger ne porte le nom suivant :");
  return 0;
}

void AutoriseWrongWay(int32_t flag) {
  if (gTInterfaceGame) gTInterfaceGame->wrongWayAllowed = flag != 0;
}

void AfficheWrongWay(int32_t flag) {
  if (gTInterfaceGame) gTInterfaceGame->wrongWayText = flag != 0;
}

int8_t PLayerInWrongWay() {
  TEntity* player = gTEntityManager ? gTEntityManager->player1 : nullptr;
  return player && player->kind == kEntityPod && static_cast<TEntityPod*>(player)->wrongWay ? 1 : 0;
}

int32_t CurrentSystemTime() { return SystemTimeStopwatch().Elapsed(); }

int32_t GetPlatform() { return 0; }

// Compared as unsigned: "chances" at least "out of" always wins, without drawing.
int8_t IsLucky(int32_t chances, int32_t outOf) {
  const auto c = static_cast<uint32_t>(chances);
  const auto n = static_cast<uint32_t>(outOf);
  if (c >= n) return 1;
  return gfx::Random() % n + 1 <= c ? 1 : 0;
}

}  // namespace

void AttachScriptFncGeneral() {
  SV_ATTACH_SCRIPT_BODY(PrintDebug);
  SV_ATTACH_SCRIPT_BODY(IsEntity);
  SV_ATTACH_SCRIPT_BODY(IsPod);
  SV_ATTACH_SCRIPT_BODY(IsTrigger);
  SV_ATTACH_SCRIPT_BODY(AutoriseWrongWay);
  SV_ATTACH_SCRIPT_BODY(AfficheWrongWay);
  SV_ATTACH_SCRIPT_BODY(PLayerInWrongWay);
  SV_ATTACH_SCRIPT_BODY(CurrentSystemTime);
  SV_ATTACH_SCRIPT_BODY(GetPlatform);
  SV_ATTACH_SCRIPT_BODY(IsLucky);
}
