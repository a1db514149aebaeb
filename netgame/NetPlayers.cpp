#include "netgame/NetPlayers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "core/DebugLog.h"
#include "gfx/Random.h"
#include "netgame/NetMembership.h"
#include "netgame/NetRaceState.h"
#include "netgame/TNetworkManager.h"

uint32_t gNetStations[kNetMaxPlayers] = {};
TNetPlayerRecord gNetPlayers[kNetMaxPlayers];
std::list<TNetPlayerNode> gNetPlayerList;
std::recursive_mutex gNetTablesLock;

namespace {

// Under gNetTablesLock: the players have been dealt their numbers, which hold until the next deal.
bool gNumbersDealt = false;
// Under gNetTablesLock: bit n, player n's station left or failed since the deal.
uint16_t gLostPlayers = 0;
// Under gNetTablesLock: entry n-1, the station that the deal gave player n and that has left since
// (0 for none): what it said before it left still speaks for that player alone.
uint32_t gLostStations[kNetMaxPlayers] = {};
// Under gNetTablesLock: the stations that have left the session. A station's ID is never used again.
// Under gNetTablesLock, on a client: the host's deal has begun and its "!" has not come yet; bit n,
// player n named by its infos (":").
bool gDealOpen = false;
uint16_t gNamedPlayers = 0;
// Under gNetTablesLock, on a client: the deal whose race this station started before its end
// (0 for none).
uint32_t gDealStartedEarly = 0;
// Stations that have done something of a race, each once.
class TStationSet {
 public:
  void Add(uint32_t station) {
    if (!Has(station)) stations.push_back(station);
  }
  bool Has(uint32_t station) const { return std::find(stations.begin(), stations.end(), station) != stations.end(); }
  void Clear() { stations.clear(); }
  // Each station still in the race, but the one excepted, is in the set: whoever has left is not
  // waited for, and what it did counts no more.
  bool HoldsTheRace(uint32_t except = 0) const {
    for (uint32_t station : gNetStations)
      if (station && station != except && !Has(station)) return false;
    return true;
  }

