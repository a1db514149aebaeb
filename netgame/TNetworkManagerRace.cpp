#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <cstring>
#include <mutex>

#include "core/DebugLog.h"
#include "core/FrameTime.h"
#include "core/GameState.h"
#include "core/Timer.h"
#include "netgame/NetPlayers.h"
#include "netgame/NetRaceHooks.h"
#include "netgame/NetRaceState.h"
#include "netgame/NetSilence.h"
#include "netgame/NetWait.h"
#include "netgame/TNetObjects.h"
#include "netgame/TNetSessionHandler.h"
#include "netgame/TNetworkManager.h"

TNetRaceHooks gNetRaceHooks;
char gNetLocalPodName[16] = "Player1";
int32_t gNetRaceState = 0;
bool gNetRaceSaid = true;

namespace {

constexpr int32_t kWaitMs = 15000;

void Broadcast(const char* text, uint32_t size) { gNetSessionHandler->link->BroadcastUserMessage(text, size); }
void Broadcast(const char* text) { Broadcast(text, static_cast<uint32_t>(std::strlen(text) + 1)); }

// Every other player of the race has reached this status. A race start takes each record from 1
// (dealt) to 5 (">") to 6 ("?"): a station that is ready to play is ready to start too, though its
// "?" came before the host had counted its ">". A station that has stopped the race (its start
// failed, or it quit) has nothing left to answer, and one that joined during it is none of its
// players. Once the game has ended here nobody is waited for. Only the players among those given
// (bit n for player n) count.
bool OthersAt(int32_t status, uint32_t among = ~0u) {
  if (gNetMembership.Ended() != TNetGameEnd::kNone) return true;
  const uint32_t self = gNetSessionHandler->link->GetStationID();
  std::lock_guard lock(gNetTablesLock);
  for (int32_t player = 1; player <= kNetMaxPlayers; ++player) {
    const uint32_t station = gNetStations[player - 1];
    if (station && station != self && (among & (1u << player)) && gNetPlayers[player - 1].status < status &&
        !NetStationStopped(station))
      return false;
  }
  return true;
}

// The players that had loaded their race when this station's wait for them ended, bit n for player n:
// those it waits for at "go". One still loading then races late, and says nothing at the others' "go".
uint32_t gLoadedWithUs = 0;

uint32_t PlayersAt(int32_t status) {
  uint32_t players = 0;
  std::lock_guard lock(gNetTablesLock);
  for (int32_t player = 1; player <= kNetMaxPlayers; ++player)
    if (gNetPlayers[player - 1].status >= status) players |= 1u << player;
  return players;
}

// The host waits for done, at most ms, and meanwhile for the joins it has let in, each at most until
// its admission's time runs out, when it gives that place back: a joiner gone after its acceptance
// says nothing more.
bool WaitWithAdmissions(const std::function<bool()>& done, int32_t ms) {
  // Each look gives back the places whose time has run out.
  const auto look = [&done] {
    gNetSessionHandler->dropAdmissions();
    return done();
  };
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const auto left = static_cast<int32_t>(
        std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count()));
    gNetSessionHandler->dropAdmissions();
    const int64_t admission = NetAdmissionMsLeft();
    if (admission < 0 || admission >= left) return NetWaitFor(look, left);
    // It looks again as the oldest admission's time runs out.
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(admission);
    if (NetWaitFor(look, static_cast<int32_t>(admission))) return true;
    // Ended before that time, the wait was made to run out (NetWaitRunOut).
    if (Clock::now() < until) return false;
  }
}

