#include "netgame/NetSilence.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "netgame/NetPlayers.h"
#include "netgame/NetRaceState.h"

namespace {

// Taken on the middleware's threads for every message and object call: a lock of its own, never
// held while the tables' lock is taken.
std::mutex gHeardLock;
std::map<uint32_t, uint64_t> gHeard;
uint64_t gWatchFrom = 0;

}  // namespace

void NetStationHeard(uint32_t station) {
  const uint64_t now = NetClusterTime();
  std::lock_guard hold(gHeardLock);
  gHeard[station] = now;
}

uint64_t NetStationLastHeard(uint32_t station) {
  std::lock_guard hold(gHeardLock);
  const auto heard = gHeard.find(station);
  return heard == gHeard.end() ? 0 : heard->second;
}

void NetSilenceWatchFrom() {
  const uint64_t now = NetClusterTime();
  std::lock_guard hold(gHeardLock);
  gWatchFrom = now;
}

std::vector<TNetSilentStation> NetSilentStations(uint32_t localStation) {
  const uint64_t now = NetClusterTime();
  uint64_t watchFrom;
  {
    std::lock_guard hold(gHeardLock);
    watchFrom = gWatchFrom;
  }
  std::vector<TNetSilentStation> silent;
  std::lock_guard tables(gNetTablesLock);
  for (const uint32_t station : gNetStations) {
    if (!station || station == localStation || NetStationStopped(station)) continue;
    const uint64_t since = std::max(NetStationLastHeard(station), watchFrom);
    if (now >= since + kNetSilenceMs) silent.push_back({station, now - since});
  }
  return silent;
}

void NetForgetHeard() {
  std::lock_guard hold(gHeardLock);
  gHeard.clear();
  gWatchFrom = 0;
}
