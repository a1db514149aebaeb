#include "netgame/NetPlayers.h"

#include <cstring>

uint32_t gNetStations[kNetMaxPlayers] = {};
TNetPlayerRecord gNetPlayers[kNetMaxPlayers];
std::list<TNetPlayerNode> gNetPlayerList;
std::recursive_mutex gNetTablesLock;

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
