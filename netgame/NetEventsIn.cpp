#include <cstddef>
#include <list>
#include <map>
#include <mutex>
#include <utility>

#include "core/DebugLog.h"
#include "netgame/NetPlayers.h"
#include "netgame/NetRaceState.h"
#include "netgame/TNetworkManager.h"

namespace {

// An event or a respawn heard for a race, with the order it was heard in.
struct TOwed {
  uint32_t race = 0;
  uint64_t heard = 0;
  bool respawn = false;  // a respawn of event.player's pod, else the event itself
  TGameEvent event;
};

// Under gNetTablesLock: every event and respawn heard for a race not gone, in the order heard, whatever
// the station was doing as it came.
std::list<TOwed> gOwed;
uint64_t gHeard = 0;
// Under gNetTablesLock: the race whose marks are open runs here: its "go" wait has ended, or a frame of
// it has run.
bool gRuns = false;

// A peer that sends without end fills no more than this many entries (sixteen event buffers), however
// long no frame runs.
constexpr size_t kOwedMax = 16 * kGameEventRingSize;

bool Death(const TOwed& owed) { return !owed.respawn && owed.event.kind == kGameEventDead; }

void Split(int64_t value, int32_t* low, int32_t* high) {
  const auto bits = static_cast<uint64_t>(value);
  *low = static_cast<int32_t>(static_cast<uint32_t>(bits));
  *high = static_cast<int32_t>(static_cast<uint32_t>(bits >> 32));
}

// Under gNetTablesLock: the queue is full; the entry that goes is the oldest that is not a death, else
// the oldest death of a pod that dies again later in its race (only deaths wait, so no respawn comes
// between: the pod is dead once either way). A death still owed never goes: false when every death
// waiting is owed, and the entry heard goes instead.
bool MakeRoom() {
  auto drop = gOwed.begin();
  while (drop != gOwed.end() && Death(*drop)) ++drop;
  if (drop == gOwed.end()) {
    std::map<std::pair<uint32_t, uint8_t>, int> deaths;
    for (const TOwed& owed : gOwed) ++deaths[{owed.race, owed.event.player}];
    drop = gOwed.begin();
    while (drop != gOwed.end() && deaths[{drop->race, drop->event.player}] < 2) ++drop;
    if (drop == gOwed.end()) return false;
  }
  DebugPrintf("NetEvents: %zu events wait: %s %d of player %d, race %u, dropped", gOwed.size(),
              drop->respawn ? "respawn" : "event", drop->event.kind, drop->event.player, drop->race);
  gOwed.erase(drop);
  return true;
}

// Under gNetTablesLock: the entry joins its race's queue. Until its race runs here, the queue keeps what
// that race is: every death, respawn and flag taken; a pod's module and damage level are states, the
// last of each player's standing for those before it; the moments (a module started or fired, a bonus
// taken or used, a missile's end, a mine laid) were over on their station before this one raced, and
// go.
void Owe(uint32_t race, bool respawn, const TGameEvent& e) {
  if (!respawn && (NetMarkTime(race) != kNetMarkNow || !gRuns)) {
    switch (e.kind) {
      case kGameEventDead:
      case kGameEventGetFlag:
        break;
      case kGameEventModuleChange:
      case kGameEventDamageLevel:
        gOwed.remove_if([&](const TOwed& owed) {
          return owed.race == race && !owed.respawn && owed.event.player == e.player && owed.event.kind == e.kind;
        });
        break;
      default:
        return;
    }
  }
  if (gOwed.size() >= kOwedMax && !MakeRoom()) {
    DebugPrintf("NetEvents: %zu deaths wait: event %d of player %d, race %u, dropped", gOwed.size(), e.kind, e.player,
                race);
    return;
  }
  gOwed.push_back({race, gHeard++, respawn, e});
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
  if (NetMarkTime(race) != kNetMarkGone) Owe(race, false, e);
}

void NetReceiveRespawn(uint32_t race, uint8_t player) {
  std::lock_guard tables(gNetTablesLock);
  if (!ValidNetPlayer(player) || NetMarkTime(race) == kNetMarkGone) return;
  TGameEvent e;
  e.player = player;
  Owe(race, true, e);
}

uint64_t NetEventsHeard() {
  std::lock_guard tables(gNetTablesLock);
  return gHeard;
}

int32_t NetTakeEvents(uint64_t heardBefore, TGameEvent* events, uint16_t* respawns) {
  std::lock_guard tables(gNetTablesLock);
  gRuns = true;
  *respawns = 0;
  int32_t count = 0;
  for (auto it = gOwed.begin(); it != gOwed.end() && it->heard < heardBefore;) {
    const TNetMarkTime time = NetMarkTime(it->race);
    if (time == kNetMarkLater) {
      ++it;
      continue;
    }
    if (time == kNetMarkNow) {
      // The respawns act after the buffer's events: a pod respawned here that dies again, or
      // respawns again, does so in the next buffer.
      const uint16_t pod = static_cast<uint16_t>(1u << it->event.player);
      if (it->respawn ? (*respawns & pod) != 0 : count == kGameEventRingSize || (Death(*it) && (*respawns & pod)))
        break;
      if (it->respawn) *respawns |= pod;
      else events[count++] = it->event;
    }
    it = gOwed.erase(it);
  }
  return count;
}

void NetEventsRaceRuns() {
  std::lock_guard tables(gNetTablesLock);
  gRuns = true;
}

void NetOpenEvents() {
  std::lock_guard tables(gNetTablesLock);
  gRuns = false;
  gOwed.remove_if([](const TOwed& owed) { return NetMarkTime(owed.race) == kNetMarkGone; });
}

void NetClearEvents() {
  std::lock_guard tables(gNetTablesLock);
  gOwed.remove_if([](const TOwed& owed) { return NetMarkTime(owed.race) != kNetMarkLater; });
}

void NetForgetEvents() {
  std::lock_guard tables(gNetTablesLock);
  gOwed.clear();
  gRuns = false;
}
