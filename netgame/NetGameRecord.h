#pragma once
#include <cstdint>

// The description of a hosted game: 84 bytes on the wire, the user data of the host's network
// signature, read and written field by field.
struct TNetGameRecord {
  char title[16] = {};
  char hostName[16] = {};
  char address[16] = {};
  uint16_t port = 0;
  uint8_t mode = 0;      // 1 ARCADE, 2 CARRIERE
  uint8_t type = 0;      // 1 SOLO, 2 TEAM, 3 FLAG, 4 FOX
  uint8_t protocol = 0;  // 1 LAN, 2 IP
  uint8_t players = 0;
  uint8_t maxPlayers = 0;
  int8_t multiRace = 0;
  int8_t tracks[5] = {};
  uint8_t state = 0;  // 0 waiting, 1 active, 4 the host left
  int32_t duration = 0;
  int32_t bonus = 0;
  int32_t friendlyFire = 0;
  int32_t singleRace = 0;
  int32_t password = 0;
};

constexpr uint32_t kNetGameRecordSize = 84;

void WriteNetGameRecord(const TNetGameRecord& record, uint8_t out[kNetGameRecordSize]);
// A peer's record: false when size is not 84; texts are always terminated within their field.
bool ReadNetGameRecord(const uint8_t* data, uint32_t size, TNetGameRecord* record);
