#include "core/GameState.h"
#include "frontend/TInterfaceMenu.h"
#include "netgame/TNetworkManager.h"
#include "race/TNetRaceLink.h"
#include "race/TTrack.h"
#include "script/TScriptManager.h"
#include "script/TScriptObject.h"

// The race objects stay until the menus' next update: the script that ends the race may be one
// of theirs.
int TTrack::EndRace() {
  if (scriptObject && gTScriptManager && gTScriptManager->Owns(scriptObject)) scriptObject->End();
  gGameState = 1;
  if (gTInterfaceMenu) gTInterfaceMenu->interfaceState = 1;
  if (TNetworkManager::isInitialized()) EndNetworkRace();
  return 1;
}
