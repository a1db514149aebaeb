/*
 * Fills the meta server, time-out and lobby password globals from network.ini; without that file
 * only the password is set.
 */
#include "netgame/NetworkSettings.h"

#include "core/TIniFile.h"
#include "netgame/LobbySettings.h"
#include "netgame/NetPlayers.h"

char gNetMetaServerAddress[16] = {};
int32_t gNetMetaServerPort = 5555;
int32_t gNetLobbyTimeout = 10000;
int32_t gNetPxTimeout = 0;

namespace {

// A bad file's huge or NaN number must not reach a float-to-int conversion.
int32_t TruncatedSetting(const TIniFile& ini, const char* key) {
  const float value = ini.GetNumber(key);
  // 2147483520 is the largest float below 2^31; NaN fails both comparisons and gives 0, while
  // 5555.9 gives 5555.
  return value > -2147483520.0f && value < 2147483520.0f ? static_cast<int32_t>(value) : 0;
}

}  // namespace

void ApplyNetworkSettings(const TIniFile* ini) {
  if (!ini) return;
  const char* address = nullptr;
  ini->Get("META_SERVER_IP", nullptr, &address);
  CopyNetText(gNetMetaServerAddress, 15, address);
  gNetMetaServerPort = TruncatedSetting(*ini, "META_SERVER_PORT");
  gNetPxTimeout = TruncatedSetting(*ini, "PX_TIMEOUT");
  gNetLobbyPassword = LobbyPasswordSetting(ini);
}

int LoadNetworkSettings() {
  TIniFile ini;
  if (!ini.Load("network.ini")) {
    // ApplyNetworkSettings returns early on null, before its password step, so the password is set
    // here.
    gNetLobbyPassword = LobbyPasswordSetting(nullptr);
    return 0;
  }
  ApplyNetworkSettings(&ini);
  return 1;
}
