#pragma once
#include <cstddef>
#include <cstdint>

// What a network race keeps between its start and its result screens.

// The local player's results: of the last race, and summed over the game's races.
struct TNetLocalResults {
  int32_t raceTime = 0, flagTime = 0, frags = 0;
  int32_t totalRaceTime = 0, totalFlagTime = 0, totalFrags = 0;
};

// One ranked row, as the result screens read it.
struct TNetResult {
  int32_t raceTime = 0, flagTime = 0, frags = 0;
  int32_t totalRaceTime = 0, totalFlagTime = 0, totalFrags = 0;
  int32_t team = 0;
  char name[32] = {};
};

extern TNetLocalResults gNetLocalResults;
extern TNetResult gNetResult;
// The rows of the result screens: the players the race's deal dealt, bit n-1 for player n, alike on
// every station, whenever its race started. A station lost after the deal stays a row, its player out
// of the race; one lost before is none.
extern uint32_t gNetResultPlayers;
extern int32_t gNetRaceCompleted;  // the local player finished the race
extern int32_t gNetTotalRanked;    // the game's ranking of this race is done
extern char gNetLocalPodName[16];  // "Player%d" of the local player
extern int32_t gNetRaceState;      // the game state byte of the race
// The others heard this station's start of the race it runs, under the number its deal gave: what
// it says of a race belongs to the race its last start opened, so it says nothing of a race without
// one (its stop, its death, its results).
extern bool gNetRaceSaid;

// Race times beyond this many ms (ten billion cut to 32 bits) never count as a finish.
constexpr int32_t kNetNoRaceTime = 1410065408;
// A race time that is a finish: 0 is a race not run to its end (quit, a failed or sat-out start, or
// no results heard).
constexpr bool NetRaceTimeFinished(int32_t raceTime) { return raceTime > 0 && raceTime <= kNetNoRaceTime; }

// What arrived for another race than the one whose marks open goes (NetPlayers.h, a race's marks):
// the stations that have stopped and sent results, the events received, respawns and frags.
void NetDropRaceMarks();

// What init clears: the results, the ranks and the race's buffers.
void ResetNetRaceState();
void ResetNetResults();
// The local player's results of a race: added to its totals of the game, written in its record and
// sent to the others ("#").
void ReportLocalResults(int32_t raceTime, int32_t flagTime, int32_t frags);
// The result screens read the table again, no longer the rows that the last race's end kept
// (sendLocalResults).
void ForgetNetRaceRows();
// On the window thread, as the next race starts: the last race is ranked with all of its results
// heard so far, as its result screens would rank it (also where none did since they came: a player
// who quit and went on first), and its players keep the totals of that ranking, its penalties in
// them, for the rest of the game: this station's player says them in its next results. Then the
// kept rows are forgotten.
void SettleNetRaceRows();
// Under gNetTablesLock: a station's results, or its player's death, of a race gone, heard after this
// station's results wait. Those of the race whose rows are kept join the station's row of that race
// (found by the race's own stations), which this gives to write before the lock is let go, and the
// result screens rank the race again with them; they count in no later race. Null for another race,
// or a station that was none of its players.
struct TNetPlayerRecord* NetLateResultsRow(uint32_t station, uint32_t race);

