#include "netgame/NetPlayers.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "netgame/TNetworkManager.h"

uint32_t gNetStations[kNetMaxPlayers] = {};
TNetPlayerRecord gNetPlayers[kNetMaxPlayers];
std::list<TNetPlayerNode> gNetPlayerList;
std::recursive_mutex gNetTablesLock;

void NetPodName(int32_t player, char (&name)[16]) {
  std::snprintf(name, sizeof name, player == gNetLocalPlayer ? "Player%d" : "POD_NET%d", player);
}

int32_t NetPodPlayer(const char* name) {
  int32_t player = 0;
  char end = 0;
  if (!name || (std::sscanf(name, "Player%d%c", &player, &end) != 1 && std::sscanf(name, "POD_NET%d%c", &player, &end) != 1))
    return 0;
  return ValidNetPlayer(player) ? player : 0;
}

int32_t NetPodTeam(const char* podName) {
  if (!TNetworkManager::isInitialized() || (gNetGameType != 2 && gNetGameType != 3)) return -1;
  const int32_t player = NetPodPlayer(podName);
  if (!player) return -1;
  std::lock_guard lock(gNetTablesLock);
  return gNetPlayers[player - 1].team;
}

uint32_t NetPlayersInGame() {
  uint32_t players = 0;
  std::lock_guard lock(gNetTablesLock);
  for (int32_t player = 1; player <= kNetMaxPlayers; ++player)
    if (NetPlayerInGame(player)) players |= 1u << (player - 1);
  return players;
}

TNetPlayerNode* FindNetPlayerNode(uint32_t station, int32_t kind) {
  for (TNetPlayerNode& node : gNetPlayerList)
    if (node.station == station && node.kind == kind) return &node;
  return nullptr;
}

TNetPlayerNode& AddNetPlayerRecord(uint32_t station, int32_t kind, const TNetPlayerRecord& record) {
  if (TNetPlayerNode* node = FindNetPlayerNode(station, kind)) return *node;
  gNetPlayerList.push_back({station, kind, record});
  return gNetPlayerList.back();
}

void CopyNetText(char* buffer, int max, const char* text) {
  std::memset(buffer, 0, static_cast<size_t>(max) + 1);
  if (!text) return;
  for (int i = 0; i < max && text[i]; ++i) buffer[i] = text[i];
}

int BoundedNetText(const uint8_t* data, uint32_t size, int max) {
  for (uint32_t i = 0; i < size && i <= static_cast<uint32_t>(max); ++i)
    if (data[i] == 0) return static_cast<int>(i);
  return -1;
}
