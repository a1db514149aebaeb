/*
 * Each message stamps its station with the session's clock, and a look compares those stamps with
 * the time the watch began. NetSilenceWatchFrom must come before the first look, since it sets
 * both that start and the time of the last look.
 */
#include "netgame/NetSilence.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>

#include "netgame/NetMembership.h"
#include "netgame/NetPlayers.h"
#include "netgame/NetRaceState.h"

namespace {

using LocalClock = std::chrono::steady_clock;

// Taken on the middleware's threads for every message and object call: a lock of its own, never
// held while the tables' lock is taken.
std::mutex gHeardLock;
std::map<uint32_t, uint64_t> gHeard;
uint64_t gWatchFrom = 0;
LocalClock::time_point gLastLook;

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
  // Without this the first look would measure its gap from an old look and count as a stall.
  gLastLook = LocalClock::now();
}

std::vector<TNetSilentStation> NetSilentStations(uint32_t localStation, bool primary) {
  const uint64_t now = NetClusterTime();
  uint64_t watchFrom;
  {
    std::lock_guard hold(gHeardLock);
    const LocalClock::time_point look = LocalClock::now();
    // After a stall of, say, 8 s, every station gets its full bound again from now.
    if (look - gLastLook > std::chrono::milliseconds(kNetOwnStallMs)) gWatchFrom = std::max(gWatchFrom, now);
    gLastLook = look;
    watchFrom = gWatchFrom;
  }
  std::vector<TNetSilentStation> silent;
  std::lock_guard tables(gNetTablesLock);
  for (int i = 0; i < kNetMaxPlayers; ++i) {
    const uint32_t station = gNetStations[i];
    if (!station || !gNetMembership.Judges(station, localStation, primary) || NetStationStopped(station)) continue;
    // Its "?" says its track is loaded.
    const bool loading = gNetPlayers[i].status < 6;
    // A station never heard gives 0, so the watch's start counts.
    const uint64_t since = std::max(NetStationLastHeard(station), watchFrom);
    // A word arriving during this look can make since later than now; adding the bound keeps now -
    // since from wrapping, as it is worked out only once the bound has passed.
    if (now >= since + (loading ? kNetLoadingMs : kNetSilenceMs)) silent.push_back({station, now - since, loading});
  }
  return silent;
}

void NetForgetHeard() {
  std::lock_guard hold(gHeardLock);
  gHeard.clear();
  gWatchFrom = 0;
}