 private:
  std::vector<uint32_t> stations;
};

// Under gNetTablesLock: this station runs a race (gameInit to endGame); the race is this station's
// until its results are in (gameInit to sendLocalResults); the stations that have stopped it, and those
// whose results of it have come; every station still in it has stopped, and the frame has yet to hear it.
bool gRaceRunning = false, gRaceOn = false;
TStationSet gStoppedStations, gResultsStations;
// Under gNetTablesLock: the table holds this station's race's players, from the deal (as it is heard,
// on a client) to the race's results; the stations that joined meanwhile, none of its players, which
// take their entries once it is over.
bool gRaceHeld = false;
std::vector<uint32_t> gLateJoiners;
bool gAllStopped = false, gAllStoppedUntold = false;

// Under gNetTablesLock: the deals this station has taken, the last one's number (0: none yet), and
// the race whose marks are open (a deal's number; 0 before any).
uint32_t gDealsTaken = 0, gMarksRace = 0;
// Under gNetTablesLock: the host's deal is being heard, its "!" to come; the host's deals heard, taken
// or held.
bool gHostDealing = false;
uint32_t gDealsHeard = 0;
// Under gNetTablesLock, on the host: its race start has dealt and its own setPlayer has not gone out
// yet; the stations its last deal dealt.
bool gHostStarting = false;
std::vector<uint32_t> gDealtStations;
// Under gNetTablesLock, on the host: the joins admitted at their authentication whose join has not
// come, by the session's time of their admission, oldest first.
std::deque<uint64_t> gAdmissions;
// Under gNetTablesLock, on a client: the deals taken that dealt this station in and whose race it has
// not started, each with the number it gave this station, oldest first.
std::vector<std::pair<uint32_t, int32_t>> gUnstartedDeals;
// Under gNetTablesLock: each station heard and, for each of its channels, the race of its last start
// numbered (a deal's number; 0: none), the later deals it was dealt into, oldest first, its starts
// heard before the deals that make their races and waiting for them (tags, oldest first), and what it
// sends there belongs to now: the last start's race, or its tag while that start waits.
struct TSenderOrder {
  uint32_t race = 0;
  std::vector<uint32_t> dealt;
  std::deque<uint32_t> waiting;
  uint32_t current = 0;
};
struct TSender {
  uint32_t station = 0;
  TSenderOrder orders[kNetChannels];
};
std::vector<TSender> gSenders;
// Under gNetTablesLock: the race each waiting start's tag stands for, by the tag's index; 0 while it
// waits.
std::vector<uint32_t> gTaggedRaces;

uint32_t TaggedRace(uint32_t race) {
  if (!(race & kNetRaceTag)) return race;
  const uint32_t index = race & ~kNetRaceTag;
  return index < gTaggedRaces.size() ? gTaggedRaces[index] : 0;
}

TSender& Sender(uint32_t station) {
  for (TSender& sender : gSenders)
    if (sender.station == station) return sender;
  gSenders.push_back({station, {}});
  return gSenders.back();
}

// Under gNetTablesLock: the station is dealt into the race of the deal taken last, on each channel.
void DealtInto(uint32_t station) {
  for (TSenderOrder& order : Sender(station).orders)
    if (order.race < gDealsTaken && (order.dealt.empty() || order.dealt.back() != gDealsTaken))
      order.dealt.push_back(gDealsTaken);
}

// Under gNetTablesLock: the sender's next start on the channel takes its race, unless that race would
// lie more than one past the deals heard here (taken or held). The first race it was dealt into and
// has not started here; else one it has not been heard dealt into yet: the deal this station is
// hearing, or else the next. No station starts a race two deals ahead of the deals heard, each one
// needing the end of the race before, where every station dealt into it stopped; but a station that
// sat that race out here can hear the host's deals after a faster station's starts, which then wait
// for the deals that number them.
bool NumberStart(TSenderOrder& order) {
  const uint32_t race =
      !order.dealt.empty() ? order.dealt.front() : std::max(order.race + 1, gDealOpen ? gDealsTaken : gDealsTaken + 1);
  if (race > std::max(gDealsTaken, gDealsHeard) + 1) return false;
  order.race = race;
  std::erase_if(order.dealt, [&](uint32_t deal) { return deal <= order.race; });
  return true;
}

// Under gNetTablesLock: the deals heard have moved on: the starts that waited for them take their races,
// in the order each station sent them.
void NumberWaitingStarts() {
  for (TSender& sender : gSenders)
    for (TSenderOrder& order : sender.orders) {
      while (!order.waiting.empty() && NumberStart(order)) {
        gTaggedRaces[order.waiting.front() & ~kNetRaceTag] = order.race;
        order.waiting.pop_front();
      }
      if (order.waiting.empty()) order.current = order.race;
    }
}

// Under gNetTablesLock: the marks open for that race, empty of any other's.
void OpenMarks(uint32_t race) {
  if (race == gMarksRace) return;
  gMarksRace = race;
  NetDropRaceMarks();
}

// Under gNetTablesLock: a client takes a deal; with no race of its own on, the deal's race opens
// its marks.
void CountDeal() {
  ++gDealsTaken;
  if (!gRaceOn) OpenMarks(gDealsTaken);
  NumberWaitingStarts();
}

// Entry to of the player table takes entry from's station and record; from becomes free.
void MovePlayer(int from, int to) {
  gNetStations[to] = gNetStations[from];
  std::swap(gNetPlayers[to], gNetPlayers[from]);
  gNetStations[from] = 0;
}

// The last used entry of the player table takes this one's place, with its record.
void FillStationGap(int index) {
  int last = kNetMaxPlayers - 1;
  while (last > index && gNetStations[last] == 0) --last;
  MovePlayer(last, index);
}

// Under gNetTablesLock: the station takes the first free entry, unless it has one already (the
// host's deal may have named it before its join reached this station); nothing when all eight are
// taken.
void TakeFreeEntry(uint32_t station) {
  if (std::find(std::begin(gNetStations), std::end(gNetStations), station) != std::end(gNetStations)) return;
  for (uint32_t& entry : gNetStations)
    if (entry == 0) {
      entry = station;
      return;
    }
}

// Under gNetTablesLock: the race is stopped for all when each station still in it has stopped, the
// first time it comes to that.
void LookAtStops() {
  if (!gRaceRunning || gAllStopped || !gStoppedStations.HoldsTheRace()) return;
  gAllStopped = gAllStoppedUntold = true;
}

// The deal draws from the program's one generator (the race start runs on the window thread, as
// every other user of it does); 31 bits, its top ones.
uint32_t Random31() { return gfx::Random() >> 1; }

}  // namespace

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

uint32_t NetPlayersDealt() {
  uint32_t players = 0;
  std::lock_guard lock(gNetTablesLock);
  for (int32_t player = 1; player <= kNetMaxPlayers; ++player)
    if (gNetStations[player - 1] || gLostStations[player - 1]) players |= 1u << (player - 1);
  return players;
}

