/*
 * Starts and ends the network game and keeps what this station says about itself: name, status,
 * team and pod design. init builds the link and then the session handler over it, and terminate
 * takes both down again. In between, the methods reach the session through the handler's link, and
 * without a handler the station acts as a lone master. Local values live in plain globals, while
 * the player list and player records are shared with the session's threads and are read and
 * written under gNetTablesLock. Queries such as getPlayer and getPodDesign leave their answer in a
 * global and return 1, or 0 when there is none.
 */
#include "netgame/TNetworkManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/DebugLog.h"
#include "netgame/NetDupLink.h"
#include "netgame/NetLobbyListeners.h"
#include "netgame/NetPlayers.h"
#include "netgame/NetRaceState.h"
#include "netgame/NetWait.h"
#include "netgame/NetworkSettings.h"
#include "netgame/TNetObjects.h"
#include "netgame/TNetSessionHandler.h"

TGameEvent TNetworkManager::outgoing[kGameEventRingSize];
int32_t TNetworkManager::outgoingNext = 0;

// A replaceable function, so another link can be put in before init runs; with none set, init
// fails.
TNetLink* (*gNetLinkFactory)() = CreateNetDupLink;
int32_t gNetInitialized = 0;
int32_t gNetGameMode = 1;
int32_t gNetGameType = 0;
int32_t gNetLocalPlayer = 1;
char gNetLocalName[32] = {};
int32_t gNetLocalTeam = 2;
int32_t gNetLocalStatus = 3;
int32_t gNetLocalStartPos = 0;
char gNetLocalDesign[130] = {};
int32_t gNetFrags = 0;
int32_t gNetRacing = 0;
int32_t gNetRaceNumber = 0;
int32_t gNetRaceTracks[5] = {-1, -1, -1, -1, -1};
int32_t gNetHasFlag = 0;
int32_t gNetFlagHolder = 0;
float gNetFlagProtection = 0;
TStopwatch gNetFlagStopwatch;
TNetPlayerAttr gNetPlayerAttr;
TNetPodDesign gNetPodDesign;

namespace {

// Owned here from a successful init until terminate. The handler holds the same pointer but
// terminate deletes it through this one.
TNetLink* gNetLink = nullptr;

// Puts the local values, the race state and the player list back to their start. The race tracks
// are not touched here; init sets them once the session stands.
void ResetState() {
  gNetGameMode = 1;
  gNetGameType = 1;
  gNetLocalPlayer = 0;
  gNetLocalTeam = 2;
  gNetLocalStatus = 3;
  gNetLocalStartPos = 0;
  gNetLocalDesign[0] = 0;
  gNetRaceNumber = 0;
  gNetRacing = 0;
  gNetFrags = 0;
  gNetHasFlag = gNetFlagHolder = 0;
  gNetFlagProtection = 0;
  TNetworkManager::outgoingNext = 0;
  ResetNetRaceState();
  std::lock_guard lock(gNetTablesLock);
  gNetPlayerList.clear();
  // Names, passwords, out flags and totals stay: each race's results and the deal write them.
  for (TNetPlayerRecord& r : gNetPlayers) {
    r.design[0] = 0;
    r.startPos = r.status = r.team = r.rank = r.frags = r.raceTime = r.flagTime = 0;
  }
}

}  // namespace

// Calling it again ends the running session first. On failure it returns 0 with no handler and the
// initialized flag clear, so a later terminate does nothing.
int TNetworkManager::init() {
  if (gNetInitialized) terminate();
  ResetState();
  TNetLink* link = gNetLinkFactory ? gNetLinkFactory() : nullptr;
  if (!link || !link->IsValid()) {
    DebugPrintf("Unable to create a NetDup object (not valid).");
    delete link;  // a failed start keeps nothing
    return 0;
  }
  // The handler comes after the validity check, so it is never built over a link that failed to
  // start.
  gNetSessionHandler = new TNetSessionHandler(link);
  DebugPrintf("###SV Net Game Controler Interface created.");
  gNetLink = link;
  LoadNetworkSettings();
  gNetInitialized = 1;
  CreateNetLobbyListeners();
  for (int32_t& track : gNetRaceTracks) track = -1;
  return 1;
}

