#pragma once
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <vector>

// Bounds of the texts that travel between stations; each buffer keeps room for its zero.
constexpr int kNetNameMax = 31;
constexpr int kNetPasswordMax = 9;
constexpr int kNetDesignMax = 129;
constexpr int kNetChatMax = 127;  // the chat line with its leading character
constexpr int kNetMaxPlayers = 8;

// One player of a network game.
struct TNetPlayerRecord {
  char name[32] = {};
  char password[10] = {};  // the game's password: meaningful in player 1's record on the host
  char design[130] = {};   // "~model~script~module1~module2~module3~"
  int32_t out = 0;
  int32_t startPos = 0;
  int32_t status = 0;
  int32_t team = 0;
  int32_t rank = 0;
  int32_t frags = 0, raceTime = 0, flagTime = 0;
  int32_t totalFrags = 0, totalRaceTime = 0, totalFlagTime = 0;
};

// A station that has announced itself, keyed by (station, kind); kind is always 0.
struct TNetPlayerNode {
  uint32_t station = 0;
  int32_t kind = 0;
  TNetPlayerRecord record;
  // On the host: dealt a race, and not back in the room since (its status 0 not heard). Its
  // status 1 is then what it said before that race, not a readiness for the next.
  bool racing = false;
};

// The player table: entry n-1 of gNetStations holds the station of player n, and entry n-1 of
// gNetPlayers that player's record; a station of 0 is no player. In the room the table stays
// dense: a leaver's entry goes to the last player. From the deal on, a player keeps the number the
// deal gave it until the next race start: a station lost in that time leaves its entry 0, a gap,
// which the next deal closes. So the players are the entries that hold a station, not the first
// station-count ones (NetPlayerInGame). The operations below keep this rule; each takes
// gNetTablesLock itself.
extern uint32_t gNetStations[kNetMaxPlayers];
extern TNetPlayerRecord gNetPlayers[kNetMaxPlayers];
extern std::list<TNetPlayerNode> gNetPlayerList;
// Held by each callback's update and each reader's walk of the two tables above.
extern std::recursive_mutex gNetTablesLock;

// A player of the host's deal: its number, its station, and the record the deal gave it (its name,
// design, team and start position), which the stations are told.
struct TNetDealtPlayer {
  int32_t player = 0;
  uint32_t station = 0;
  TNetPlayerRecord record;
};