// The host's deal: each player hears its number, grid place and design; everybody hears every
// player's design and infos.
void DealStartPositions() {
  TNetDealtPlayer dealt[kNetMaxPlayers];
  int count = 0;
  // A join let in meanwhile is dealt too, once it has come; one that has not come within its time
  // (the session refused the joiner after all) gives its place back.
  while ((count = NetDealPlayers(dealt)) < 0) WaitWithAdmissions([] { return !NetAdmissionsPending(); }, kWaitMs);
  TNetLink* link = gNetSessionHandler->link;
  for (int d = 0; d < count; ++d) {
    const int32_t k = dealt[d].player;
    const uint32_t station = dealt[d].station;
    const TNetPlayerRecord& record = dealt[d].record;
    if (station == link->GetStationID()) {
      gNetLocalPlayer = k;
      gNetLocalStartPos = record.startPos;
      CopyNetText(gNetLocalDesign, kNetDesignMax, record.design);
    }
    char message[3 + kNetDesignMax + 1];
    const int designLength = static_cast<int>(std::strlen(record.design));
    message[0] = '*';
    message[1] = static_cast<char>(k);
    message[2] = static_cast<char>(record.startPos);
    std::memcpy(message + 3, record.design, static_cast<size_t>(designLength) + 1);
    link->SendUserMessage(station, message, static_cast<uint32_t>(designLength + 4));
    message[0] = '=';
    message[1] = static_cast<char>(k);
    std::memcpy(message + 2, record.design, static_cast<size_t>(designLength) + 1);
    Broadcast(message, static_cast<uint32_t>(designLength + 3));
    char infos[5 + kNetNameMax + 1];
    const int nameLength = static_cast<int>(std::strlen(record.name));
    infos[0] = ':';
    infos[1] = static_cast<char>(k);
    infos[2] = static_cast<char>(station & 0xFF);
    infos[3] = static_cast<char>(record.team + 1);
    infos[4] = static_cast<char>(record.startPos);
    std::memcpy(infos + 5, record.name, static_cast<size_t>(nameLength) + 1);
    Broadcast(infos, static_cast<uint32_t>(nameLength + 6));
  }
}

// What the others hear of this station's race, under the number that race's deal gave it. Its start:
// its Player and pod objects take the number, before any event of the race, and a client says it has
// started (">").
void SayStarted(int32_t player) {
  NetObjects::SetPlayer(static_cast<uint8_t>(player));
  if (!TNetworkManager::isGameMaster()) Broadcast(">");
}

// It stops racing.
void SayStopped(int32_t player) {
  Broadcast("[");
  gNetSessionHandler->sendKillPod(player);
}

// Its player is dead: sent at once, the others see it so even if no frame follows.
void SayDead(int32_t player) {
  TGameEvent dead;
  dead.player = static_cast<uint8_t>(player);
  dead.kind = kGameEventDead;
  dead.values[0] = player;
  NetObjects::SendEvent(dead);
}

// A race it was dealt into and never started, the deal of a later race taken first: it says of it
// what a start that failed says (started, stopped, dead, results of nothing), so that it has said
// one start of each race it was dealt into.
void SayStartFailed(int32_t player) {
  SayStarted(player);
  SayStopped(player);
  SayDead(player);
  ReportLocalResults(0, 0, 0);
}

void SendMissileState(uint64_t key, const float state[kNetStateValues]) {
  float wire[kNetStateValues];
  NetStateToWire(state, wire);
  NetObjects::SendMissileMotion(key, wire);
}

// False when what it applied ended the race (a script answering a death with WinRace or LooseRace):
// the rest goes unapplied, the race's players renumbered by the next deal taken as it ended.
bool ApplyEvents() {
  // All the race is owed as the frame begins, in the order heard, one event buffer at a time, each
  // buffer's respawns after its events: a death acts before the respawn heard after it.
  const TNetFrameEvents frame = NetFrameEvents();
  const auto on = [&frame] { return NetMarkTime(frame.race) != kNetMarkGone; };
  TGameEvent events[kGameEventRingSize];
  uint16_t respawns = 0;
  for (int32_t count; (count = NetTakeEvents(frame, events, &respawns)) > 0 || respawns;) {
    if (gNetRaceHooks.applyEvent) {
      // Newest first, as the stations always did: two changes in one buffer leave the older one.
      for (int32_t i = count - 1; i >= 0 && on(); --i)
        if (events[i].kind != kGameEventMissileEnded) gNetRaceHooks.applyEvent(events[i]);
      // A missile's end after every launch of the buffer, in the order they came: a missile that hit
      // soon after its launch ends in the same frame as it starts on a station whose frames are long,
      // and its end applied first found no missile, so its hit was lost.
      for (int32_t i = 0; i < count && on(); ++i)
        if (events[i].kind == kGameEventMissileEnded) gNetRaceHooks.applyEvent(events[i]);
    }
    if (!on()) return false;
    gNetSessionHandler->applyResurrections(respawns);
  }
  return on();
}

