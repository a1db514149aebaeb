// Script functions that end a race: won, lost, or abandoned by the player.
#include "frontend/TBackup.h"
#include "frontend/TInterfaceMenu.h"
#include "netgame/NetRaceState.h"
#include "netgame/TNetworkManager.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "race/TTrack.h"
#include "script/ScriptBinding.h"
#include "sound/TSoundManager.h"

namespace {

// The results go to the menus, and the game goes back to them on the next frame.
void EndRaceWith(int32_t won) {
  if (TNetworkManager::isInitialized()) gNetRaceCompleted = won;
  if (gTInterfaceMenu) {
    gTInterfaceMenu->previousRaceWon = gTInterfaceMenu->lastRaceWon;
    gTInterfaceMenu->lastRaceWon = won;
    gTInterfaceMenu->StoreRaceStats();
  }
  if (gTBackup) gTBackup->UpdateTrackBest();
  if (gTrack) gTrack->EndRace();
  if (gTSoundManager) gTSoundManager->ClearAll();
}

void WinRace() { EndRaceWith(1); }
void LooseRace() { EndRaceWith(0); }

// The player's pod dies, and the audience counts the race as nothing.
void AbordTrack() {
  if (TNetworkManager::isInitialized() || !gTEntityManager || !gTEntityManager->player1) return;
  TEntity* player = gTEntityManager->player1;
  player->notify(kMsgDeath, 0, 0);
  if (player->kind == kEntityPod) static_cast<TEntityPod*>(player)->stats.rating = 0;
}

}  // namespace

void AttachScriptFncRaceControl() {
  SV_ATTACH_SCRIPT_BODY(WinRace);
  SV_ATTACH_SCRIPT_BODY(LooseRace);
  SV_ATTACH_SCRIPT_BODY(AbordTrack);
}
