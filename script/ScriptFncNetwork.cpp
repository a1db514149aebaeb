// Script functions of network play: the network manager, the games list, the current game's
// properties, players, results, teams, the flag, the race list, chat and resurrection.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "frontend/TBackup.h"
#include "frontend/TInterfaceMenu.h"
#include "netgame/NetGameRecord.h"
#include "netgame/NetMembership.h"
#include "netgame/NetPlayers.h"
#include "netgame/NetRaceState.h"
#include "netgame/TNetSessionHandler.h"
#include "netgame/TNetworkManager.h"
#include "script/ScriptGlobalVariables.h"
#include "race/TEntity.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "race/TTrack.h"
#include "script/ScriptBinding.h"
#include "script/ScriptFncPodState.h"
#include "script/ScriptFncPods.h"

namespace {

// Scripts walk the games, players and results with First and Next calls, and these three rows keep
// the place between calls. There is one row for each list, so two walks over the same list cannot
// run side by side.
uint32_t gCurrentGame = 0;
uint32_t gPlayerRow = 0;
uint32_t gResultRow = 0;
// Average times in milliseconds as TeamAverage last left them, indexed by team 0 to 2. getWinTeam
// compares entries 1 and 2.
uint32_t gTeamValue[3] = {};
// These buffers outlive the calls that fill them, so a returned pointer stays valid, but the next
// number or time overwrites the text it points to.
char gNumberText[16];
char gTimeText[32];

const char* Number(int32_t value) {
  std::snprintf(gNumberText, sizeof gNumberText, "%d", value);
  return gNumberText;
}

// Hours, minutes, seconds and hundredths, the last cut and not rounded: 3723456 ms is 3723 seconds
// and gives "1:02:03.45".
const char* TimeText(uint32_t ms) {
  const uint32_t seconds = ms / 1000;
  std::snprintf(gTimeText, sizeof gTimeText, "%u:%02u:%02u.%02u", seconds / 3600, seconds % 3600 / 60, seconds % 60,
                ms % 1000 / 10);
  return gTimeText;
}

// A null text equals nothing, so TypeOf and ModeOf give -1 for a missing argument without a test
// of their own.
bool Is(const char* text, const char* value) { return text && std::strcmp(text, value) == 0; }

// 1 to 4 for the type texts, 0 for ALL, -1 for anything else.
int TypeOf(const char* text) {
  if (Is(text, "ALL")) return 0;
  const char* names[] = {"SOLO", "TEAM", "FLAG", "FOX"};
  for (int i = 0; i < 4; ++i)
    if (Is(text, names[i])) return i + 1;
  return -1;
}

// Numbered as in the game records, with 0 as the filter that accepts any mode. FindGame turns down
// -1 before Matches sees it.
int ModeOf(const char* text) {
  if (Is(text, "ALL")) return 0;
  if (Is(text, "ARCADE")) return 1;
  if (Is(text, "CARRIERE")) return 2;
  return -1;
}

// Zero is a wildcard on the filter's side only: a game whose own type is 0 is found with ALL and
// not with SOLO, which asks for 1.
bool Matches(const TNetGameRecord& game, int mode, int type) {
  return (type == 0 || type == game.type) && (mode == 0 || mode == game.mode);
}

// The first game at or after the current index that matches; the count when none does.
int8_t FindGame(const char* mode, const char* type) {
  const int m = ModeOf(mode), t = TypeOf(type);
  const uint32_t count = TNetworkManager::getNbGames();
  while (gCurrentGame < count) {
    const TNetGameRecord* game = TNetworkManager::getGameInfos(gCurrentGame);
    // On a match the index stays where it is, so CurrentGame then reads the game just found. A
    // null record is stepped over, and an unknown mode or type text matches no game, so the index
    // runs to the count.
    if (game && m >= 0 && t >= 0 && Matches(*game, m, t)) return 1;
    ++gCurrentGame;
  }
  return 0;
}

// Reads the record anew at each call, since the list may have changed. The result can be null, so
// the getters below test it and give their own value for no game.
const TNetGameRecord* CurrentGame() {
  return TNetworkManager::isInitialized() ? TNetworkManager::getGameInfos(gCurrentGame) : nullptr;
}

void initNetwork() {
  if (!TNetworkManager::init()) return;
  // The player's name is taken from the backup only once the manager has started; without a backup
  // gNetLocalName keeps what it had.
  if (gTBackup) CopyNetText(gNetLocalName, kNetNameMax, gTBackup->playerInfo.playerName);
}
void terminateNetwork() { TNetworkManager::terminate(); }
void terminateNetworkGame() { TNetworkManager::terminateGame(); }

int8_t getFirstGame(const char* mode, const char* type, const char* protocol, int32_t) {
  // Any protocol other than LAN ends here, before the list is asked for and before the current
  // index moves.
  if (!Is(protocol, "LAN")) return 0;
  TNetworkManager::enumerateGames(1);
  gCurrentGame = 0;
  return FindGame(mode, type);
}

int8_t getNextGame(const char* mode, const char* type) {
  // Steps on before searching, or the game found last would be found again.
  if (++gCurrentGame >= TNetworkManager::getNbGames()) return 0;
  return FindGame(mode, type);
}

int32_t joinGame(int32_t index, const char* name, const char* password, const char*) {
  // The joined game becomes the current one, so the getNetGame functions describe it from here on.
  gCurrentGame = static_cast<uint32_t>(index);
  if (index < 0) return 0;
  return TNetworkManager::joinGame(static_cast<uint32_t>(index), name ? name : "", password ? password : "");
}

int32_t createGame(const char* title, const char* maxPlayers, const char* password, const char* mode,
                   const char* type, const char* protocol, const char* duration, const char* friendlyFire,
                   const char* bonus, const char* races) {
  TNetGameRecord record;
  CopyNetText(record.title, 15, title);
  const long max = maxPlayers ? std::strtol(maxPlayers, nullptr, 10) : 0;
  // The text is brought within 1 to kNetMaxPlayers before it is narrowed to a byte. A missing or
  // unreadable number parses as 0 and so becomes 1.
  record.maxPlayers = static_cast<uint8_t>(max < 1 ? 1 : max > kNetMaxPlayers ? kNetMaxPlayers : max);
  record.password = password && password[0] ? 1 : 0;
  record.friendlyFire = friendlyFire && friendlyFire[0] == '1';
  record.bonus = bonus && bonus[0] == '1';
  // The first character of races is used twice. "1" gives multiRace 1 and singleRace 0, while a
  // missing or empty text gives multiRace 0 and singleRace 1.
  record.multiRace = static_cast<int8_t>(races && races[0] ? races[0] - '0' : 0);
  record.singleRace = races && races[0] == '1' ? 0 : 1;
  record.duration = duration ? static_cast<int32_t>(std::strtol(duration, nullptr, 10)) : 0;
  // ALL and unknown texts both end as 0, so the -1 of TypeOf and ModeOf never reaches the unsigned
  // fields.
  record.type = static_cast<uint8_t>(TypeOf(type) > 0 ? TypeOf(type) : 0);
  record.mode = static_cast<uint8_t>(ModeOf(mode) > 0 ? ModeOf(mode) : 0);
  record.protocol = Is(protocol, "LAN") ? 1 : Is(protocol, "IP") ? 2 : 0;
  // Without a known protocol no game is created; until this point only the local record has been
  // written.
  if (record.protocol == 0) return 0;
  // The tracks come from the last setNetRaces, so a script calls that before createGame.
  for (int i = 0; i < 5; ++i) record.tracks[i] = static_cast<int8_t>(gNetRaceTracks[i]);
  return TNetworkManager::createGame(record, password ? password : "");
}

int8_t isGameMaster() { return TNetworkManager::isGameMaster(); }
void leaveNetGame() { TNetworkManager::leaveGame(); }
// The game ended here: the screens that leave it read why from the global NetGameEnd
// (TNetMembership::EndCode), which stays for the multiplayer screen once the network has stopped.
int32_t mustLeaveNetGame() {
  // Read once, so the value stored for the screens and the one the answer rests on are the same.
  // Without a session handler the answer is 1 whatever the code.
  const int32_t end = gNetMembership.EndCode();
  if (end) SetGlobalVariable("NetGameEnd", end);
  return !gNetSessionHandler || end != 0;
}
int32_t getNetState() { return gNetSessionHandler ? gNetSessionHandler->gameState & 0xFF : 0; }
// Without a session this answers 1, unlike its neighbours, which answer 0.
int32_t masterReadyToRegister() { return gNetSessionHandler ? gNetSessionHandler->gameStateReceived.load() : 1; }
// The flag stays up until a script calls updateDone, so it can be polled without being lost.
int32_t needUpdate() { return gNetSessionHandler ? gNetSessionHandler->needUpdate.load() : 0; }
void updateDone() {
  if (gNetSessionHandler) gNetSessionHandler->needUpdate = 0;
}
int8_t playersReady() { return TNetworkManager::isInitialized() && TNetworkManager::playersReady(); }
void clientReadyToPlay() { TNetworkManager::readyToLoad(); }
int32_t getNetNbConnectedPlayers() { return TNetworkManager::getNbConnectedPlayers() & 0xFF; }

const char* getNetGameTitle() {
  const TNetGameRecord* g = CurrentGame();
  return g ? g->title : "";
}
const char* getNetGameStatus() {
  const TNetGameRecord* g = CurrentGame();
  return g ? Number(g->state) : "";
}
const char* getNetGameState() {
  const TNetGameRecord* g = CurrentGame();
  if (!g) return "";
  return g->state == 0 ? "WAITING" : g->state == 1 ? "ACTIVE" : "PROBLEM";
}
const char* getNetGamePing() { return CurrentGame() ? "----" : ""; }
const char* getNetNbPlayers() {
  const TNetGameRecord* g = CurrentGame();
  return g ? Number(g->players) : "";
}
const char* getNetNbMaxPlayers() {
  const TNetGameRecord* g = CurrentGame();
  return g ? Number(g->maxPlayers) : "";
}
const char* getNetGameMode() {
  const TNetGameRecord* g = CurrentGame();
  if (!g) return "";
  // Two different answers for nothing to show: an empty text without a current game, null for a
  // game whose mode is neither 1 nor 2. getNetGameType does the same for types outside 1 to 4.
  return g->mode == 1 ? "ARCADE" : g->mode == 2 ? "CARRIERE" : nullptr;
}
const char* getNetGameType() {
  const TNetGameRecord* g = CurrentGame();
  if (!g) return "";
  const char* names[] = {"SOLO", "TEAM", "FLAG", "FOX"};
  return g->type >= 1 && g->type <= 4 ? names[g->type - 1] : nullptr;
}
int8_t getNetGameTrack() {
  const TNetGameRecord* g = CurrentGame();
  return g ? g->tracks[0] : -1;
}
int8_t isNetGameMultiRaces() {
  const TNetGameRecord* g = CurrentGame();
  return g ? g->multiRace : 0;
}
int32_t getNetGameDuration() {
  const TNetGameRecord* g = CurrentGame();
  // -1 stands for no current game, as a duration of 0 is a value a record can hold. The bonus and
  // friendly fire getters keep the same distinction.
  return g ? g->duration : -1;
}
int32_t getNetGameIsBonus() {
  const TNetGameRecord* g = CurrentGame();
  return g ? g->bonus : -1;
}
int32_t getNetGameIsFF() {
  const TNetGameRecord* g = CurrentGame();
  return g ? g->friendlyFire : -1;
}
int32_t isPasswordGame() {
  const TNetGameRecord* g = CurrentGame();
  return g ? g->password : 0;
}

// Returns whether the row exists. The player getters read whichever row this and getNextPlayer
// left in gPlayerRow.
int8_t getFirstPlayer() {
  gPlayerRow = 0;
  return static_cast<int8_t>(TNetworkManager::isInitialized() && TNetworkManager::getPlayer(gPlayerRow));
}
int8_t getNextPlayer() {
  ++gPlayerRow;
  return static_cast<int8_t>(TNetworkManager::isInitialized() && TNetworkManager::getPlayer(gPlayerRow));
}
// Each read fetches the row again: the attributes may have changed since.
bool FetchRow() { return TNetworkManager::isInitialized() && TNetworkManager::getPlayer(gPlayerRow); }
const char* getPlayerName() { return FetchRow() ? gNetPlayerAttr.name : ""; }
int32_t getPlayerState() { return FetchRow() ? gNetPlayerAttr.status : 0; }
int32_t getPlayerTeam() { return FetchRow() ? gNetPlayerAttr.team : 0; }
void setPlayerTeam(int32_t team) {
  // The team is stored before the attributes are refreshed, so that the refresh can pick up the
  // new value. Raising needUpdate then makes needUpdate() report the change to the scripts.
  gNetLocalTeam = team;
  TNetworkManager::refreshAttributes();
  if (gNetSessionHandler) gNetSessionHandler->needUpdate = 1;
}
int32_t getTeam() { return gNetLocalTeam; }
// The pod's own name carries its player's number, whatever name the script gave for it.
int32_t getNetTeam(const char* name) {
  const TEntityPod* pod = PodNamed(name);
  // Player numbers start at 1 and 0 means none, hence the early return and the index player - 1
  // below.
  const int32_t player = pod ? NetPodPlayer(pod->name.c_str()) : 0;
  if (!player) return 0;
  // Held until the return, so the team is read from the shared table under its lock.
  std::lock_guard lock(gNetTablesLock);
  return gNetPlayers[player - 1].team;
}
void setNetFlag() {
  // A dead pod cannot take the flag.
  if (gTEntityManager && gTEntityManager->player1 && gTEntityManager->player1->dead) return;
  // The local state is set first and does not depend on the network; the event that tells the
  // other stations follows only when the manager is running.
  gNetFlagHolder = gNetLocalPlayer;
  gNetHasFlag = 1;
  if (!gNetFlagStopwatch.stopped) gNetFlagStopwatch.Stop();
  if (TNetworkManager::isInitialized()) TNetworkManager::addEvent({0, kGameEventGetFlag, {gNetLocalPlayer, 0, 0, 0}});
}
int32_t hasFlag() { return gNetHasFlag; }

// The rankings are worked out from the results every station sent at its race end; each row read
// fills gNetResult.
int8_t getFirstResult() {
  gResultRow = 0;
  if (!TNetworkManager::isInitialized()) return 0;
  // The ranking has to be computed before row 0 is read. getNextResult computes nothing and goes
  // on in the order set here.
  TNetworkManager::computeRaceRanking();
  return static_cast<int8_t>(TNetworkManager::getResult(0));
}
int8_t getNextResult() { return static_cast<int8_t>(TNetworkManager::getResult(++gResultRow)); }
int8_t getFirstTotalResult() {
  gResultRow = 0;
  if (!TNetworkManager::isInitialized()) return 0;
  TNetworkManager::computeTotalRanking();
  return static_cast<int8_t>(TNetworkManager::getResult(0));
}
// Both result walks share gResultRow and gNetResult, so starting one, or asking for a team's time
// or frags, loses the place of the other.
int8_t getNextTotalResult() { return getNextResult(); }
const char* getResultPlayerName() { return gNetResult.name; }
int32_t getResultPlayerTeam() { return gNetResult.team; }
// A player who did not finish has no race time to show.
const char* getResultTime() {
  return NetRaceTimeFinished(gNetResult.raceTime) ? TimeText(static_cast<uint32_t>(gNetResult.raceTime)) : "-";
}
const char* getResultTimeFlag() { return TimeText(static_cast<uint32_t>(gNetResult.flagTime)); }
int32_t getResultFrags() { return gNetResult.frags; }
const char* getResultTotalTime() { return TimeText(static_cast<uint32_t>(gNetResult.totalRaceTime)); }
const char* getResultTotalTimeFlag() { return TimeText(static_cast<uint32_t>(gNetResult.totalFlagTime)); }
int32_t getResultTotalFrags() { return gNetResult.totalFrags; }

// Averages the total times of the team's players by walking all the results, which leaves
// gResultRow at the end and gNetResult changed. Totals of 60000 and 65001 ms give 125001 / 2 =
// 62500, shown as "0:01:02.50".
const char* TeamAverage(int32_t team, bool flag) {
  if (!getFirstTotalResult()) return gTimeText;
  uint64_t sum = 0;
  uint32_t count = 0;
  do {
    if (gNetResult.team == team)
      sum += static_cast<uint32_t>(flag ? gNetResult.totalFlagTime : gNetResult.totalRaceTime), ++count;
  } while (getNextTotalResult());
  // The sum is 64 bits wide, so many large times cannot wrap it. A team without players divides by
  // 1 and averages 0.
  const uint32_t average = static_cast<uint32_t>(sum / (count ? count : 1));
  // Kept for getWinTeam; the range test protects the three entries from a script's team number.
  if (team >= 0 && team <= 2) gTeamValue[team] = average;
  return TimeText(average);
}
const char* getResultTeamTime(int32_t team) { return TeamAverage(team, false); }
const char* getResultTeamTimeFlag(int32_t team) { return TeamAverage(team, true); }
// The kills other stations sent may be anything: summed wide, the total stops at the integers' ends.
int32_t getResultTeamFrags(int32_t team) {
  int64_t frags = 0;
  if (!getFirstTotalResult()) return 0;
  do {
    if (gNetResult.team == team) frags += gNetResult.frags;
  } while (getNextTotalResult());
  return static_cast<int32_t>(std::clamp<int64_t>(frags, INT32_MIN, INT32_MAX));
}
// Compares what TeamAverage stored, so a script asks for the times of teams 1 and 2 first. Equal
// values give 0. For type 3, FLAG in TypeOf's numbering, the larger value wins, otherwise the
// smaller: 60000 against 65000 makes team 1 the winner in a TEAM game and team 2 in a FLAG game.
int8_t getWinTeam() {
  if (gTeamValue[1] == gTeamValue[2]) return 0;
  const bool higherWins = gNetGameType == 3;
  return (gTeamValue[1] > gTeamValue[2]) == higherWins ? 1 : 2;
}

void setNetRaces(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
  const int32_t races[5] = {a, b, c, d, e};
  for (int i = 0; i < 5; ++i) gNetRaceTracks[i] = races[i];
}
int32_t getNetRace() { return gNetRaceNumber; }
// The race number is checked against the five entries of the list, and -1 stands for no race.
// getSomyRaceName turns that -1 into an empty name.
int32_t getSomyRace() { return gNetRaceNumber >= 0 && gNetRaceNumber < 5 ? gNetRaceTracks[gNetRaceNumber] : -1; }
// The name of the current race's track in the menus' track list; empty past the list.
const char* getSomyRaceName() {
  const int32_t track = getSomyRace();
  if (!gTInterfaceMenu || track < 0 || track >= gTInterfaceMenu->lists.tracks.count) return "";
  return gTInterfaceMenu->lists.tracks.entries[static_cast<size_t>(track)].name;
}

void setChatMessage(const char* text) {
  if (!text) return;
  char line[kNetChatMax + 1];
  // The line is cut to its bound; the text's owner sees the same line as everyone else.
  std::snprintf(line, sizeof line, "\"%s> %s", gNetLocalName, text);
  // The length counts the closing zero, so the receiver gets a complete string.
  if (gNetSessionHandler)
    gNetSessionHandler->link->BroadcastUserMessage(line, static_cast<uint32_t>(std::strlen(line) + 1));
  // The local player's copy skips the leading quote, which marks the line as chat on the wire. It
  // is shown even without a session.
  if (gNetChatCallback) gNetChatCallback(line + 1, 1);
}
void sendResurrect() {
  // The player's number travels as one raw byte, not as a digit. The range test below also keeps
  // out 0, which would end the text right after the plus sign.
  const char message[3] = {'+', static_cast<char>(gNetLocalPlayer), 0};
  if (gNetSessionHandler && gNetLocalPlayer >= 1 && gNetLocalPlayer <= kNetMaxPlayers)
    gNetSessionHandler->link->BroadcastUserMessage(message, 3);
}
// Seconds; the delay belongs to the loaded track, so without one there is nothing to set.
void setRespawnDelay(int32_t delay) {
  if (gTrack) gTrack->respawnTime = delay;
}

}  // namespace

