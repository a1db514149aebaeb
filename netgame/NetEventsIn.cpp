#include <mutex>
#include <utility>
#include <vector>

#include "core/DebugLog.h"
#include "netgame/NetPlayers.h"
#include "netgame/NetRaceState.h"
#include "netgame/TNetworkManager.h"

namespace {

// One buffer receives while the frame applies the other.
std::mutex gLock;
TGameEvent gBuffers[2][kGameEventRingSize];
int32_t gCounts[2] = {};
int gReceiving = 0;
// Under gNetTablesLock: events of a race whose marks are not open yet, or whose deal is not whole yet,
// in the order heard, each with its race.
std::vector<std::pair<uint32_t, TGameEvent>> gHeld;

void Split(int64_t value, int32_t* low, int32_t* high) {
  const auto bits = static_cast<uint64_t>(value);
  *low = static_cast<int32_t>(static_cast<uint32_t>(bits));
  *high = static_cast<int32_t>(static_cast<uint32_t>(bits >> 32));
}

// Appends to the receiving buffer; past 256 waiting, the event is dropped.
void Receive(const TGameEvent& event) {
  std::lock_guard hold(gLock);
  int32_t& count = gCounts[gReceiving];
  if (count < kGameEventRingSize) gBuffers[gReceiving][count++] = event;
}

}  // namespace

void NetReceiveEvent(uint32_t station, uint8_t player, uint8_t kind, int64_t first, int64_t second) {
  // The player number is the sender's own, set on its object: one out of range names nobody.
  if (player < 1 || player > kNetMaxPlayers) {
    DebugPrintf("event %d from player %d dropped", kind, player);
    return;
  }
  TGameEvent e;
  e.player = player;
  e.kind = kind;
  Split(first, &e.values[0], &e.values[1]);
  Split(second, &e.values[2], &e.values[3]);
  std::lock_guard tables(gNetTablesLock);
  const uint32_t race = NetSenderRace(station, kNetObjectChannel);
  switch (NetMarkTime(race)) {
    case kNetMarkGone:
      return;
    case kNetMarkLater:
      gHeld.emplace_back(race, e);
      return;
    case kNetMarkNow:
      Receive(e);
      return;
  }
}

void NetReleaseEvents() {
  std::lock_guard tables(gNetTablesLock);
  std::vector<std::pair<uint32_t, TGameEvent>> later;
  for (const auto& [race, event] : gHeld) {
    const TNetMarkTime time = NetMarkTime(race);
    if (time == kNetMarkNow) Receive(event);
    if (time == kNetMarkLater) later.emplace_back(race, event);
  }
  gHeld = std::move(later);
}

void NetForgetHeldEvents() {
  std::lock_guard tables(gNetTablesLock);
  gHeld.clear();
}

int32_t NetTakeEvents(const TGameEvent** events) {
  std::lock_guard hold(gLock);
  const int taken = gReceiving;
  gReceiving = 1 - gReceiving;
  gCounts[gReceiving] = 0;
  *events = gBuffers[taken];
  return gCounts[taken];
}

void NetClearEvents() {
  std::lock_guard hold(gLock);
  gCounts[0] = gCounts[1] = 0;
}
