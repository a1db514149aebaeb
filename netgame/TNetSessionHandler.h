#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "netgame/NetGameRecord.h"
#include "netgame/NetMembership.h"

class DuplicatedObjectStore;
class TNetSessionHandler;

// What a LAN join came to.
enum TNetJoinResult : int { kNetJoinRefused = -1, kNetJoinNotFound = 0, kNetJoined = 1 };

// What the handler needs of the session: who this station is, who hosts, and user messages.
// The middleware's facade answers it in the game; tests give their own.
class TNetLink {
 public:
  virtual ~TNetLink() = default;
  virtual bool IsValid() { return true; }
  virtual bool IsPrimary() = 0;
  virtual uint32_t NbStations() = 0;
  // 0 while the station is in no session.
  virtual uint32_t GetStationID() = 0;
  virtual uint32_t GetMasterStationID() = 0;
  virtual bool SendUserMessage(uint32_t station, const void* data, uint32_t size) = 0;
  virtual bool BroadcastUserMessage(const void* data, uint32_t size) = 0;
  // The session-wide clock in ms; 0 where there is none.
  virtual uint64_t ClusterTime() { return 0; }
  // Takes a station still connected out of the session as failed, for every station of it: the
  // others hear it fail, and it hears nothing more of the session (a next deal included).
  virtual void DropStation(uint32_t /*station*/) {}
  // Publishes the hosted game's record again as the signature's user data.
  virtual void PublishGameRecord(const uint8_t*, uint32_t) {}
  // Hosting and joining LAN games. A session that cannot host or scan answers false.
  virtual bool CreateApplication(const char* /*title*/) { return false; }
  virtual bool TerminateApplication() { return true; }
  // The local station's IPv4 address as "%d.%d.%d.%d".
  virtual void LocalAddress(char out[16]) { out[0] = 0; }
  // Calls found(user data, size) for each game of the title's kind answering a LAN scan.
  virtual void EnumerateLanGames(void (*found)(const uint8_t*, uint32_t)) { (void)found; }
  // Joins the LAN game of that title, presenting gNetGameVersion and the authentication bytes;
  // the host's record (its signature's user data, at most 128 bytes) comes back in record.
  virtual TNetJoinResult JoinLanGame(const char* /*title*/, const uint8_t* /*auth*/, uint32_t /*authSize*/,
                                     uint8_t* /*record*/, uint32_t* /*recordSize*/) {
    return kNetJoinNotFound;
  }
  // Joins the game hosted at that dotted address on the default port, presenting gNetGameVersion and
  // the authentication bytes.
  virtual TNetJoinResult JoinIpGame(const char* /*address*/, const uint8_t* /*auth*/, uint32_t /*authSize*/) {
    return kNetJoinRefused;
  }
  // The session's duplicated objects; none for a session that carries no objects.
  virtual DuplicatedObjectStore* GetStore() { return nullptr; }
  // The bytes the session's sockets sent and received so far (32-bit counts that wrap).
  virtual uint32_t BytesSent() { return 0; }
  virtual uint32_t BytesReceived() { return 0; }

  // Where the session's callbacks go: the handler serving this link, from its construction on.
  std::atomic<TNetSessionHandler*> handler{nullptr};
};

// The game's version as its stations present it when joining: a host refuses a joiner of another
// version. 0 in this build.
extern uint32_t gNetGameVersion;

// Kinds of station events.
enum : int32_t { kStationJoined = 0, kStationLeft = 1, kStationFailed = 2, kStationPromoted = 3 };

// The game's listener of the session: station events, joiners' authentication and the
// one-character messages between stations. Every message is a zero-terminated text; peers'
// bytes are checked before they touch a table.
class TNetSessionHandler {
 public:
  explicit TNetSessionHandler(TNetLink* link);

  void StationEvent(uint32_t station, int32_t kind);
  // The remote data are the joiner's name[32] and password[10].
  bool Authenticate(uint32_t localType, uint32_t remoteType, const uint8_t* remote, uint32_t remoteSize);
  void ReceiveMessages(uint32_t sender, uint32_t size, const uint8_t* data);