int TNetworkManager::terminate() {
  DebugPrintf("TNetworkManager::terminate()");
  if (!gNetInitialized) return 0;
  DeleteNetLobbyListeners();
  // isGameMaster also answers true when there is no handler, so the pointer needs its own check
  // before the wait uses it.
  if (isGameMaster() && gNetSessionHandler) {
    // The clients learn that the host leaves from a burst of "$" over one second; once they have
    // all left the session there is nobody left to tell.
    NetWaitFor([] { return getNbStations() <= 1; }, 1000, [] { gNetSessionHandler->sendEmergencyQuit(); }, 50);
  }
  // The session goes before the handler it calls back.
  delete gNetLink;
  gNetLink = nullptr;
  delete gNetSessionHandler;
  gNetSessionHandler = nullptr;
  gNetRaceNumber = 0;
  gNetInitialized = 0;
  return 1;
}

int TNetworkManager::isInitialized() { return gNetInitialized; }

void NetTrafficBytes(uint32_t* sent, uint32_t* received) {
  *sent = gNetSessionHandler ? gNetSessionHandler->link->BytesSent() : 0;
  *received = gNetSessionHandler ? gNetSessionHandler->link->BytesReceived() : 0;
}

// Game types count from 1: type 1 gives "S" and type 4 gives "P", while 0 or 5 gives an empty
// text.
const char* NetGameTypeLetter() {
  static const char* const kTypes[] = {"S", "T", "F", "P"};
  return gNetGameType >= 1 && gNetGameType <= 4 ? kTypes[gNetGameType - 1] : "";
}

bool TNetworkManager::isGameMaster() {
  if (!gNetSessionHandler) return true;
  TNetLink* link = gNetSessionHandler->link;
  return gNetMembership.HostsHere(link->GetStationID(), link->IsPrimary());
}

uint8_t TNetworkManager::getNbStations() {
  return gNetSessionHandler ? static_cast<uint8_t>(gNetSessionHandler->link->NbStations()) : 1;
}

uint8_t TNetworkManager::getLocalStationID() {
  return gNetSessionHandler ? static_cast<uint8_t>(gNetSessionHandler->link->GetStationID()) : 1;
}

// Counts listed players against stations in the session, so a station whose node has not arrived
// yet holds the start back: with three stations and two nodes, both ready, 2 >= 3 is false.
bool TNetworkManager::playersReady() {
  uint32_t ready = 0;
  {
    std::lock_guard lock(gNetTablesLock);
    for (const TNetPlayerNode& node : gNetPlayerList)
      if (NetNodeReady(node)) ++ready;
  }
  return ready >= getNbStations();
}

void TNetworkManager::readyToLoad() {
  if (!gNetSessionHandler) return;
  // The team is sent plus one because messages are zero-terminated texts: team 0 would otherwise
  // end the text early. Team 2 goes out as byte 3.
  const char message[3] = {'&', static_cast<char>(gNetLocalTeam + 1), 0};
  gNetSessionHandler->link->BroadcastUserMessage(message, 3);
  // Set before refreshAttributes, which copies this status into the local node and sends it to the
  // others.
  gNetLocalStatus = 1;
  refreshAttributes();
  DebugPrintf("ready to load");
  gNetSessionHandler->sendUpdateNotice();
}

// The local station's own attributes.
void TNetworkManager::refreshAttributes() {
  // A station in no session yet has nobody to tell: its node comes with the game it hosts or joins.
  if (!gNetSessionHandler || gNetSessionHandler->link->GetStationID() == 0) return;
  {
    std::lock_guard lock(gNetTablesLock);
    TNetPlayerNode& node = AddNetPlayerRecord(getLocalStationID(), 0, {});
    CopyNetText(node.record.name, kNetNameMax, gNetLocalName);
    node.record.status = gNetLocalStatus;
    node.record.team = gNetLocalTeam;
  }
  // The other stations learn them through this station's attributes object.
  NetObjects::SetAttributes(getLocalStationID(), gNetLocalName, gNetLocalStatus, gNetLocalTeam);
}

