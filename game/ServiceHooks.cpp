/*
 * Connects the lower layers to the game through global function pointers, and reports those still
 * unset. InstallServiceHooks fills gGameTop and the text grab hook itself and leaves the other
 * tables to the install functions it calls. CheckServiceHooks reads the same globals, so it tells
 * something useful only after the installing is done. The compile-time counts tie the tables'
 * sizes to the rows of the check.
 */
#include "game/ServiceHooks.h"

#include "core/DebugLog.h"
#include "core/GameState.h"
#include "game/ConfigIni.h"
#include "game/GameMain.h"
#include "game/StopAndRestart.h"
#include "input/TInputPC.h"
#include "netgame/NetRaceHooks.h"
#include "netgame/TNetSessionHandler.h"
#include "netgame/TNetworkManager.h"
#include "physics/TPhyMissileLink.h"
#include "physics/TPhyRaceLink.h"
#include "race/TNetRaceLink.h"
#include "race/TRaceLink.h"
#include "render/TRenderEngine.h"
#include "script/ScriptFncControls.h"
#include "sfx/SfxRenderCallbacks.h"
#include "sound/TSoundHooks.h"

namespace {

// A plain function, as the table holds plain function pointers. It looks up gTRenderEngine at each
// call, so the hook can be installed before the engine exists; without one it returns 1, as
// RenderRace itself does.
int RenderRacePicture() { return gTRenderEngine ? gTRenderEngine->RenderRace() : 1; }

// The checks below name every member: a hook added to one of these tables without its check
// no longer compiles.
template <typename Table, int kMembers>
constexpr bool Counted() {
  // Compares sizes, so it holds only for tables made of nothing but function pointers: five of
  // them at 8 bytes give 40. It notices an added or removed member, not two that changed places.
  return sizeof(Table) == kMembers * sizeof(void (*)());
}
static_assert(Counted<TGameTopCalls, 5>());
// One more than the gRenderCallbacks rows below, because the in-game display's text drawing has no
// row.
static_assert(Counted<TRenderCallbacks, 6>());
static_assert(Counted<TSoundHooks, 6>());
static_assert(Counted<TNetRaceHooks, 12>());

// One row of the check: the name to log, and whether the pointer was set at the moment the row was
// built.
struct Check {
  const char* name;
  bool installed;
};

}  // namespace

void InstallServiceHooks() {
  // Filled by position, so the order here must follow the members of the table.
  gGameTop = {PauseGame, ResumeGame, StopAndRestart, WriteConfigIni, RenderRacePicture};
  InstallSfxRenderCallbacks();
  InstallRaceLink();
  InstallNetRaceLink();
  gTextGrabEndHook = NotifyScriptsOfTextGrabEnd;
}

// Hooks that are single pointers, such as gNetChatCallback, are covered by no size count above: a
// new one needs its row added by hand.
int CheckServiceHooks() {
  // The in-game display's text drawing is left out: the display installs it when a race makes
  // one, and without it the engine's own character sets draw the texts.
  const Check checks[] = {
      {"gGameTop.PauseGame", gGameTop.PauseGame != nullptr},
      {"gGameTop.ResumeGame", gGameTop.ResumeGame != nullptr},
      {"gGameTop.StopAndRestart", gGameTop.StopAndRestart != nullptr},
      {"gGameTop.WriteConfigIni", gGameTop.WriteConfigIni != nullptr},
      {"gGameTop.RenderRace", gGameTop.RenderRace != nullptr},
      {"gRenderCallbacks.CreateCamera", gRenderCallbacks.CreateCamera != nullptr},
      {"gRenderCallbacks.DeleteCamera", gRenderCallbacks.DeleteCamera != nullptr},
      {"gRenderCallbacks.GetKitCamera", gRenderCallbacks.GetKitCamera != nullptr},
      {"gRenderCallbacks.CameraEvent", gRenderCallbacks.CameraEvent != nullptr},
      {"gRenderCallbacks.EffectReady", gRenderCallbacks.EffectReady != nullptr},
      {"gTPhyRaceLink", gTPhyRaceLink != nullptr},
      {"gTPhyMissileLink", gTPhyMissileLink != nullptr},
      {"gSoundHooks.entityName", gSoundHooks.entityName != nullptr},
      {"gSoundHooks.entityFrame", gSoundHooks.entityFrame != nullptr},
      {"gSoundHooks.currentEntity", gSoundHooks.currentEntity != nullptr},
      {"gSoundHooks.soundFollows", gSoundHooks.soundFollows != nullptr},
      {"gSoundHooks.engineSpeedRatio", gSoundHooks.engineSpeedRatio != nullptr},
      {"gSoundHooks.trackName", gSoundHooks.trackName != nullptr},
      {"gNetRaceHooks.raceLoaded", gNetRaceHooks.raceLoaded != nullptr},
      {"gNetRaceHooks.applyEvent", gNetRaceHooks.applyEvent != nullptr},
      {"gNetRaceHooks.localPodState", gNetRaceHooks.localPodState != nullptr},
      {"gNetRaceHooks.forEachMissileState", gNetRaceHooks.forEachMissileState != nullptr},
      {"gNetRaceHooks.applyMotion", gNetRaceHooks.applyMotion != nullptr},
      {"gNetRaceHooks.playerLost", gNetRaceHooks.playerLost != nullptr},
      {"gNetRaceHooks.raceStopped", gNetRaceHooks.raceStopped != nullptr},
      {"gNetRaceHooks.serverDropped", gNetRaceHooks.serverDropped != nullptr},
      {"gNetRaceHooks.raceNotStarted", gNetRaceHooks.raceNotStarted != nullptr},
      {"gNetRaceHooks.modeState", gNetRaceHooks.modeState != nullptr},
      {"gNetRaceHooks.stopTextGrab", gNetRaceHooks.stopTextGrab != nullptr},
      {"gNetRaceHooks.resetChat", gNetRaceHooks.resetChat != nullptr},
      {"gNetResurrectHook", gNetResurrectHook != nullptr},
      {"gNetLocalPodDeathHook", gNetLocalPodDeathHook != nullptr},
      {"gNetChatCallback", gNetChatCallback != nullptr},
      {"gNetLinkFactory", gNetLinkFactory != nullptr},
      {"gTextGrabEndHook", gTextGrabEndHook != nullptr},
  };
  int missing = 0;
  // The walk goes on after a missing hook, so one call logs them all.
  for (const Check& check : checks) {
    if (check.installed) continue;
    DebugPrintf("ERROR in InitGame(): The hook '%s' is not installed !", check.name);
    ++missing;
  }
  return missing;
}
