#pragma once
#include <cstdint>

// The network manager's side of the lobby layer: its listeners, made by init and deleted by
// terminate, the meta server's game list and the login to an IP game's lobby server.
void CreateNetLobbyListeners();
// Disconnects and deletes the lobby client, then the listeners.
void DeleteNetLobbyListeners();

// The meta server's list of games into the games list, within the lobby's time-outs.
void RetrieveMetaServerGames();
// Connects to the lobby game server of an IP game and logs in under the name: 1 accepted, 0 no
// connection within the lobby time-out, -1 the login refused or unanswered.
int LoginToLobbyServer(const char* address, uint16_t port, const char* name);
