#pragma once
#include <cstdint>

#include "core/Timer.h"

class TNetLink;
struct TNetGameRecord;

// A game event that the race world posts for every station to apply.
struct TGameEvent {
  uint8_t player = 0;  // set by addEvent to the local player number
  uint8_t kind = 0;
  int32_t values[4] = {};  // a 64-bit key takes two, low word first
};

// Kinds of game events.
enum : uint8_t {
  kGameEventDead = 0,
  kGameEventModuleChange = 1,
  kGameEventModuleStart = 2,
  kGameEventBonusTaken = 3,
  kGameEventBonusUsed = 4,
  kGameEventModuleFired = 5,
  kGameEventGetFlag = 6,        // a the network number of the pod that takes the flag
  kGameEventDamageLevel = 7,    // c the damage levels: left + 4 x right
  kGameEventMissileEnded = 64,  // a and b the missile's name key, c and d its target code
  kGameEventMineLaid = 65,      // a the mine's life time in ms, c and d its name key
};

// Events wait here until the frame sends them; a full buffer refuses more.
constexpr int32_t kGameEventRingSize = 256;

// The network game: free operations over one global state, at most one game per process.
class TNetworkManager {
 public:
  // 1 initialised, 0 failed (nothing is left allocated then).
  static int init();
  // 1, or 0 when not initialised. The host tells its clients it leaves before the session goes.
  static int terminate();
  static int isInitialized();
  static bool isGameMaster();
  static uint8_t getNbStations();
  static uint8_t getNbConnectedPlayers() { return getNbStations(); }
  static uint8_t getLocalStationID();
  static bool playersReady();
  static void readyToLoad();
  static void refreshAttributes();
  // Copies row's name, status and team into gNetPlayerAttr; 0 past the stations.
  static int getPlayer(uint32_t row);
  static void sendPodDesign(const char* model, const char* script, const char* module1, const char* module2,
                            const char* module3);
  static int getPodDesign(int32_t player);

  // Finding, hosting, joining and leaving games.
  static uint8_t getNbGames();
  static void enumerateGames(int32_t kind);  // 1 LAN, 2 IP
  static const TNetGameRecord* getGameInfos(uint32_t index);
  static int createGame(TNetGameRecord& record, const char* password);
  // 1 joined, 0 failed, -1 refused by the lobby game server.
  static int joinGame(uint32_t index, const char* name, const char* password);
  static void leaveGame();
  static bool terminateGame();
  static void gameDeinit();

  // Applies received events and sends the local ones, once per frame.
  static void update();
  static void gameInit();
  static void readyToPlay(int32_t flag);
  // Stamps the event with the local player number and queues it; 0 when 256 are pending.
  static int addEvent(const TGameEvent& event);

  // The race across stations (TNetworkManagerRace.cpp): the local player stops racing; the race
  // ends on this station.
  static void stopRace();
  static void endGame();
  // Results (TNetworkManagerResults.cpp). raceTime is the local pod's race time in ms.
  static void sendLocalResults(int32_t raceTime);
  static void computeRaceRanking();
  static void computeTotalRanking();
  // 1 with gNetResult filled from the row's player, 0 past the rows.
  static int getResult(uint32_t row);
  // Player indexes (0 is player 1) in rank order.
  static uint32_t _nRanks[8];

  static TGameEvent outgoing[kGameEventRingSize];
  static int32_t outgoingNext;  // events pending, the slot the next one takes
};

// The bytes the network game's session sent and received since init (32-bit counts that wrap);
// 0 while the network is off.
void NetTrafficBytes(uint32_t* sent, uint32_t* received);

// Creates the session link for init; null or a link that is not valid fails init. The
// middleware's by default; tests install their own.
extern TNetLink* (*gNetLinkFactory)();

extern int32_t gNetInitialized;
extern int32_t gNetGameMode;     // 1 ARCADE, 2 CARRIERE
extern int32_t gNetGameType;     // 1 SOLO, 2 TEAM, 3 FLAG, 4 FOX
// The game type's letter in the names of a network race's files ("S", "T", "F", "P"); empty for
// no known type.
const char* NetGameTypeLetter();
extern int32_t gNetLocalPlayer;  // 1 to 8; 0 before a game
extern char gNetLocalName[32];
extern int32_t gNetLocalTeam;
extern int32_t gNetLocalStatus;  // 3 no attributes, 2 host, 0 client in the lobby, 1 ready to load
extern int32_t gNetLocalStartPos;
extern char gNetLocalDesign[130];
extern int32_t gNetFrags;
extern int32_t gNetRacing;
extern int32_t gNetRaceNumber;
extern int32_t gNetRaceTracks[5];
extern int32_t gNetHasFlag;      // 1 while the local player holds the flag
extern int32_t gNetFlagHolder;   // network number of the pod that holds the flag
// Seconds while which the flag cannot be taken from its holder.
extern float gNetFlagProtection;
extern TStopwatch gNetFlagStopwatch;  // runs while the local player holds the flag
// Receives every chat line with 1 for a local one; the input manager owns and installs it.
extern void (*gNetChatCallback)(const char* line, int32_t local);

// The attributes getPlayer copies.
struct TNetPlayerAttr {
  char name[32] = {};
  int32_t status = 0;
  int32_t team = 0;
};
extern TNetPlayerAttr gNetPlayerAttr;

// The five texts and the start position getPodDesign splits a design into.
struct TNetPodDesign {
  char fields[5][130] = {};
  int32_t startPos = 0;
};
extern TNetPodDesign gNetPodDesign;
