#pragma once
#include <cstdint>

class TIniFile;

extern char gNetMetaServerAddress[16];
extern int32_t gNetMetaServerPort;  // 5555 until a network.ini says otherwise
extern int32_t gNetLobbyTimeout;    // ms
extern int32_t gNetPxTimeout;

// Reads the meta server and time-out keys of a loaded network.ini; a key missing from the
// file reads as 0 or the empty text. A null file leaves the values as they are.
void ApplyNetworkSettings(const TIniFile* networkIni);
// Loads "network.ini" through the file-function table and applies it; 0 when absent.
int LoadNetworkSettings();