// A station still in the race that has said nothing past its bound, its connection still up (a
// stalled program, a link that carries only the session's keep-alives, a track that never loads),
// is taken as failed, as a lost one is: its player is lost and its stop and results go, so that the
// race ends for the others once the rest have stopped. Only the host decides so of a client: it tells
// the station why and takes it out of the session, which every other station hears, so that every
// table stays the same. A client judges only its host, and the game ends here as a connection lost.
void TakeSilentStationsAsFailed() {
  TNetLink* link = gNetSessionHandler->link;
  const bool host = TNetworkManager::isGameMaster();
  for (const TNetSilentStation& silent : NetSilentStations(link->GetStationID(), host)) {
    DebugPrintf("station %u silent for %llu ms%s: taken as failed", silent.station,
                static_cast<unsigned long long>(silent.silentMs), silent.loading ? ", still loading" : "");
    // Its failure here first: the session's own report of it, on its threads, then changes nothing.
    gNetSessionHandler->failStation(silent.station, silent.loading ? kNetDropLoading : kNetDropSilent);
    if (host) link->DropStation(silent.station);
  }
}

}  // namespace

namespace {
std::atomic<bool> gHostWentKnown{false};
std::atomic<int32_t> gHostWentHere{0};
}  // namespace

int32_t NetHostGoHere(uint64_t hostGoClusterMs) {
  const uint64_t now = NetClusterTime();
  const uint64_t way = now > hostGoClusterMs ? now - hostGoClusterMs : 0;
  return TimeDiff(GetTimeMs(), static_cast<int32_t>(std::min<uint64_t>(way, INT32_MAX)));
}

void NetHostWent(int32_t goHereMs) {
  gHostWentHere = goHereMs;
  gHostWentKnown = true;
}

bool NetHostWentHeard() { return gHostWentKnown; }

int32_t NetSinceHostWent() {
  if (!gHostWentKnown) return 0;
  return std::max(0, TimeDiff(GetTimeMs(), gHostWentHere));
}

void NetDropRaceMarks() {
  gHostWentKnown = false;
  NetClearRaceMarks();
  NetOpenEvents();
  if (gNetSessionHandler) gNetSessionHandler->resultsCount = 0;
  gNetFrags = 0;
}

void ResetNetRaceState() {
  ResetNetResults();
  NetForgetEvents();
  NetClearMotion();
  NetObjects::Forget();
  gNetRacing = 0;
  gNetRaceSaid = true;
}