bool NetSpeaksFor(uint32_t station, int32_t player, const char* what) {
  std::lock_guard lock(gNetTablesLock);
  if (station && ValidNetPlayer(player) &&
      (gNetStations[player - 1] == station || gLostStations[player - 1] == station))
    return true;
  DebugPrintf("station %u: %s for player %d, not its own, dropped", station, what, player);
  return false;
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

void NetResetPlayers() {
  std::lock_guard lock(gNetTablesLock);
  std::memset(gNetStations, 0, sizeof gNetStations);
  gNumbersDealt = false;
  gLostPlayers = 0;
  std::memset(gLostStations, 0, sizeof gLostStations);
  gNamedPlayers = 0;
  gDealOpen = false;
  gLateJoiners.clear();
  gRaceRunning = gRaceOn = gRaceHeld = false;
  gDealsTaken = gMarksRace = gDealStartedEarly = 0;
  gHostDealing = gHostStarting = false;
  gDealsHeard = 0;
  gDealtStations.clear();
  gAdmissions.clear();
  gUnstartedDeals.clear();
  gSenders.clear();
  gTaggedRaces.clear();
  NetClearRaceMarks();
}

TNetJoin NetJoinStation(uint32_t station) {
  std::lock_guard lock(gNetTablesLock);
  // Its leave came first, and took its admission with it.
  if (gNetMembership.HasLeft(station)) return kNetJoinGone;
  // The joins come in the order let in, as a rule: the oldest admission is this one's.
  const TNetJoin join = gAdmissions.empty() ? kNetJoinUnannounced : kNetJoinAdmitted;
  if (!gAdmissions.empty()) gAdmissions.pop_front();
  // One heard during a race is none of its players (its stops and results are not waited for, and
  // its leave loses nobody): it takes its entry once the race has ended, for the next deal.
  if (gRaceHeld) {
    if (std::find(gLateJoiners.begin(), gLateJoiners.end(), station) == gLateJoiners.end())
      gLateJoiners.push_back(station);
    return join;
  }
  TakeFreeEntry(station);
  return join;
}

bool NetLeaveStation(uint32_t station) {
  std::lock_guard lock(gNetTablesLock);
  gNetMembership.Leave(station);
  int index = -1;
  for (int i = 0; i < kNetMaxPlayers; ++i)
    if (gNetStations[i] == station) index = i;
  // A station that leaves before its join came takes the admission that announced it, unless its
  // time ran out first.
  const bool joined = index >= 0 || std::find(gLateJoiners.begin(), gLateJoiners.end(), station) != gLateJoiners.end();
  const bool heldPlace = joined || !gAdmissions.empty();
  if (!joined && !gAdmissions.empty()) gAdmissions.pop_front();
  // Once dealt, the players keep their numbers, which their pods, their objects, their results and
  // the events they sent carry: the leaver's record stays, out of the race, and its entry stays
  // empty until the next deal.
  if (index >= 0 && gNumbersDealt) {
    gNetPlayers[index].out = 1;
    gNetStations[index] = 0;
    // While a client hears the deal, a station that it has not named yet still holds the last
    // numbering's entry: it is in none of this race's numbers, and the player the deal gives that
    // number is not lost, nor does it speak for that number (a leaver the deal gave it still does).
    if (!gDealOpen || gNamedPlayers & 1u << (index + 1)) {
      gLostStations[index] = station;
      gLostPlayers |= static_cast<uint16_t>(1u << (index + 1));
    }
  } else if (index >= 0) {
    FillStationGap(index);
  }
  gNetPlayerList.remove_if([station](const TNetPlayerNode& node) { return node.station == station; });
  // Its stop, if it had stopped, counts no more: only the stations still in the race do.
  LookAtStops();
  return heldPlace;
}

uint16_t NetTakeLostPlayers() {
  std::lock_guard lock(gNetTablesLock);
  return std::exchange(gLostPlayers, uint16_t{0});
}

void NetHoldNumbers() {
  std::lock_guard lock(gNetTablesLock);
  gNumbersDealt = true;
}

void NetDealtHere(int32_t player) {
  std::lock_guard lock(gNetTablesLock);
  if (!gUnstartedDeals.empty() && gUnstartedDeals.back().first == gDealsTaken) gUnstartedDeals.back().second = player;
  else gUnstartedDeals.emplace_back(gDealsTaken, player);
}

TNetOwedStarts NetTakeOwedStarts() {
  std::lock_guard lock(gNetTablesLock);
  TNetOwedStarts owed;
  for (const auto& [deal, player] : gUnstartedDeals)
    if (deal < gDealsTaken) owed.skipped.push_back(player);
  owed.numbered = !gDealOpen || (!gUnstartedDeals.empty() && gUnstartedDeals.back().first == gDealsTaken);
  gUnstartedDeals.clear();
  return owed;
}

int32_t NetTakeUnsaidStart() {
  std::lock_guard lock(gNetTablesLock);
  if (gRaceOn || !gDealStartedEarly) return 0;
  const auto owed = std::find_if(gUnstartedDeals.begin(), gUnstartedDeals.end(),
                                 [](const auto& deal) { return deal.first == gDealStartedEarly; });
  if (owed == gUnstartedDeals.end()) return 0;
  const int32_t player = owed->second;
  gUnstartedDeals.erase(owed);
  return player;
}

void NetHostStartSent() {
  std::lock_guard lock(gNetTablesLock);
  gHostStarting = false;
}

bool NetStartUnderWay(uint32_t localStation) {
  std::lock_guard lock(gNetTablesLock);
  if (gHostStarting) return true;
  // Its ">" of this race heard, it has sent its setPlayer before; a stop comes after a ">".
  for (uint32_t station : gDealtStations)
    if (station != localStation && !gNetMembership.HasLeft(station) &&
        Sender(station).orders[kNetSessionChannel].race < gDealsTaken)
      return true;
  return false;
}

bool NetAdmitJoin(uint32_t localStation) {
  std::lock_guard lock(gNetTablesLock);
  if (NetStartUnderWay(localStation)) return false;
  gAdmissions.push_back(NetClusterTime());
  return true;
}

bool NetAdmissionsPending() {
  std::lock_guard lock(gNetTablesLock);
  return !gAdmissions.empty();
}

int64_t NetAdmissionMsLeft() {
  std::lock_guard lock(gNetTablesLock);
  if (gAdmissions.empty()) return -1;
  const uint64_t now = NetClusterTime();
  const uint64_t age = now > gAdmissions.front() ? now - gAdmissions.front() : 0;
  return age >= kNetJoinWaitMs ? 0 : static_cast<int64_t>(kNetJoinWaitMs - age);
}

uint32_t NetDropAdmissions() {
  std::lock_guard lock(gNetTablesLock);
  uint32_t dropped = 0;
  while (NetAdmissionMsLeft() == 0) {
    gAdmissions.pop_front();
    ++dropped;
  }
  return dropped;
}

void NetDealHeard() {
  std::lock_guard lock(gNetTablesLock);
  if (std::exchange(gDealOpen, true)) return;
  gLostPlayers = 0;
  std::memset(gLostStations, 0, sizeof gLostStations);
  gNamedPlayers = 0;
  gRaceHeld = true;
  CountDeal();
}

bool NetDealBeingHeard() {
  std::lock_guard lock(gNetTablesLock);
  return gDealOpen;
}

bool NetDealEnds() {
  std::lock_guard lock(gNetTablesLock);
  // A race start heard alone is a deal that names nobody afresh.
  if (!std::exchange(gDealOpen, false)) {
    CountDeal();
    return true;
  }
  // The host deals every station it still has: a station of the table that the deal's infos did
  // not name (or named for a player whose station has left) has left, though its departure has not
  // reached this station yet.
  for (int32_t player = 1; player <= kNetMaxPlayers; ++player)
    if (!(gNamedPlayers & 1u << player)) gNetStations[player - 1] = 0;
  return gDealStartedEarly != gDealsTaken;
}

void NetClearRaceMarks() {
  std::lock_guard lock(gNetTablesLock);
  gStoppedStations.Clear();
  gResultsStations.Clear();
  gAllStopped = gAllStoppedUntold = false;
}

void NetRaceStarts() {
  std::lock_guard lock(gNetTablesLock);
  gRaceRunning = gRaceOn = true;
  if (gDealOpen) gDealStartedEarly = gDealsTaken;
  // The race of the last deal taken, whose marks opened with it.
  OpenMarks(gDealsTaken);
  // Every other station may have stopped already, its start failed.
  LookAtStops();
}

void NetRaceEnds() {
  std::lock_guard lock(gNetTablesLock);
  gRaceRunning = false;
  gAllStoppedUntold = false;
}

bool NetRaceOn() {
  std::lock_guard lock(gNetTablesLock);
  return gRaceOn;
}

bool NetRaceEndedHere() {
  std::lock_guard lock(gNetTablesLock);
  return gRaceOn && !gRaceRunning;
}

uint32_t NetMarksRace() {
  std::lock_guard lock(gNetTablesLock);
  return gMarksRace;
}

void NetMarkOut(uint32_t station) {
  std::lock_guard lock(gNetTablesLock);
  for (int i = 0; i < kNetMaxPlayers; ++i)
    if (gNetStations[i] == station) gNetPlayers[i].out = 1;
}

uint32_t NetRaceOver() {
  std::lock_guard lock(gNetTablesLock);
  gRaceOn = false;
  gRaceHeld = false;
  for (uint32_t station : gLateJoiners)
    if (!gNetMembership.HasLeft(station)) TakeFreeEntry(station);
  gLateJoiners.clear();
  const uint32_t over = gMarksRace;
  OpenMarks(over + 1);
  return over;
}

bool NetRaceOnBefore(uint32_t race) {
  std::lock_guard lock(gNetTablesLock);
  return gRaceOn && race > gMarksRace;
}

TNetMarkTime NetMarkTime(uint32_t race) {
  std::lock_guard lock(gNetTablesLock);
  // A start still waiting for its deal: its race is to come.
  if (race & kNetRaceTag && (race = TaggedRace(race)) == 0) return kNetMarkLater;
  if (race < gMarksRace) return kNetMarkGone;
  // Its numbers are those of its deal, whole once its "!" is taken.
  return race == gMarksRace && race == gDealsTaken && !gDealOpen ? kNetMarkNow : kNetMarkLater;
}

uint32_t NetNumberedRace(uint32_t race) {
  std::lock_guard lock(gNetTablesLock);
  const uint32_t numbered = TaggedRace(race);
  return numbered ? numbered : race;
}

uint32_t NetSenderRace(uint32_t station, TNetChannel channel) {
  std::lock_guard lock(gNetTablesLock);
  return Sender(station).orders[channel].current;
}

void NetSenderStarts(uint32_t station, TNetChannel channel) {
  std::lock_guard lock(gNetTablesLock);
  TSenderOrder& order = Sender(station).orders[channel];
  if (order.waiting.empty() && NumberStart(order)) {
    order.current = order.race;
    return;
  }
  if (order.waiting.size() >= kNetWaitingStartsMax) {
    DebugPrintf("station %u starts a race %zu deals past those heard: no start", station, order.waiting.size() + 1);
    return;
  }
  DebugPrintf("station %u starts a race past the next deal: what it sends waits for the deals", station);
  order.current = kNetRaceTag | static_cast<uint32_t>(gTaggedRaces.size());
  gTaggedRaces.push_back(0);
  order.waiting.push_back(order.current);
}

void NetHostDealMessage(uint32_t host, bool ends) {
  std::lock_guard lock(gNetTablesLock);
  if (std::exchange(gHostDealing, !ends)) return;
  // The host's deal opens its next race: what it sent before belongs to the race before, a start of
  // its own that waited for its deal too.
  TSenderOrder& order = Sender(host).orders[kNetSessionChannel];
  for (uint32_t tag : order.waiting) gTaggedRaces[tag & ~kNetRaceTag] = order.race;
  order.waiting.clear();
  gDealsHeard = order.current = ++order.race;
  NumberWaitingStarts();
}

void NetStationStops(uint32_t station) {
  std::lock_guard lock(gNetTablesLock);
  gStoppedStations.Add(station);
  LookAtStops();
}

bool NetStationStopped(uint32_t station) {
  std::lock_guard lock(gNetTablesLock);
  return gStoppedStations.Has(station);
}

void NetStationResults(uint32_t station) {
  std::lock_guard lock(gNetTablesLock);
  gResultsStations.Add(station);
}

bool NetResultsIn(uint32_t localStation) {
  std::lock_guard lock(gNetTablesLock);
  return gResultsStations.HoldsTheRace(localStation);
}

bool NetTakeRaceStopped() {
  std::lock_guard lock(gNetTablesLock);
  return std::exchange(gAllStoppedUntold, false);
}

void NetCloseGaps() {
  std::lock_guard lock(gNetTablesLock);
  int used = kNetMaxPlayers;
  while (used > 0 && gNetStations[used - 1] == 0) --used;
  for (int i = used - 1; i >= 0; --i)
    if (gNetStations[i] == 0) FillStationGap(i);
}

int NetDealPlayers(TNetDealtPlayer (&dealt)[kNetMaxPlayers]) {
  std::lock_guard lock(gNetTablesLock);
  // A joiner let in is a peer, or about to be, that would hear a deal it is not dealt into.
  if (!gAdmissions.empty()) return -1;
  // Closed here, under the lock, the gaps are those of every station lost until now: one lost while
  // the race start waited for the stations to be ready as well.
  NetCloseGaps();
  uint32_t n = 0;
  while (n < static_cast<uint32_t>(kNetMaxPlayers) && gNetStations[n] != 0) ++n;
  gNumbersDealt = gRaceHeld = true;
  // The numbers are dealt afresh: a player lost until now was lost under the last race's.
  gLostPlayers = 0;
  std::memset(gLostStations, 0, sizeof gLostStations);
  OpenMarks(++gDealsTaken);
  NumberWaitingStarts();
  gHostStarting = true;
  gDealtStations.clear();
  bool taken[kNetMaxPlayers] = {};
  int count = 0;
  for (uint32_t k = 1; k <= n; ++k) {
    TNetPlayerNode* node = FindNetPlayerNode(gNetStations[k - 1]);
    TNetPlayerRecord& player = gNetPlayers[k - 1];
    // What the player answered in the last race counts for nothing in this one: dealt, its record
    // starts where the ":" puts it on the other stations.
    player.status = node ? 1 : 0;
    if (!node) {
      DebugPrintf("FATAL ERROR: player %d not found", k);
      continue;
    }
    node->racing = true;
    DealtInto(node->station);
    gDealtStations.push_back(node->station);
    // Starting low in the grid: the first draw lies in its front half.
    uint32_t i = static_cast<uint32_t>(static_cast<uint64_t>(Random31()) * (n - 1) >> 32);
    while (taken[i]) i = (i + 1) % n;
    taken[i] = true;
    node->record.startPos = static_cast<int32_t>(i + 1);
    CopyNetText(player.name, kNetNameMax, node->record.name);
    CopyNetText(player.design, kNetDesignMax, node->record.design);
    player.team = node->record.team;
    player.startPos = node->record.startPos;
    // Its results of the last race count for nothing in this one either, as on the clients (":"): a
    // player whose results miss this race's results wait ranks out, not with its last race's time.
    player.out = player.rank = player.frags = player.raceTime = player.flagTime = 0;
    dealt[count++] = {static_cast<int32_t>(k), gNetStations[k - 1], node->record};
  }
  return count;
}

bool NetTakePlayerInfos(int32_t player, uint32_t station, int32_t team, int32_t startPos, const char* name) {
  std::lock_guard lock(gNetTablesLock);
  // The host dealt a station whose departure has reached this one first: it is in the race nowhere,
  // but what it said before it left still speaks for the number dealt to it.
  if (gNetMembership.HasLeft(station)) {
    gLostStations[player - 1] = station;
    return false;
  }
  gNamedPlayers |= static_cast<uint16_t>(1u << player);
  gNumbersDealt = true;
  DealtInto(station);
  const int to = player - 1;
  // A station is one player: one that had another number, its gap closed by the host before this
  // deal, takes its record along, but not the design of the last race: the entry keeps the one
  // that this deal's "=" and "*" gave it.
  for (int i = 0; i < kNetMaxPlayers; ++i) {
    if (i == to || gNetStations[i] != station) continue;
    char design[sizeof gNetPlayers[to].design];
    std::memcpy(design, gNetPlayers[to].design, sizeof design);
    MovePlayer(i, to);
    std::memcpy(gNetPlayers[to].design, design, sizeof design);
  }
  gNetStations[to] = station;
  // The number is this station's in the deal, whoever left under it while the deal was heard.
  gLostStations[to] = 0;
  TNetPlayerRecord& record = gNetPlayers[to];
  CopyNetText(record.name, kNetNameMax, name);
  record.startPos = startPos;
  record.team = team;
  record.status = 1;
  record.out = record.rank = record.frags = record.raceTime = record.flagTime = 0;
  return true;
}

int32_t NetRoomStatus(const TNetPlayerNode& node) {
  return node.racing && node.record.status == 1 ? 0 : node.record.status;
}

bool NetNodeReady(const TNetPlayerNode& node) {
  const int32_t status = NetRoomStatus(node);
  return status == 1 || status == 2;
}

void NetNodeAttributes(TNetPlayerNode& node, int32_t status, int32_t team) {
  node.record.status = status;
  node.record.team = team;
  if (status == 0) node.racing = false;
}
