// The session handler's games list: hosting, the LAN scan and joining a listed game.
#include <cstring>

#include "core/DebugLog.h"
#include "netgame/NetPlayers.h"
#include "netgame/TNetSessionHandler.h"

// A title keeps its index here until the next scan empties the list, and callers pick a game to
// join by that index.
TNetGameRecord gNetGames[kNetGamesMax];
uint8_t gNetGamesCount = 0;
bool gNetGamesValid = false;

// Returns 0 with the current game untouched when the session cannot host. On success the caller's
// record is changed too: one player (the host), state 1, which joinSelectedGame requires, and the
// local address.
int TNetSessionHandler::hostGame(TNetGameRecord& record) {
  if (!link->CreateApplication(record.title)) return 0;
  record.players = 1;
  record.state = 1;
  link->LocalAddress(record.address);
  record.address[15] = 0;
  // Joiners' authentications change the record from the session's threads.
  std::lock_guard lock(gNetTablesLock);
  gNetCurrentGame = record;
  gNetHasCurrentGame = true;
  hosting = true;
  gNetMembership.SetHost(link->GetStationID());
  uint8_t bytes[kNetGameRecordSize];
  WriteNetGameRecord(record, bytes);
  link->PublishGameRecord(bytes, kNetGameRecordSize);
  return 1;
}

void TNetSessionHandler::publishGameState(uint8_t state) {
  std::lock_guard lock(gNetTablesLock);
  if (!gNetHasCurrentGame) return;
  gNetCurrentGame.state = state;
  if (!hosting) return;
  uint8_t bytes[kNetGameRecordSize];
  WriteNetGameRecord(gNetCurrentGame, bytes);
  link->PublishGameRecord(bytes, kNetGameRecordSize);
}

// The list keeps its first twenty games.
void TNetSessionHandler::addGame(const TNetGameRecord& record) {
  if (gNetGamesCount < kNetGamesMax) gNetGames[gNetGamesCount++] = record;
}

// Only the count is reset; the old records stay until overwritten. Setting the valid flag lets
// getGame answer, and before the first clear it refuses every index.
void TNetSessionHandler::clearGames() {
  gNetGamesCount = 0;
  gNetGamesValid = true;
}

void TNetSessionHandler::enumerateLanGames() {
  clearGames();
  link->EnumerateLanGames([](const uint8_t* data, uint32_t size) {
    TNetGameRecord record;
    if (ReadNetGameRecord(data, size, &record) && gNetSessionHandler) gNetSessionHandler->addGame(record);
    else DebugPrintf("LAN game with a malformed record ignored");
  });
}

// The pointer leads into the table itself, so a later scan changes what it shows.
const TNetGameRecord* TNetSessionHandler::getGame(uint32_t index) {
  if (!gNetGamesValid || index >= gNetGamesCount) return nullptr;
  return &gNetGames[index];
}

int TNetSessionHandler::joinSelectedGame(uint32_t index, const char* name, const char* password) {
  if (index >= gNetGamesCount) {
    DebugPrintf("Game indice out of range %u, [0, %d]", index, gNetGamesCount);
    return 0;
  }
  // This is a reference into the list, still read after the join returns, so the list must not be
  // rescanned meanwhile.
  const TNetGameRecord& game = gNetGames[index];
  DebugPrintf("Joining the game %s...", game.title);
  if (game.state != 1) {
    DebugPrintf("___Connection refused : maximum number of players reached");
    return 0;
  }
  // The name fills bytes 0 to 31 and the password bytes 32 to 41, the 42 bytes that Authenticate
  // takes apart on the host. Zeroing first leaves no stray stack bytes in the unused ends.
  uint8_t auth[42] = {};
  CopyNetText(reinterpret_cast<char*>(auth), kNetNameMax, name);
  CopyNetText(reinterpret_cast<char*>(auth) + 32, kNetPasswordMax, password);
  uint8_t record[128] = {};
  uint32_t recordSize = 0;
  TNetJoinResult joined;
  const char* kind;
  if (game.protocol == 1) {
    kind = "LAN";
    joined = link->JoinLanGame(game.title, auth, sizeof auth, record, &recordSize);
  } else if (game.protocol == 2) {
    kind = "IP";
    joined = link->JoinIpGame(game.address, auth, sizeof auth);
  } else {
    DebugPrintf("___Unknown game protocol %d", game.protocol);
    return 0;
  }
  std::memset(auth, 0, sizeof auth);  // the password goes no further than the session
  if (joined == kNetJoinNotFound) {
    DebugPrintf("LAN game %s not found", game.title);
    return 0;
  }
  if (joined != kNetJoined) {
    DebugPrintf("___%s Connection refused", kind);
    return 0;
  }
  DebugPrintf("###%s Game joined", kind);
  // A join by address brings no record of the host's: the listed one stands for it.
  TNetGameRecord host;
  if (!ReadNetGameRecord(record, recordSize, &host)) host = game;
  // Taken only after the join has returned, so threads that need the tables are not held up while
  // it runs.
  std::lock_guard lock(gNetTablesLock);
  gNetCurrentGame = host;
  gNetHasCurrentGame = true;
  return 1;
}