// Row 0 is this station and the others follow by station number. With local station 3 and nodes
// listed as 5, 3, 1, rows 0, 1 and 2 give stations 3, 1 and 5. A row whose node is not there yet
// returns 0 and leaves gNetPlayerAttr as it was.
int TNetworkManager::getPlayer(uint32_t row) {
  if (row >= getNbStations()) return 0;
  std::lock_guard lock(gNetTablesLock);
  const uint32_t local = getLocalStationID();
  // The local player first, then the others in the order they joined: stations are numbered as
  // they join, while their attributes reach each station in whatever order the network brings.
  const TNetPlayerNode* self = nullptr;
  // These pointers lead into the shared list and hold only while the lock is held.
  std::vector<const TNetPlayerNode*> others;
  for (const TNetPlayerNode& node : gNetPlayerList) {
    if (node.station == local) self = &node;
    else others.push_back(&node);
  }
  std::sort(others.begin(), others.end(), [](auto* a, auto* b) { return a->station < b->station; });
  const TNetPlayerNode* found = row == 0 ? self : row <= others.size() ? others[row - 1] : nullptr;
  if (!found) return 0;
  CopyNetText(gNetPlayerAttr.name, kNetNameMax, found->record.name);
  gNetPlayerAttr.status = NetRoomStatus(*found);
  gNetPlayerAttr.team = found->record.team;
  return 1;
}

// Stores the design in this station's own node and sends the same text to the host. The leading
// "~" is both the message's kind and the first separator. Nothing is sent while this station has
// no node.
void TNetworkManager::sendPodDesign(const char* model, const char* script, const char* module1, const char* module2,
                                    const char* module3) {
  if (!gNetSessionHandler) return;
  char design[130];
  std::unique_lock lock(gNetTablesLock);
  TNetPlayerNode* node = FindNetPlayerNode(getLocalStationID());
  if (!node) return;
  // A null part becomes an empty field, so the parts after it keep their positions.
  const auto text = [](const char* t) { return t ? t : ""; };
  const int n = std::snprintf(design, sizeof design, "~%s~%s~%s~%s~%s~", text(model), text(script), text(module1),
                              text(module2), text(module3));
  // A design that does not fit would lose its closing fields: send none.
  if (n < 0 || n >= static_cast<int>(sizeof design)) return;
  CopyNetText(node->record.design, kNetDesignMax, design);
  // The lock guards only the node; the message is built in a local buffer, so it can go out
  // without holding up other threads.
  lock.unlock();
  gNetSessionHandler->link->SendUserMessage(gNetSessionHandler->link->GetMasterStationID(), design,
                                            static_cast<uint32_t>(n + 1));
}

// Players count from 1, so player 1 is record 0; the in-game check must come before that index is
// used.
int TNetworkManager::getPodDesign(int32_t player) {
  std::lock_guard lock(gNetTablesLock);
  if (!NetPlayerInGame(player)) return 0;
  const TNetPlayerRecord& record = gNetPlayers[player - 1];
  DebugPrintf("design %s", record.design);
  // The copies below bring no terminator, so the zeros set here end each text and clear what an
  // earlier player left.
  gNetPodDesign = {};
  const char* p = record.design;
  // Without this skip the leading separator would yield an empty first field and shift the rest.
  // "~A~B~~~C~" reads as A, B, two empty fields and C.
  if (*p == '~') ++p;
  for (auto& field : gNetPodDesign.fields) {
    const char* end = std::strchr(p, '~');
    const size_t length = end ? static_cast<size_t>(end - p) : std::strlen(p);
    std::memcpy(field, p, length);
    p += length + (end ? 1 : 0);
  }
  gNetPodDesign.startPos = record.startPos;
  return 1;
}

// Despite the ring in the constant's name, the index does not wrap: once the array is full,
// further events are logged as lost and 0 is returned until outgoingNext goes back. The stored
// copy carries the local player's number, whatever the caller put there.
int TNetworkManager::addEvent(const TGameEvent& event) {
  if (outgoingNext >= kGameEventRingSize) {
    DebugPrintf("TNetworkManager::addEvent() : event lost !");
    return 0;
  }
  TGameEvent& slot = outgoing[outgoingNext++];
  slot = event;
  slot.player = static_cast<uint8_t>(gNetLocalPlayer);
  return 1;
}