void TNetworkManager::update() {
  // Off the network nobody receives events: pending ones must not fill the buffer.
  if (!gNetInitialized || !gNetSessionHandler) {
    outgoingNext = 0;
    return;
  }
  // A join let in that has not come within its time gives its place back, whatever the host does.
  if (isGameMaster()) gNetSessionHandler->dropAdmissions();
  if (gNetMembership.Ended() != TNetGameEnd::kNone && gNetRacing) {
    gNetRacing = 0;
    if (gNetRaceHooks.serverDropped) gNetRaceHooks.serverDropped();
    return;
  }
  // A race started without a number says its failed start as soon as the number is heard, in the
  // menus too: the others, who count this station one of that race's, end their race with its stop.
  if (const int32_t player = NetTakeUnsaidStart()) SayStartFailed(player);
  // Respawns, as events, wait for the race's entities: one heard from the deal on, before this
  // station's race is loaded, is that race's.
  if (!gNetRaceHooks.raceLoaded || !gNetRaceHooks.raceLoaded()) return;
  // A race this station never said it started is none of the others': it sends nothing of it (its
  // events and motion would count, under its last race's number, in a race still on elsewhere) and
  // does not race it.
  if (!gNetRaceSaid) {
    outgoingNext = 0;
    if (NetRaceOn() && gNetRaceHooks.raceNotStarted) gNetRaceHooks.raceNotStarted();
    return;
  }
  if (gNetRacing) TakeSilentStationsAsFailed();
  gNetSessionHandler->applyLostPlayers();
  if (NetTakeRaceStopped()) {
    if (!gNetFlagStopwatch.stopped) gNetFlagStopwatch.Stop();
    if (gNetRaceHooks.raceStopped) gNetRaceHooks.raceStopped();
  }
  if (gNetFlagProtection > 0) gNetFlagProtection -= gFrameTime;
  // In the menus the entities may still be those of the race just ended, until they go: what came
  // for the next race waits for its frames.
  if (gGameState == 1) {
    NetDiscardMotion();
    return;
  }
  // Ended, the race has nothing more to move or send.
  if (!ApplyEvents()) return;
  NetApplyMotion(gNetRaceHooks.applyMotion);
  float state[kNetStateValues];
  if (!gNetRaceHooks.localPodState || !gNetRaceHooks.localPodState(state)) return;
  float wire[kNetStateValues];
  NetStateToWire(state, wire);
  NetObjects::SendPodMotion(wire);
  if (gNetRaceHooks.forEachMissileState) gNetRaceHooks.forEachMissileState(SendMissileState);
  for (int32_t i = 0; i < outgoingNext; ++i) NetObjects::SendEvent(outgoing[i]);
  outgoingNext = 0;
}

void TNetworkManager::gameInit() {
  if (!isInitialized() || !gNetSessionHandler) {
    DebugPrintf("TNetworkManager::gameInit(): Network not initialized !");
    return;
  }
  if (gNetRaceHooks.stopTextGrab) gNetRaceHooks.stopTextGrab();
  // A client starts the race of the last deal, whole: one begun while a deal is being heard (its room
  // menu started on the last deal's "!") waits for that deal's end, unless every other station has
  // gone, rather than race with its numbers half taken.
  if (!isGameMaster())
    NetWaitFor([] { return !NetDealBeingHeard() || getNbStations() <= 1 || gNetMembership.Ended() != TNetGameEnd::kNone; },
               kWaitMs);
  std::snprintf(gNetLocalPodName, sizeof gNetLocalPodName, "Player%d", gNetLocalPlayer);
  gNetFlagStopwatch = TStopwatch{0, 0, 1};
  gNetFlagProtection = 0;
  gNetTotalRanked = 0;
  gNetRaceCompleted = 0;
  SettleNetRaceRows();
  if (gNetLocalPlayer >= 1 && gNetLocalPlayer <= kNetMaxPlayers) {
    std::lock_guard lock(gNetTablesLock);
    gNetPlayers[gNetLocalPlayer - 1].team = gNetLocalTeam;
  }
  ++gNetRaceNumber;
  DebugPrintf("Network game initialization...");
  gNetSessionHandler->stationsAtRaceStart = getNbStations();
  TNetLink* link = gNetSessionHandler->link;
  if (isGameMaster()) {
    DebugPrintf("Waiting other players to be connected ...");
    // A join let in at its authentication is one of the deal's stations from then on: the deal
    // waits for it to come, as for the stations to be ready.
    WaitWithAdmissions([] { return playersReady() && !NetAdmissionsPending(); }, kWaitMs);
    {
      std::lock_guard lock(gNetTablesLock);
      if (TNetPlayerNode* node = FindNetPlayerNode(link->GetStationID())) node->record.team = gNetLocalTeam;
    }
    DebugPrintf("All connected players are ready to play");
    DealStartPositions();
    // From its deal on the game takes nobody until the room is back: the list says a race is on.
    gNetSessionHandler->publishGameState(0);
    char state[16];
    std::snprintf(state, sizeof state, "!%d", gNetRaceHooks.modeState ? gNetRaceHooks.modeState() : 0);
    Broadcast(state);
    NetWaitFor([] { return OthersAt(5); }, kWaitMs);
    DebugPrintf("Game started");
  }
  NetRaceStarts();
  gLoadedWithUs = ~0u;
  NetObjects::CreatePlayerObjects();
  gNetRaceSaid = true;
  if (!isGameMaster()) {
    const TNetOwedStarts owed = NetTakeOwedStarts();
    for (int32_t player : owed.skipped) SayStartFailed(player);
    // Its wait for the deal ran out before the deal gave it its number: a start under the last
    // race's number would open a race on the others that this deal never dealt, and the start this
    // deal is owed would come a race late. It says none, and owes it until the number comes.
    gNetRaceSaid = owed.numbered;
  }
  if (gNetRaceSaid) SayStarted(gNetLocalPlayer);
  if (isGameMaster()) NetHostStartSent();
  gNetRaceState = gGameState;
  gNetResultPlayers = NetPlayersDealt();
}