  void sendUpdateNotice();
  void sendEmergencyQuit();
  // A station failed, for the session or for this station's silence watch: it is out of the game.
  // The host tells it why ("%" and the cause, kNetDrop...).
  void failStation(uint32_t station, uint8_t cause);
  // "<" with that player number.
  void sendKillPod(int32_t player);
  uint8_t getStationPlayer(uint32_t station);
  uint32_t getPlayerStation(int32_t player);
  void resetRace();
  // Brings back, on the window thread, the pods of those players, bit n for player n.
  void applyResurrections(uint16_t players);
  // Takes out of the race, on the window thread, the pods of the players whose stations left or
  // failed during it since the last call.
  void applyLostPlayers();
  // Takes what waits: the host's deal heard while this station's race was on, once it is over, in
  // the order heard; then what the stations sent for the race whose marks are open now, in the order
  // heard. What was sent for a race gone goes. Under gNetTablesLock.
  void takeHeld();
  // On the host: the admissions whose join has not come within their time (kNetJoinWaitMs) are
  // dropped, their places in the published game given back. The frame and the race start's waits
  // look at them, and every authentication.
  void dropAdmissions();

  // The games list.
  int hostGame(TNetGameRecord& record);
  // The hosted or joined game's record takes that state and, hosted, answers the next scans with it.
  void publishGameState(uint8_t state);
  void addGame(const TNetGameRecord& record);
  void clearGames();
  void enumerateLanGames();
  const TNetGameRecord* getGame(uint32_t index);
  int joinSelectedGame(uint32_t index, const char* name, const char* password);

  // The messages one station may have held for a race to come (Hold).
  static constexpr size_t kHeldPerStation = 1024;

  TNetLink* link;
  std::atomic<int32_t> gameState{255};
  std::atomic<int32_t> needUpdate{1};
  std::atomic<int32_t> gameStateReceived{0};
  std::atomic<uint8_t> readyToStart{0}, readyToPlay{0}, readyToLoad{0};
  std::atomic<uint8_t> stationsAtRaceStart{0}, resultsCount{0}, designsCount{0};
  std::atomic<uint32_t> stationCount{1};
  std::atomic<bool> hosting{false};  // a game record is published under the local signature

 private:
  // A station left or failed; were it the host, the game ends here so.
  void RemoveStation(uint32_t station, TNetGameEnd hostGone);
  // The station hosts the game this station is in (never this station itself).
  bool IsHost(uint32_t station);
  // The host's "$" (it leaves) or "%" (it drops this station, and why), of that length.
  void TakeEnd(const uint8_t* data, int length);
  // The hosted game's player count, as published, changes by that much.
  void CountPlayers(int change);
  // A message of the host's deal reaches this station.
  void DealHeard();
  // A message of the host's deal ("*", "=", ":", "!"), from the host (sender), of that length, is
  // taken. Under gNetTablesLock.
  void TakeDealMessage(uint32_t sender, const uint8_t* data, int length);
  // A message that belongs to one race (a race's marks, NetPlayers.h): a readiness, results, a stop,
  // the flag, a respawn, a frag.
  static bool RaceMessage(uint8_t op);
  // Such a message from sender, of that length, is taken. Under gNetTablesLock.
  void TakeRaceMessage(uint32_t sender, const uint8_t* data, int length);
  bool FromHost(uint32_t sender);
  // A message kept for later, whole with its sender: of the host's deal, or of that race.
  struct THeldMessage {
    uint32_t sender;
    std::string bytes;
    uint32_t race;
    bool deal;
  };
  // The held messages hold a deal.
  bool HoldsDeal() const;
  // Under gNetTablesLock: a message is held. A station that sends without end holds at most
  // kHeldPerStation, whatever the others send: past that the oldest of its race messages that a later
  // one of the same race and kind repeats goes, or else the one heard; each drop is logged.
  void Hold(THeldMessage message);
  // Under gNetTablesLock: what waits, in the order heard: on a client, the host's deal heard while
  // this station's race was on; on any station, what the stations sent for a race whose marks are not
  // open yet, or whose deal is not whole yet.
  std::deque<THeldMessage> held;
};

extern TNetSessionHandler* gNetSessionHandler;

constexpr int kNetGamesMax = 20;
extern TNetGameRecord gNetGames[kNetGamesMax];
extern uint8_t gNetGamesCount;
extern bool gNetGamesValid;
// The record of the game hosted or joined, valid while gNetHasCurrentGame is set.
extern TNetGameRecord gNetCurrentGame;
extern bool gNetHasCurrentGame;

// Race-side effects of messages, installed by the game; none in tests that do not need them.
extern void (*gNetResurrectHook)(const char* entity);  // "+", on the window thread
// The local player's pod dies as its station ends its game; installed by the game.
extern void (*gNetLocalPodDeathHook)();