// A race's marks. Every mark, count and flag of a network race belongs to one race: the lost
// players, the stations that have stopped and the race's stop waiting for the frame, the ready and
// racing marks of the player table and its nodes, the results and race-completed counts, the
// received events, respawns and frags, and the readiness that the race start's waits count.
// - Whose race a message is: each station's messages reach this one in the order it sent them, but
//   not in order with another station's, nor with the host's deal. So each station's own order says
//   which race what it sends belongs to (NetSenderRace). The host's belongs to the last deal heard
//   from it: the first message of a deal opens the host's next race (NetHostDealMessage). Any other
//   station sends ">" once per race, at its start after that race's "!": the first ">" heard from it
//   after a race it was dealt into belongs to that race, and only a further one opens its next race
//   (NetSenderStarts). What it sends after that ">" (its stops, results, readiness, respawns and
//   frags) belongs to the same race as the ">".
// - A station's game events travel apart from its messages, as calls on its Player object, on the
//   object store's own connection: in the order sent, but in no order with its messages, so a
//   ">" says nothing of them. They are placed by their own channel's order, by the same rule: every
//   station, the host too, sets its Player object's player once per race, at its race start, before
//   any event of that race; the first setPlayer heard from it after a race it was dealt into (the
//   host is dealt into its own deal by its ":") belongs to that race, a further one opens its next,
//   and its events after it belong to the same race. So do its pod's and missiles' motion states,
//   calls on its Pod object on the same connection, after that object's setPlayer: they move
//   something here only while their race's marks are open and its deal whole, and are dropped
//   otherwise (their player's number is that race's).
// - The rule holds because two things are true by construction:
//   - One start per dealt race: a station sends one ">" and one setPlayer for each race it was dealt
//     into, in the order dealt. A client takes every deal it hears but starts only the race of the
//     last one; so one that takes a new deal while a race it was dealt into is unstarted first sends,
//     for that race, what a failed start sends (its setPlayer and ">" under the number that deal gave
//     it, its stop, its death, and its results of nothing, its totals unchanged), and only then
//     starts the race of the last deal (NetDealtHere, NetTakeOwedStarts). A race start that comes
//     while a deal is being heard waits for that deal's "!", and starts its race; should that wait
//     run out before the deal has given the station its number, it says no start of that race (nor
//     anything of it: its stop, death, results, events, motion) and does not race it, its first frame
//     ending it as lost; it owes it as a failed start under the number, said as soon as the number is
//     heard (NetTakeUnsaidStart), and the deal's "!", heard after that race has run, starts it no
//     second time (NetDealEnds).
//   - No station hears the start of a race it was not dealt into: the host refuses a join from its
//     deal until its own setPlayer has gone out and every station it dealt into that race has said
//     ">" or left (a stop comes after a ">"; NetStartUnderWay). A station sends its ">" and its
//     setPlayer to the stations in the session as it sends them, and a joiner comes in only once the
//     host has heard them all: it was not there to hear them. ">" stays a broadcast. A join let in
//     counts for the host's deal from its authentication on, the two one step under the tables'
//     lock: the session makes the joiner a peer before its join reaches the game, so the deal waits
//     for that join and deals it, its join taking the admission and its entry in one step
//     (NetJoinStation), or drops the admission once its time has run out, the session having refused
//     the joiner after all (NetAdmitJoin, kNetJoinWaitMs).
// - When it counts (NetMarkTime): what belongs to the race whose marks are open counts once this
//   station holds that race's whole deal (up to its "!"), with the numbers that deal gave; what
//   belongs to a later race waits, in the order heard, and counts when that race's marks open and its
//   deal is whole; what belongs to an earlier race is dropped, but for a station's results ("#") of
//   the race whose rows the result screens show, which join that race's row of the station, heard
//   after the results wait as they are, and count in no later race (NetLateResultsRow). No message's
//   bytes change on the way.
// - The marks of a race open at this station's race start (gameInit) for the race of the last deal
//   taken, at the end of its results wait (NetRaceOver) for the race after it, and at a deal taken
//   while no race of this station's is on: the host's own deal, a client's deal heard in the room.
//   Opened, they hold nothing of another race (NetDropRaceMarks).
// - So, whatever the order: on a client, what a station whose start failed sends right after its
//   ">" and its setPlayer (its stop and results, its death) counts for the race it was sent for,
//   whether it comes before the host's deal, in the middle of it or after it, before this station's
//   race start too, its death before its ">" too. On a station whose own start failed, its race is
//   over at once: the others' ">" and setPlayer of that race, heard afterwards, are that race's, and
//   what follows them is dropped, not counted in its next race. A client racing on past the next deal
//   keeps the deal aside, and with it what the others send for the next race; both are taken as its
//   race is over, so the race ends with its own numbers, marks and results, and the next one's marks
//   hold what was sent for it. A station that joined during a race was dealt into none: its first
//   ">", and its first setPlayer, open the race of the next deal. The host's own race opens with its
//   deal, before any station hears it. In the menus, what the stations send for the race just run is
//   dropped.
// - A race's game events and respawns take one path, whatever this station is doing as they come
//   (racing, in the menus, in its race start's or "go" wait, still racing the race before): each
//   joins that race's one queue in the order heard, the respawns (messages) among the deaths (calls
//   on the objects) as they were heard, and the race's next frame applies all it is owed, in that
//   order, the event buffer filled and emptied as often as it takes, each buffer's respawns after
//   its events. So no death waits behind other events past that frame, and a respawn acts after the
//   deaths heard before it. Until that race runs here (its "go" wait ended, or a frame of it ran),
//   the queue keeps what the race is: every death, respawn and flag taken, and each pod's last module
//   change and damage level; the moments (modules started or fired, bonuses, missiles' ends, mines),
//   over on their station before this one raced, go. At most 4096 entries of one station wait, however
//   long no frame runs, whatever the others send: past that one of its own goes, the oldest that is
//   neither a death nor a respawn, else the older of a pod's first two deaths or respawns, both when
//   one is a death and the other a respawn (what the pod ends as stays, and no respawn goes ahead of
//   its death); each drop is logged (NetReceiveEvent). A station's start counts at most one race ahead
//   of the deals heard here, a later one waiting for the deals (NetSenderStarts), and the messages
//   held for a later race are bounded per station too (TNetSessionHandler::held).
// - A station that has stopped the race is in none of its waits; nor is one that joined during it.
// - The deal numbers afresh: a lost mark set before it is gone after it, and a player lost after
//   it is marked under the number it gave.
// - A stop is a station's: heard twice it counts once, and a station that leaves takes its stop
//   with it. The race ends, for the stations still in it, when each of them has stopped; a leave is
//   looked at as a stop is, so the last station still racing that leaves ends the race for the
//   others. The results that the race's end waits for are counted so too.