// Sets the hooks as well as the bindings, so the network code can act on the race's entities
// without calling the script functions by name.
void AttachScriptFncNetwork() {
  // What the network game asks of the race's entities, on the window thread.
  gNetResurrectHook = [](const char* entity) { ResurectEntity(entity, 1, 1); };
  // The pod is looked up when the hook runs and not when it is set, since player 1 may not exist
  // yet or may have changed by then.
  gNetLocalPodDeathHook = [] {
    if (gTEntityManager && gTEntityManager->player1) gTEntityManager->player1->notify(kMsgDeath, 0, 0);
  };
  SV_ATTACH_SCRIPT_BODY(initNetwork);
  SV_ATTACH_SCRIPT_BODY(terminateNetwork);
  SV_ATTACH_SCRIPT_BODY(terminateNetworkGame);
  SV_ATTACH_SCRIPT_BODY(getFirstGame);
  SV_ATTACH_SCRIPT_BODY(getNextGame);
  SV_ATTACH_SCRIPT_BODY(joinGame);
  SV_ATTACH_SCRIPT_BODY(createGame);
  SV_ATTACH_SCRIPT_BODY(isGameMaster);
  SV_ATTACH_SCRIPT_BODY(leaveNetGame);
  SV_ATTACH_SCRIPT_BODY(mustLeaveNetGame);
  SV_ATTACH_SCRIPT_BODY(getNetState);
  SV_ATTACH_SCRIPT_BODY(masterReadyToRegister);
  SV_ATTACH_SCRIPT_BODY(needUpdate);
  SV_ATTACH_SCRIPT_BODY(updateDone);
  SV_ATTACH_SCRIPT_BODY(playersReady);
  SV_ATTACH_SCRIPT_BODY(clientReadyToPlay);
  SV_ATTACH_SCRIPT_BODY(getNetNbConnectedPlayers);
  SV_ATTACH_SCRIPT_BODY(getNetGameTitle);
  SV_ATTACH_SCRIPT_BODY(getNetGameStatus);
  SV_ATTACH_SCRIPT_BODY(getNetGameState);
  SV_ATTACH_SCRIPT_BODY(getNetGamePing);
  SV_ATTACH_SCRIPT_BODY(getNetNbPlayers);
  SV_ATTACH_SCRIPT_BODY(getNetNbMaxPlayers);
  SV_ATTACH_SCRIPT_BODY(getNetGameMode);
  SV_ATTACH_SCRIPT_BODY(getNetGameType);
  SV_ATTACH_SCRIPT_BODY(getNetGameTrack);
  SV_ATTACH_SCRIPT_BODY(isNetGameMultiRaces);
  SV_ATTACH_SCRIPT_BODY(getNetGameDuration);
  SV_ATTACH_SCRIPT_BODY(getNetGameIsBonus);
  SV_ATTACH_SCRIPT_BODY(getNetGameIsFF);
  SV_ATTACH_SCRIPT_BODY(isPasswordGame);
  SV_ATTACH_SCRIPT_BODY(getFirstPlayer);
  SV_ATTACH_SCRIPT_BODY(getNextPlayer);
  SV_ATTACH_SCRIPT_BODY(getPlayerName);
  SV_ATTACH_SCRIPT_BODY(getPlayerState);
  SV_ATTACH_SCRIPT_BODY(getPlayerTeam);
  SV_ATTACH_SCRIPT_BODY(setPlayerTeam);
  SV_ATTACH_SCRIPT_BODY(getTeam);
  SV_ATTACH_SCRIPT_BODY(getNetTeam);
  SV_ATTACH_SCRIPT_BODY(setNetFlag);
  SV_ATTACH_SCRIPT_BODY(hasFlag);
  SV_ATTACH_SCRIPT_BODY(getFirstResult);
  SV_ATTACH_SCRIPT_BODY(getNextResult);
  SV_ATTACH_SCRIPT_BODY(getFirstTotalResult);
  SV_ATTACH_SCRIPT_BODY(getNextTotalResult);
  SV_ATTACH_SCRIPT_BODY(getResultPlayerName);
  SV_ATTACH_SCRIPT_BODY(getResultPlayerTeam);
  SV_ATTACH_SCRIPT_BODY(getResultTime);
  SV_ATTACH_SCRIPT_BODY(getResultTimeFlag);
  SV_ATTACH_SCRIPT_BODY(getResultFrags);
  SV_ATTACH_SCRIPT_BODY(getResultTotalTime);
  SV_ATTACH_SCRIPT_BODY(getResultTotalTimeFlag);
  SV_ATTACH_SCRIPT_BODY(getResultTotalFrags);
  SV_ATTACH_SCRIPT_BODY(getResultTeamTime);
  SV_ATTACH_SCRIPT_BODY(getResultTeamTimeFlag);
  SV_ATTACH_SCRIPT_BODY(getResultTeamFrags);
  SV_ATTACH_SCRIPT_BODY(getWinTeam);
  SV_ATTACH_SCRIPT_BODY(setNetRaces);
  SV_ATTACH_SCRIPT_BODY(getNetRace);
  SV_ATTACH_SCRIPT_BODY(getSomyRace);
  SV_ATTACH_SCRIPT_BODY(getSomyRaceName);
  SV_ATTACH_SCRIPT_BODY(setChatMessage);
  SV_ATTACH_SCRIPT_BODY(sendResurrect);
  SV_ATTACH_SCRIPT_BODY(setRespawnDelay);
}
