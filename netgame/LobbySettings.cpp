/*
 * Chooses the lobby password: an absent file, a missing key and an empty value each give the
 * default.
 */
#include "netgame/LobbySettings.h"

#include "core/TIniFile.h"

std::string gNetLobbyPassword = kLobbyPasswordDefault;

std::string LobbyPasswordSetting(const TIniFile* networkIni) {
  const char* text = nullptr;
  if (networkIni && networkIni->Get(kLobbyPasswordKey, nullptr, &text) && text && *text) return text;
  return kLobbyPasswordDefault;
}