// A new session: no station in the table, no number dealt, and no race run.
void NetResetPlayers();
// What a station's join came to: it had left already (nothing changes), it came as the admission
// that announced it said (its place was counted then), or no admission was waiting for it (on the
// host: its admission's time ran out before it came, and its place counts now).
enum TNetJoin { kNetJoinGone, kNetJoinAdmitted, kNetJoinUnannounced };
// A station joins, in one step with the admission that announced it, which it takes: it takes the
// first free entry; nothing when all eight are taken, or when it has an entry already (the host's
// deal named it first). During this station's race, from its deal to its results, it takes it only
// once the race is over: it is none of the race's players.
TNetJoin NetJoinStation(uint32_t station);
// A station left or failed, for good. Before the deal the last player takes its entry, with its
// record; from the deal on its entry becomes a gap and its player is out of the race and lost
// (NetTakeLostPlayers). Its node goes: it is no longer in the game's room. Its stop and its results
// go too, and the leave is looked at as a stop is (NetStationStops). True when it held a place in
// the game: it had joined, or it leaves before its join came and takes the admission that announced
// it (false once that admission's time has run out: its place was given back then).
bool NetLeaveStation(uint32_t station);
// The players whose stations left or failed since the deal and since the last call, bit n for
// player n.
uint16_t NetTakeLostPlayers();
// This station has heard its number from the deal ("*"): the numbers hold from now on.
void NetHoldNumbers();
// A client's deal taken (its "*") gave it that player number: one start is owed for its race.
void NetDealtHere(int32_t player);
// At a client's race start, for the race of the last deal taken, the starts it owes, under the
// number each deal gave it (one start per dealt race): a failed start of each race of a deal taken
// before it and never started, oldest first, and the start of this race, unless the race start's
// wait for the deal being heard ran out before the deal gave this station its number ("*"): it then
// says no start of this race now, and the deal's number, once heard, owes a failed start of it
// (NetTakeUnsaidStart, or else the next race start). None is owed afterwards.
struct TNetOwedStarts {
  std::vector<int32_t> skipped;
  bool numbered = true;
};
TNetOwedStarts NetTakeOwedStarts();
// The number of the race this station started without saying so, its race start's wait having run out
// before the deal gave it its number, once that number is heard and the race is over here: its failed
// start is owed now, not at the next race start, and taken (0 while none is owed).
int32_t NetTakeUnsaidStart();
// The host's own setPlayer of the race it dealt has gone out.
void NetHostStartSent();
// On the host, the time a join let in has to come from its admission, on the session's clock
// (NetClusterTime): one race-start wait. A joiner that the session refused after all, or that has
// gone, never comes, and nothing tells the host so.
constexpr uint64_t kNetJoinWaitMs = 15000;
// On the host: a joiner's authentication is accepted unless its race start is under way
// (NetStartUnderWay), in one step with the deal, which it takes from then on: the deal waits for
// the join that the admission announces, and is made only while none is pending (NetDealPlayers).
// False, and nothing admitted, while the start is under way.
bool NetAdmitJoin(uint32_t localStation);
bool NetAdmissionsPending();
// The ms until the oldest admission's time runs out (0: it has); -1 with none pending.
int64_t NetAdmissionMsLeft();
// The admissions whose join has not come within their time are dropped: their count.
uint32_t NetDropAdmissions();
// On the host: its race start is under way, from its deal until its own setPlayer has gone out and
// each station that deal dealt, but this one, has said ">" of that race or left. A join is refused
// meanwhile (no station hears the start of a race it was not dealt into).
bool NetStartUnderWay(uint32_t localStation);
// A client takes a message of the host's deal ("*", "=", ":", "!"): the first since the last deal's
// end opens this one, which numbers afresh, so the lost marks of the last numbers go; with no race of
// this station's on, the marks of the deal's race open.
void NetDealHeard();
// A client has taken messages of the host's deal and not yet its race start ("!").
bool NetDealBeingHeard();
// A client hears the host's race start ("!"), which follows the whole deal: the deal's end. The
// players are the ones its infos named, and no other station of the table is in the race. False
// when this station has started the deal's race already, its race start's wait for the deal having
// run out: that race is not started a second time.
bool NetDealEnds();
// The stations that have stopped and sent results go, and the race is not stopped for anybody.
void NetClearRaceMarks();
// This station's race starts (gameInit), with what its marks hold since they opened: the race start
// looks at the stops once, every other station having maybe stopped already. Until it ends
// (endGame), the race is stopped for all once each station still in it has stopped.
void NetRaceStarts();
void NetRaceEnds();
// This station's race is on: from its race start (gameInit) to the end of its results wait.
bool NetRaceOn();
// This station's race has ended (endGame) and its results wait is not over yet.
bool NetRaceEndedHere();
// The race whose marks are open (a deal's number; 0 before any).
uint32_t NetMarksRace();
// The station's player of the race whose marks are open is out of it, its death heard after that
// race's end here: it ranks as the stations that applied the death rank it.
void NetMarkOut(uint32_t station);
// This station's race is over, its results wait done (sendLocalResults): the next race's marks open,
// and the stations that joined during it take their entries for the next deal. The race over.
uint32_t NetRaceOver();
// This station's race is on and the race is a later one: what is sent for it is kept while this
// station still races.
bool NetRaceOnBefore(uint32_t race);
// When a mark of a race counts on this station.
enum TNetMarkTime { kNetMarkGone, kNetMarkNow, kNetMarkLater };
TNetMarkTime NetMarkTime(uint32_t race);
// The two ways a station's words reach this one, each in the order sent, neither in order with the
// other: its session messages, and the calls on its duplicated objects (its Player object's
// setPlayer and events).
enum TNetChannel { kNetSessionChannel, kNetObjectChannel, kNetChannels };
// The race what a station sends on the channel belongs to now; 0 for none this station has heard of;
// a tag (kNetRaceTag set) while its start waits for the deals that number it (NetSenderStarts).
uint32_t NetSenderRace(uint32_t station, TNetChannel channel);
// The starts of a station that may wait for the deals on one channel: a station running further
// ahead of the deals heard here than that sends without end.
constexpr size_t kNetWaitingStartsMax = 8;
// A race tag stands for a start heard before the deals that make its race: NetMarkTime takes it as a
// race to come until those deals are heard, then as the race they gave it, which NetNumberedRace says.
constexpr uint32_t kNetRaceTag = 0x80000000u;
// The race of a tag once its start is numbered, else the tag; a race number as it is.
uint32_t NetNumberedRace(uint32_t race);
// A station starts a race on the channel: its ">" is heard, or its Player object's setPlayer.
// Its start counts at most one race ahead of the deals heard here (taken or held): one past that
// waits, with what the station sends on after it, for the deals to come (a station that sat a race
// out hears them late), and takes its race as they are heard. At most kNetWaitingStartsMax wait on a
// channel; a further start is none (logged), what follows counting with the start before.
void NetSenderStarts(uint32_t station, TNetChannel channel);
// A message of the host's deal is heard from it ("!" ends the deal), whether taken now or held.
void NetHostDealMessage(uint32_t host, bool ends);
// A station stops racing ("[", or this station's own stop). When, with it, every station still in
// the race has stopped, the race is stopped for all (NetTakeRaceStopped): once a race, and only
// while this station runs one.
void NetStationStops(uint32_t station);
// The station has stopped this station's race (before its race start: its next race, since the deal).
bool NetStationStopped(uint32_t station);
// Every station still in the race has stopped since the last call: the frame tells the track.
bool NetTakeRaceStopped();
// A station's results of the race have come ("#").
void NetStationResults(uint32_t station);
// Each station still in the race, this one aside, has sent its results of it: a station's results
// count once, and a station that has left is not waited for.
bool NetResultsIn(uint32_t localStation);
// The gaps close: the last player takes each gap's number with its record, as in the room.
void NetCloseGaps();
// The host's deal of the stations in the table as it deals, unless a join is still to come that an
// admission announced (-1, nothing dealt): the gaps close, then for each of the n
// players, the node of its station (a player without one logs "FATAL ERROR: player %d not found"
// and is not dealt) draws a free grid place among n, starting low in the grid, and the player's
// entry takes the node's name, design, team and place, its out flag and rank cleared, its status 1;
// its node races from now on. The numbers hold from now on, dealt afresh: nobody is lost under
// them yet. The players dealt, in player order, and their count.
int NetDealPlayers(TNetDealtPlayer (&dealt)[kNetMaxPlayers]);
// A player's infos from the host's deal (":"): its entry takes the station, which brings its
// record along from another number it had, all but its design (the entry keeps the one this
// deal's "=" and "*" wrote), and the name, team and start position; the player starts the race in
// it (status 1, out flag, rank and race results 0). The numbers hold from now on. A station that
// has left is dealt to nobody (station IDs are never used again): false, and nothing changes.
bool NetTakePlayerInfos(int32_t player, uint32_t station, int32_t team, int32_t startPos, const char* name);
// A station's status as the room shows it: 0, in the room and not ready, for one still racing the
// last race, whatever it said before that race; else its attributes' status.
int32_t NetRoomStatus(const TNetPlayerNode& node);
// A station's node is ready for the next race: it said so (status 1) and is not still racing the
// last one, or it hosts (status 2).
bool NetNodeReady(const TNetPlayerNode& node);
// A station's attributes reach its node. Its status 0 says it is back in the room: its race has
// ended, and what it says next counts for the next.
void NetNodeAttributes(TNetPlayerNode& node, int32_t status, int32_t team);

