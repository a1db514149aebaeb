// What the session's readers reach outside the network game, kept silent for fuzzing.
#include "core/DebugLog.h"
#include "os/Clock.h"
#include "netgame/NetDupLink.h"
#include "netgame/NetPlayers.h"
#include "netgame/NetRaceHooks.h"
#include "netgame/NetRaceState.h"
#include "netgame/NetworkSettings.h"
#include "netgame/TNetObjects.h"

void DebugPrintf(const char*, ...) {}
// The program's clock stands at 0: every stopwatch reads what it was given.
int64_t os::CounterFrequency() { return 0; }
int64_t os::ReadCounter() { return 0; }
int LoadNetworkSettings() { return 0; }
void (*gNetChatCallback)(const char*, int32_t) = nullptr;
TNetRaceHooks gNetRaceHooks;  // none installed: the race world is not in the fuzzer
TNetLink* CreateNetDupLink() { return nullptr; }
void ResetNetRaceState() {}
// The race's buffers are not in the fuzzer; the player table's marks are.
void NetDropRaceMarks() { NetClearRaceMarks(); }
void NetReceiveRespawn(uint32_t, uint32_t, uint8_t) {}
// Late results are read into a row of their own.
TNetPlayerRecord* NetLateResultsRow(uint32_t, uint32_t) {
  static TNetPlayerRecord row;
  return &row;
}
uint64_t NetClusterTime() { return 1; }
// The host's "go" is the race's, which is not in the fuzzer.
int32_t NetHostGoHere(uint64_t) { return 0; }
void NetHostWent(int32_t) {}
namespace NetObjects {
void CreateAttributesObject() {}
void CreateGameObject() {}
void DeleteAll() {}
void SetAttributes(uint32_t, const char*, int32_t, int32_t) {}
}  // namespace NetObjects
void CreateNetLobbyListeners() {}
void DeleteNetLobbyListeners() {}
void RetrieveMetaServerGames() {}
int LoginToLobbyServer(const char*, uint16_t, const char*) { return 0; }
