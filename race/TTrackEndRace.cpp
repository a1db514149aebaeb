#include <cstdio>

#include "core/DebugLog.h"
#include "core/GameState.h"
#include "netgame/TNetworkManager.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "race/TGameMode.h"
#include "frontend/TInterfaceMenu.h"
#include "race/TTrack.h"
#include "script/TScriptManager.h"
#include "script/TScriptObject.h"

// The race objects stay until the menus' next update: the script that ends the race may be one
// of theirs.
int TTrack::EndRace() {
  if (scriptObject && gTScriptManager && gTScriptManager->Owns(scriptObject)) scriptObject->End();
  gGameState = 1;
  if (gTInterfaceMenu) gTInterfaceMenu->interfaceState = 1;
  if (TNetworkManager::isInitialized()) {
    TNetworkManager::endGame();
    TEntity* player = gTEntityManager ? gTEntityManager->player1 : nullptr;
    const auto* pod = player && player->kind == kEntityPod ? static_cast<const TEntityPod*>(player) : nullptr;
    TNetworkManager::sendLocalResults(pod ? static_cast<int32_t>(pod->stats.raceTime) : 0);
    DebugPrintf("All results received");
    // The network race raced the stations' pods, not the menus' player: the next race from the
    // menus has it again, under its own name.
    std::snprintf(gPlayer1Name, sizeof gPlayer1Name, "Player1");
    if (gTInterfaceMenu) gTInterfaceMenu->AddDefaultPlayer(kRestoredPlayerAiDriving);
  }
  return 1;
}