// A number that names a player of a network game: 1 to 8.
inline bool ValidNetPlayer(int32_t player) { return player >= 1 && player <= kNetMaxPlayers; }
// Player is in the game: its entry of the player table holds a station. Under gNetTablesLock.
inline bool NetPlayerInGame(int32_t player) { return ValidNetPlayer(player) && gNetStations[player - 1] != 0; }
// The players in the game, bit n-1 for player n.
uint32_t NetPlayersInGame();
// The players the last deal taken dealt, those whose stations have left since among them, bit n-1
// for player n: the same on every station, however late its race starts.
uint32_t NetPlayersDealt();
// The deal of the race whose marks are open gave the station that player (it may have left since):
// what a station sends (events, respawns, its pod's motion) counts for its own player alone, whatever
// number its objects or its messages carry. Otherwise false, and the drop of what it said is logged.
bool NetSpeaksFor(uint32_t station, int32_t player, const char* what);
// The race's name of a player's pod on this station: the local player's is "Player%d", the
// others' "POD_NET%d".
void NetPodName(int32_t player, char (&name)[16]);

// The player number a pod's name carries ("Player%d" or "POD_NET%d"); 0 for any other name.
int32_t NetPodPlayer(const char* name);

// The team of the player whose pod has that name in a TEAM or FLAG network game; -1 outside such a
// game or for a name that carries no player.
int32_t NetPodTeam(const char* podName);

// Appends a node unless one with the key exists; the node of the key either way.
TNetPlayerNode& AddNetPlayerRecord(uint32_t station, int32_t kind, const TNetPlayerRecord& record);
// The node of the key, or null.
TNetPlayerNode* FindNetPlayerNode(uint32_t station, int32_t kind = 0);

// Copies at most max characters of text into a buffer of max + 1 bytes, always terminated and
// zero-filled after the text, so that whole buffers compare as their texts do.
void CopyNetText(char* buffer, int max, const char* text);
// The length of a text of at most max characters inside size bytes, or -1 when no zero ends
// it within both bounds.
int BoundedNetText(const uint8_t* data, uint32_t size, int max);