// Received game events and respawns: one queue, filled on the middleware's threads and emptied by the
// frame. An event from no known player is dropped. Each belongs to a race by its sending station's
// own order, the race its last setPlayer started (an event) or its last ">" (a respawn, a message),
// placed as its messages are (NetPlayers.h, a race's marks): one of a race to come waits for its
// marks, one of a race gone is dropped. Whatever this station is doing as it comes (racing, in the
// menus, in its race start's and "go" waits, racing the race before), it joins its race's queue in the
// order heard, and the race's next frame applies all it is owed, in that order. Until its race runs
// here (its "go" wait ended, or a frame of it ran), the queue keeps what the race is: every death,
// respawn and flag taken, and each pod's last module change and damage level; the moments go. At most
// 4096 entries of one station wait, whatever the others send: past that one of its own goes, the oldest
// that is neither a death nor a respawn, else the older of a pod's first two deaths or respawns, or
// both when one is a death and the other a respawn, so that what the pod ends as stays and no respawn
// goes ahead of its death; each drop is logged.
void NetReceiveEvent(uint32_t station, uint8_t player, uint8_t kind, int64_t first, int64_t second);
// The entries of one station that may wait (sixteen event buffers).
constexpr size_t kNetOwedPerStation = 4096;
// A respawn ("+") from a station of that player's pod, of that race (its sender's, by its messages'
// order).
void NetReceiveRespawn(uint32_t station, uint32_t race, uint8_t player);
// What a frame applies: what the race whose marks are open as it begins is owed of the entries heard
// before it began.
struct TNetFrameEvents {
  uint32_t race = 0;
  uint64_t heard = 0;
};
TNetFrameEvents NetFrameEvents();
// The frame takes, in the order heard, what its race is owed of its entries while that race's marks
// are open: up to kGameEventRingSize events into events, and the respawns among them, bit n for player
// n, which act after those events; a respawned pod's next death or respawn waits for the next call. The
// events' count; 0 with no respawn once nothing is owed, or once the race has ended (a script ending
// it as the frame applies a death): what the next race is owed waits for its frames. What was heard
// for a race gone goes.
int32_t NetTakeEvents(const TNetFrameEvents& frame, struct TGameEvent* events, uint16_t* respawns);
// This station's race runs: its "go" wait has ended. What is heard for it from now on is kept whole.
void NetEventsRaceRuns();
// A race's marks open: what was heard for races gone goes, and that race does not run here yet.
void NetOpenEvents();
// This station's race ends: what it is still owed goes; what waits for a later race stays.
void NetClearEvents();
// A new session: nothing waits.
void NetForgetEvents();

// Motion states, in the physics' order: position, velocity, orientation o1 to o4.
constexpr int kNetStateValues = 10;
// Records a received state of player's pod, or of the missile of that key which player fired;
// a state with a value that is no finite number is dropped. The cluster time of its arrival.
uint64_t NetReceiveMotion(uint8_t player, uint64_t missileKey, const float wire[kNetStateValues]);
// The frame's step: for each pod or missile the first state received since the last step, or a
// later one that waited strictly longer, is handed to apply(player, missile key, state, delay s,
// age s): the age is how long ago, on the game's clock, the sender's physics had the state.
void NetApplyMotion(void (*apply)(uint8_t player, uint64_t missileKey, const float state[kNetStateValues],
                                  float delay, float age));
// In the menus: what waits is dropped, and what arrives is dropped until the next race frame.
void NetDiscardMotion();
// At the race end: nothing waits and no arrival is remembered.
void NetClearMotion();
// The wire order (position, o4, o1 to o3, velocity) and back.
void NetStateToWire(const float state[kNetStateValues], float wire[kNetStateValues]);
void NetStateFromWire(const float wire[kNetStateValues], float state[kNetStateValues]);

// The session-wide clock in ms, never 0.
uint64_t NetClusterTime();

// The host's "go" of the race whose marks are open, on this station's program clock (GetTimeMs, which
// the middleware's threads may read; nothing holds the game's clock in a network race, so that the two
// keep in step): the host says when it went on the session's clock ("^"), and the time its word took to
// come is taken off as it comes. A station whose race starts later (a slow load) races on the host's
// clock, so that its race and lap times count from where the others' do.
int32_t NetHostGoHere(uint64_t hostGoClusterMs);
void NetHostWent(int32_t goHereMs);
bool NetHostWentHeard();
// The ms since the host went: 0 while this station has not heard it go, or when it went after this
// station.
int32_t NetSinceHostWent();
