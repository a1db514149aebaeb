#include <cstddef>
#include <iterator>
#include <list>
#include <map>
#include <mutex>
#include <utility>

#include "core/DebugLog.h"
#include "netgame/NetPlayers.h"
#include "netgame/NetRaceState.h"
#include "netgame/TNetworkManager.h"

namespace {

// An event or a respawn heard for a race from a station, with the order it was heard in.
struct TOwed {
  uint32_t station = 0;
  uint32_t race = 0;
  uint64_t heard = 0;
  bool respawn = false;  // a respawn of event.player's pod, else the event itself
  TGameEvent event;
};

// Under gNetTablesLock: every event and respawn heard for a race not gone, in the order heard, whatever
// the station was doing as it came.
std::list<TOwed> gOwed;
uint64_t gHeard = 0;
// Under gNetTablesLock: how many of them each station's are, and how many of those are neither a
// death nor a respawn.
struct TOwedCount {
  size_t all = 0, moments = 0;
};
std::map<uint32_t, TOwedCount> gOwedBy;
// Under gNetTablesLock: the race whose marks are open runs here: its "go" wait has ended, or a frame of
// it has run.
bool gRuns = false;

// A station that sends without end fills no more than kNetOwedPerStation entries, however long no
// frame runs, whatever the others send.
static_assert(kNetOwedPerStation == 16 * kGameEventRingSize);

bool Death(const TOwed& owed) { return !owed.respawn && owed.event.kind == kGameEventDead; }
// A death or a respawn: what a pod is, which the race must hear in the order it came.
bool Life(const TOwed& owed) { return owed.respawn || Death(owed); }

// Under gNetTablesLock: the queue takes an entry, and gives one up.
void Push(const TOwed& owed) {
  gOwed.push_back(owed);
  TOwedCount& count = gOwedBy[owed.station];
  ++count.all;
  if (!Life(owed)) ++count.moments;
}
std::list<TOwed>::iterator Erase(std::list<TOwed>::iterator it) {
  TOwedCount& count = gOwedBy[it->station];
  --count.all;
  if (!Life(*it)) --count.moments;
  return gOwed.erase(it);
}
template <typename Pred>
void EraseIf(Pred pred) {
  for (auto it = gOwed.begin(); it != gOwed.end();) it = pred(*it) ? Erase(it) : std::next(it);
}
void Drop(std::list<TOwed>::iterator it) {
  DebugPrintf("NetEvents: %zu entries of station %u wait: %s %d of player %d, race %u, dropped",
              gOwedBy[it->station].all, it->station, it->respawn ? "respawn" : "event", it->event.kind,
              it->event.player, it->race);
  Erase(it);
}

// Under gNetTablesLock, its race's deal whole: the entry is of the pod of its station's own player.
// One that names another player, an event or a respawn, changes nothing of that player's pod.
bool Own(const TOwed& owed) {
  return NetSpeaksFor(owed.station, owed.event.player, owed.respawn ? "respawn" : "event");
}

void Split(int64_t value, int32_t* low, int32_t* high) {
  const auto bits = static_cast<uint64_t>(value);
  *low = static_cast<int32_t>(static_cast<uint32_t>(bits));
  *high = static_cast<int32_t>(static_cast<uint32_t>(bits >> 32));
}

// Under gNetTablesLock: the station's entries fill its bound; one of its own goes, never another
// station's. The oldest that is neither a death nor a respawn; else, of the pod whose deaths and
// respawns wait first twice, the older of its first two when both are deaths or both respawns (it is
// dead, or back, either way), both when one is a death and the other a respawn (it dies and comes
// back, or comes back and dies, as it was): so a respawn never goes while its death stays, and what
// the pod ends as stays. False when nothing of its can go, and the entry heard goes instead.
bool MakeRoom(uint32_t station) {
  const TOwedCount& count = gOwedBy[station];
  std::map<std::pair<uint32_t, uint8_t>, std::list<TOwed>::iterator> first;
  for (auto it = gOwed.begin(); it != gOwed.end(); ++it) {
    if (it->station != station) continue;
    if (!Life(*it)) {
      if (!count.moments) continue;
      Drop(it);
      return true;
    }
    if (count.moments) continue;
    const auto [seen, fresh] = first.try_emplace({NetNumberedRace(it->race), it->event.player}, it);
    if (fresh) continue;
    if (seen->second->respawn != it->respawn) Drop(it);
    Drop(seen->second);
    return true;
  }
  return false;
}

// Under gNetTablesLock: the entry joins its race's queue. Until its race runs here, the queue keeps what
// that race is: every death, respawn and flag taken; a pod's module and damage level are states, the
// last of each player's standing for those before it; the moments (a module started or fired, a bonus
// taken or used, a missile's end, a mine laid) were over on their station before this one raced, and
// go.
void Owe(uint32_t station, uint32_t race, bool respawn, const TGameEvent& e) {
  if (!respawn && (NetMarkTime(race) != kNetMarkNow || !gRuns)) {
    switch (e.kind) {
      case kGameEventDead:
      case kGameEventGetFlag:
        break;
      case kGameEventModuleChange:
      case kGameEventDamageLevel:
        EraseIf([&](const TOwed& owed) {
          return owed.station == station && NetNumberedRace(owed.race) == NetNumberedRace(race) && !owed.respawn &&
                 owed.event.player == e.player && owed.event.kind == e.kind;
        });
        break;
      default:
        return;
    }
  }
  if (gOwedBy[station].all >= kNetOwedPerStation && !MakeRoom(station)) {
    DebugPrintf("NetEvents: %zu entries of station %u wait: %s %d of player %d, race %u, dropped",
                gOwedBy[station].all, station, respawn ? "respawn" : "event", e.kind, e.player, race);
    return;
  }
  Push({station, race, gHeard++, respawn, e});
}

// Under gNetTablesLock: a death of a race that has ended here, which no frame of it applies: its
// player is out of the rows that rank that race all the same, as on the stations whose frames applied
// it, the kept rows of the race whose results wait is over, or the table still waiting for the
// race's results. True when the death was of such a race.
bool DeathAfterTheRace(uint32_t station, uint8_t player, uint32_t race, TNetMarkTime time) {
  if (time == kNetMarkGone) {
    if (TNetPlayerRecord* row = NetLateResultsRow(station, race)) row->out = 1;
    return true;
  }
  if (time != kNetMarkNow || !NetRaceEndedHere()) return false;
  if (NetSpeaksFor(station, player, "death")) NetMarkOut(station);
  return true;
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
  const TNetMarkTime time = NetMarkTime(race);
  if (kind == kGameEventDead && DeathAfterTheRace(station, player, race, time)) return;
  if (time != kNetMarkGone) Owe(station, race, false, e);
}

void NetReceiveRespawn(uint32_t station, uint32_t race, uint8_t player) {
  std::lock_guard tables(gNetTablesLock);
  if (!ValidNetPlayer(player) || NetMarkTime(race) == kNetMarkGone) return;
  TGameEvent e;
  e.player = player;
  Owe(station, race, true, e);
}

TNetFrameEvents NetFrameEvents() {
  std::lock_guard tables(gNetTablesLock);
  return {NetMarksRace(), gHeard};
}

int32_t NetTakeEvents(const TNetFrameEvents& frame, TGameEvent* events, uint16_t* respawns) {
  std::lock_guard tables(gNetTablesLock);
  gRuns = true;
  *respawns = 0;
  int32_t count = 0;
  for (auto it = gOwed.begin(); it != gOwed.end() && it->heard < frame.heard;) {
    const TNetMarkTime time = NetMarkTime(it->race);
    // A race ended by what the frame applied has taken the next race's marks with it: what is owed
    // to that race waits for that race's frames.
    if (time == kNetMarkLater || (time == kNetMarkNow && NetNumberedRace(it->race) != frame.race)) {
      ++it;
      continue;
    }
    if (time == kNetMarkNow && !Own(*it)) {
      it = Erase(it);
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
    it = Erase(it);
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
  EraseIf([](const TOwed& owed) { return NetMarkTime(owed.race) == kNetMarkGone; });
}

void NetClearEvents() {
  std::lock_guard tables(gNetTablesLock);
  EraseIf([](const TOwed& owed) {
    const TNetMarkTime time = NetMarkTime(owed.race);
    // A death the race's frames never applied (heard after the frame that saw every stop) still puts
    // its player out of the race's ranking.
    if (time == kNetMarkNow && Death(owed) && Own(owed)) gNetPlayers[owed.event.player - 1].out = 1;
    return time != kNetMarkLater;
  });
}

void NetForgetEvents() {
  std::lock_guard tables(gNetTablesLock);
  gOwed.clear();
  gOwedBy.clear();
  gRuns = false;
}
