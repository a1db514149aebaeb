#pragma once
#include <string>

class TIniFile;

// The password every lobby game server asks of its players and every client gives. Players of
// one lobby must agree on it, so it has a fixed default; a LOBBY_PASSWORD line of network.ini
// replaces it. It is never logged.
constexpr char kLobbyPasswordDefault[] = "KLAX";
constexpr char kLobbyPasswordKey[] = "LOBBY_PASSWORD";

// The lobby password of a loaded network.ini (null when the file is absent): its
// LOBBY_PASSWORD value, else the default.
std::string LobbyPasswordSetting(const TIniFile* networkIni);

// The lobby password that init read from network.ini.
extern std::string gNetLobbyPassword;
