#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "netgame/TNetSessionHandler.h"

// A session of the test's making: it records what the game sends.
class TFakeNetLink : public TNetLink {
 public:
  bool IsValid() override { return valid; }
  bool IsPrimary() override { return station == master; }
  uint32_t NbStations() override { return stations; }
  uint32_t GetStationID() override { return station; }
  uint32_t GetMasterStationID() override { return master; }
  bool SendUserMessage(uint32_t to, const void* data, uint32_t size) override {
    sent.emplace_back(to, std::string(static_cast<const char*>(data), size));
    return true;
  }
  bool BroadcastUserMessage(const void* data, uint32_t size) override {
    sent.emplace_back(0u, std::string(static_cast<const char*>(data), size));
    broadcasts.push_back(sent.back().second);
    if (leaveOnQuit && *static_cast<const char*>(data) == '$') stations = 1;
    return true;
  }
  uint64_t ClusterTime() override { return clock; }
  void DropStation(uint32_t dropped) override { drops.push_back(dropped); }
  void PublishGameRecord(const uint8_t* record, uint32_t size) override {
    ++publications;
    published.assign(record, record + size);
  }
  TNetJoinResult JoinIpGame(const char* address, const uint8_t*, uint32_t) override {
    ipJoined = address;
    return ipJoin;
  }

  // The session's clock in ms; 0: none, the wall clock serves.
  std::atomic<uint64_t> clock{0};
  bool valid = true;
  uint32_t station = 1, master = 1;
  // A test's thread may change it as the station waits on it, as the session's own threads do.
  std::atomic<uint32_t> stations{1};
  // The other stations leave the session at the host's first "$", as racing clients do.
  bool leaveOnQuit = true;
  int publications = 0;
  std::vector<uint8_t> published;  // the last record published, as a LAN scan reads it
  TNetJoinResult ipJoin = kNetJoined;
  std::string ipJoined;  // the address of the last join by address
  std::vector<std::pair<uint32_t, std::string>> sent;  // station 0: broadcast
  std::vector<uint32_t> drops;  // the stations taken out of the session
  // Every broadcast of every link, kept after the link goes.
  static inline std::vector<std::string> broadcasts;
};