void TNetworkManager::readyToPlay(int32_t extra) {
  if (!isInitialized() || !gNetSessionHandler) {
    DebugPrintf("TNetworkManager::readyToPlay(): Network not initialized !");
    return;
  }
  DebugPrintf("Waiting other players to be ready to play ...");
  // Nobody waits for a station in a race it never said it started, nor can it count the others.
  if (gNetRaceSaid) {
    const auto ready = [] { Broadcast("?"); };
    if (extra > 0) {
      NetWaitFor([] { return OthersAt(6); }, kWaitMs, ready, 1000);
      gLoadedWithUs = PlayersAt(6);
      // Late stations still hear that this one is ready, while there are any.
      NetWaitFor([] { return getNbStations() <= 1; }, 500, ready, 50);
    } else if (isGameMaster()) {
      // The host's "go" is the race's: every other station goes on it, and its race clock counts from it.
      NetWaitFor([] { return OthersAt(6, gLoadedWithUs); }, kWaitMs, ready, 1000);
      char went[32];
      std::snprintf(went, sizeof went, "^%llu", static_cast<unsigned long long>(NetClusterTime()));
      Broadcast(went);
    } else if (NetHostWentHeard()) {
      // A late "go": the others race already and say no more that they are ready.
      ready();
    } else {
      // A client goes with its host, which may still wait for a station loading when this one's own
      // wait for it has run out.
      NetWaitFor([] { return NetHostWentHeard() || OthersAt(6); }, 2 * kWaitMs, ready, 1000);
    }
  }
  gNetRacing = 1;
  NetEventsRaceRuns();
  NetSilenceWatchFrom();
}

void TNetworkManager::stopRace() {
  if (!gNetSessionHandler) return;
  if (gNetRaceSaid) SayStopped(gNetLocalPlayer);
  // This station's own "[" does not come back: it counts itself, and may be the last.
  NetStationStops(gNetSessionHandler->link->GetStationID());
}

void TNetworkManager::endGame() {
  DebugPrintf("endGame()");
  if (!gNetSessionHandler) return;
  // What arrives from now on stops no race here; the results still count, for its results wait.
  NetRaceEnds();
  gNetRacing = 0;
  if (!gNetRaceCompleted && gNetRaceSaid) SayDead(gNetLocalPlayer);
  NetClearMotion();
  NetClearEvents();
  outgoingNext = 0;
  gNetLocalStatus = 0;
  gNetHasFlag = 0;
  gNetFlagHolder = 0;
  gNetTotalRanked = 0;
  gNetSessionHandler->resetRace();
  gNetLocalStatus = isGameMaster() ? 2 : 0;
  refreshAttributes();
}
