// The network manager's lobby operations: finding, hosting, joining and leaving games.
#include <cstring>

#include "core/DebugLog.h"
#include "netgame/NetLobbyListeners.h"
#include "netgame/NetPlayers.h"
#include "netgame/NetRaceHooks.h"
#include "netgame/TNetSessionHandler.h"
#include "netgame/TNetObjects.h"
#include "netgame/TNetworkManager.h"

uint8_t TNetworkManager::getNbGames() { return gNetInitialized ? gNetGamesCount : 0; }

// Refills the games list for one kind, 1 for the LAN and 2 for the meta server; any other kind
// leaves it as it was. Records may change places here, so a position in gNetGames noted before the
// call may name another game after it.
void TNetworkManager::enumerateGames(int32_t kind) {
  if (!gNetInitialized || !gNetSessionHandler) {
    DebugPrintf("TNetworkManager::enumerateGames(): Network not initialized !");
    return;
  }
  if (kind == 1) {
    gNetSessionHandler->enumerateLanGames();
  } else if (kind == 2) {
    // The list's listener adds its entries one by one through addGame, so the games found earlier
    // are cleared first.
    gNetSessionHandler->clearGames();
    // Blocks the caller until the list is done or has failed, for three lobby time-outs at most.
    RetrieveMetaServerGames();
  } else {
    return;
  }
  // Games that accept players first, each group in its order of arrival.
  for (int i = 0; i < gNetGamesCount; ++i) {
    if (gNetGames[i].state == 1) continue;
    for (int j = i + 1; j < gNetGamesCount; ++j)
      if (gNetGames[j].state == 1) {
        std::swap(gNetGames[i], gNetGames[j]);
        break;
      }
  }
}

// While this station hosts a current game, the index is ignored and that game is the answer. Its
// copy lives in one static record that the next such call overwrites, so a caller that keeps the
// values must copy them.
const TNetGameRecord* TNetworkManager::getGameInfos(uint32_t index) {
  if (!gNetInitialized || !gNetSessionHandler) {
    DebugPrintf("TNetworkManager::getGameInfos(): Network not initialized !");
    return nullptr;
  }
  if (gNetSessionHandler->hosting) {
    // A copy: joiners change the record from the session's threads.
    static TNetGameRecord hosted;
    std::lock_guard lock(gNetTablesLock);
    if (gNetHasCurrentGame) {
      hosted = gNetCurrentGame;
      return &hosted;
    }
  }
  return gNetSessionHandler->getGame(index);
}

// Returns 1 once the game is hosted, else 0. Until hostGame succeeds, the only thing written here
// is the host name in the caller's record.
int TNetworkManager::createGame(TNetGameRecord& record, const char* password) {
  if (!gNetInitialized || !gNetSessionHandler) {
    DebugPrintf("TNetworkManager::createGame(): Network not initialized !");
    return 0;
  }
  if (record.protocol == 2) return 0;  // only LAN games can be hosted
  DebugPrintf("Creating the game %s...", record.title);
  // At most 15 characters and the closing zero fill the 16-byte field. This comes before hostGame,
  // which is handed the record with the name in it.
  CopyNetText(record.hostName, 15, gNetLocalName);
  if (!gNetSessionHandler->hostGame(record)) {
    DebugPrintf("___Unable to create a network game");
    return 0;
  }
  DebugPrintf("###Game created");
  gNetGameMode = record.mode;
  gNetGameType = record.type;
  {
    std::lock_guard lock(gNetTablesLock);
    CopyNetText(gNetPlayers[0].name, kNetNameMax, gNetLocalName);
    CopyNetText(gNetPlayers[0].password, kNetPasswordMax, password);
    gNetPlayers[0].status = 1;
    gNetStations[0] = getLocalStationID();
  }
  gNetLocalStatus = 2;
  NetObjects::CreateGameObject();
  NetObjects::CreateAttributesObject();
  refreshAttributes();
  // Player numbers are one above the table index: the host, in entry 0, is player 1.
  gNetLocalPlayer = 1;
  return 1;
}

// Returns 1 when joined, -1 when the lobby login is refused or unanswered, and 0 for the other
// failures. A failed login leaves the session alone, while a failed session join rebuilds it. The
// name must not point into gNetLocalName, which CopyNetText clears before it reads the source.
int TNetworkManager::joinGame(uint32_t index, const char* name, const char* password) {
  if (!gNetInitialized || !gNetSessionHandler) {
    DebugPrintf("TNetworkManager::joinGame(): Network not initialized !");
    return 0;
  }
  CopyNetText(gNetLocalName, kNetNameMax, name);
  const TNetGameRecord* game = gNetSessionHandler->getGame(index);
  if (game && game->protocol == 2) {
    const int login = LoginToLobbyServer(game->address, game->port, name);
    if (login != 1) return login;
  }
  if (!gNetSessionHandler->joinSelectedGame(index, name, password)) {
    // Back to the lobby state with a fresh session.
    terminate();
    init();
    return 0;
  }
  // SetHost fills only an empty host, so one already heard during the join stays.
  gNetMembership.SetHost(gNetSessionHandler->link->GetMasterStationID());
  gNetLocalStatus = 0;
  gNetLocalTeam = 2;
  NetObjects::CreateAttributesObject();
  refreshAttributes();
  DebugPrintf("PLAYER %s HAS STATION ID %d", gNetLocalName, getLocalStationID());
  for (int i = 0; i < 5; ++i) gNetRaceTracks[i] = gNetCurrentGame.tracks[i];
  gNetGameMode = gNetCurrentGame.mode;
  gNetGameType = gNetCurrentGame.type;
  gNetRaceNumber = 0;
  std::lock_guard lock(gNetTablesLock);
  CopyNetText(gNetPlayers[0].name, 15, gNetCurrentGame.hostName);
  return 1;
}

void TNetworkManager::leaveGame() {
  DebugPrintf("leaveGame()");
  if (!gNetInitialized || !gNetSessionHandler || !isGameMaster()) return;
  gNetSessionHandler->publishGameState(4);
  gNetSessionHandler->sendEmergencyQuit();
  gNetSessionHandler->sendUpdateNotice();
  terminateGame();
  terminate();
}

bool TNetworkManager::terminateGame() {
  DebugPrintf("terminateGame()");
  if (!gNetInitialized || !gNetSessionHandler) return true;
  // Asked once, before the teardown, so that the state published first and the
  // TerminateApplication at the end go by the same answer. A client gets true without ending the
  // session's application.
  const bool host = isGameMaster() && gNetSessionHandler->hosting;
  if (host) gNetSessionHandler->publishGameState(0);
  if (gNetLocalPodDeathHook) gNetLocalPodDeathHook();
  // The room's chat is this game's: the next game's room starts without it.
  if (gNetRaceHooks.resetChat) gNetRaceHooks.resetChat();
  gameDeinit();
  gNetSessionHandler->sendUpdateNotice();
  return host ? gNetSessionHandler->link->TerminateApplication() : true;
}

void TNetworkManager::gameDeinit() {
  DebugPrintf("gameDeinit()");
  // The session handler outlives the objects: terminateGame still sends its notice and uses its
  // link after this.
  NetObjects::DeleteAll();
}
