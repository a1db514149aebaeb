#include <deque>
#include <mutex>
#include <utility>

#include "core/DebugLog.h"
#include "netgame/NetPlayers.h"
#include "netgame/NetRaceState.h"
#include "netgame/TNetworkManager.h"

namespace {

// One buffer receives while the frame applies the other.
std::mutex gEventsLock;
TGameEvent gBuffers[2][kGameEventRingSize];
int32_t gCounts[2] = {};
int gReceiving = 0;
// Under gNetTablesLock: events of a race whose marks are not open yet, or whose deal is not whole yet,
// in the order heard, each with its race; and those of the race whose marks are open that did not fit
// the receiving buffer yet, which hold up the ones after them.
std::deque<std::pair<uint32_t, TGameEvent>> gHeld;
bool gBacklog = false;

void Split(int64_t value, int32_t* low, int32_t* high) {
  const auto bits = static_cast<uint64_t>(value);
  *low = static_cast<int32_t>(static_cast<uint32_t>(bits));
  *high = static_cast<int32_t>(static_cast<uint32_t>(bits >> 32));
}

// Appends to the receiving buffer; false when 256 wait there.
bool Receive(const TGameEvent& event) {
  std::lock_guard hold(gEventsLock);
  int32_t& count = gCounts[gReceiving];
  if (count >= kGameEventRingSize) return false;
  gBuffers[gReceiving][count++] = event;
  return true;
}

// Under gNetTablesLock: an event of a race after the one this station still races is kept for it by
// its kind. What the race is, is kept whole: every death and every flag taken. A pod's module and
// damage level are states: the last of each player's stands for those before it. The rest are
// moments (a module started or fired, a bonus taken or used, a missile's end, a mine laid) that
// were over on their station long before that race starts here: they go.
void HoldForTheNextRace(uint32_t race, const TGameEvent& e) {
  switch (e.kind) {
    case kGameEventDead:
    case kGameEventGetFlag:
      break;
    case kGameEventModuleChange:
    case kGameEventDamageLevel:
      std::erase_if(gHeld, [&](const std::pair<uint32_t, TGameEvent>& held) {
        return held.first == race && held.second.player == e.player && held.second.kind == e.kind;
      });
      break;
    default:
      return;
  }
  gHeld.emplace_back(race, e);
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
      if (NetRaceOnBefore(race)) HoldForTheNextRace(race, e);
      else gHeld.emplace_back(race, e);
      return;
    case kNetMarkNow:
      // Behind the events of its race that still wait for room; past 256 waiting, dropped.
      if (gBacklog) gHeld.emplace_back(race, e);
      else Receive(e);
      return;
  }
}

void NetReleaseEvents() {
  std::lock_guard tables(gNetTablesLock);
  // In the order heard, as many as the receiving buffer takes: the others wait for the next frame.
  gBacklog = false;
  std::erase_if(gHeld, [](const std::pair<uint32_t, TGameEvent>& held) {
    const TNetMarkTime time = NetMarkTime(held.first);
    if (time != kNetMarkNow) return time == kNetMarkGone;
    if (!gBacklog && Receive(held.second)) return true;
    gBacklog = true;
    return false;
  });
}

void NetForgetHeldEvents() {
  std::lock_guard tables(gNetTablesLock);
  gHeld.clear();
  gBacklog = false;
}

int32_t NetTakeEvents(const TGameEvent** events) {
  std::lock_guard hold(gEventsLock);
  const int taken = gReceiving;
  gReceiving = 1 - gReceiving;
  gCounts[gReceiving] = 0;
  *events = gBuffers[taken];
  return gCounts[taken];
}

void NetClearEvents() {
  std::lock_guard hold(gEventsLock);
  gCounts[0] = gCounts[1] = 0;
}
