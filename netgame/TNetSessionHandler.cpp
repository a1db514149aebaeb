#include "netgame/TNetSessionHandler.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/DebugLog.h"
#include "core/PlayerNotices.h"
#include "netgame/NetMembership.h"
#include "netgame/NetPlayers.h"
#include "netgame/NetRaceHooks.h"
#include "netgame/NetRaceState.h"
#include "netgame/NetSilence.h"
#include "netgame/NetWait.h"
#include "netgame/TNetworkManager.h"
#include "os/Path.h"

TNetSessionHandler* gNetSessionHandler = nullptr;
uint32_t gNetGameVersion = 0;
TNetGameRecord gNetCurrentGame;
bool gNetHasCurrentGame = false;
void (*gNetResurrectHook)(const char*) = nullptr;
void (*gNetLocalPodDeathHook)() = nullptr;

namespace {

// The six numbers of a station's results ("#" without its opcode) into its record: as many as the
// text holds, the others as they were.
void ReadResults(const char* text, TNetPlayerRecord& r) {
  int32_t* fields[6] = {&r.raceTime, &r.flagTime, &r.frags, &r.totalRaceTime, &r.totalFlagTime, &r.totalFrags};
  const char* p = text;
  for (int32_t* field : fields) {
    char* end = nullptr;
    const long value = std::strtol(p, &end, 10);
    if (end == p) break;
    *field = static_cast<int32_t>(value);
    p = end;
  }
}

void RepublishCurrentGame(TNetLink* link) {
  uint8_t bytes[kNetGameRecordSize];
  WriteNetGameRecord(gNetCurrentGame, bytes);
  link->PublishGameRecord(bytes, kNetGameRecordSize);
}

// The host's line on a station it drops: which one, under its player's name when it has one, and why.
void SayDropped(uint32_t station, uint8_t cause) {
  std::string name;
  {
    std::lock_guard lock(gNetTablesLock);
    if (const TNetPlayerNode* node = FindNetPlayerNode(station)) name = node->record.name;
  }
  std::string line = "dropped station " + std::to_string(station);
  if (!name.empty()) line += " (" + os::Cp1252ToUtf8(name) + ")";
  SayOnStandardError(line + " from the network game: " + NetDropWhy(cause));
}

}  // namespace

TNetSessionHandler::TNetSessionHandler(TNetLink* l) : link(l) {
  link->handler = this;
  gNetMembership.Reset();
  NetResetPlayers();
  NetForgetHeard();
  std::lock_guard lock(gNetTablesLock);
  gNetCurrentGame = {};
  gNetHasCurrentGame = false;
  gNetGamesCount = 0;
  gNetGamesValid = false;
}

void TNetSessionHandler::sendUpdateNotice() {
  link->BroadcastUserMessage("@", 2);
  needUpdate = 1;
}

void TNetSessionHandler::sendEmergencyQuit() { link->BroadcastUserMessage("$", 2); }

void TNetSessionHandler::sendKillPod(int32_t player) {
  const char message[3] = {'<', static_cast<char>(player), 0};
  link->BroadcastUserMessage(message, 3);
}

uint8_t TNetSessionHandler::getStationPlayer(uint32_t station) {
  std::lock_guard lock(gNetTablesLock);
  for (int i = 0; i < kNetMaxPlayers; ++i)
    if (gNetStations[i] == station) return static_cast<uint8_t>(i + 1);
  DebugPrintf("FATAL NETWORK ERROR: STATION %u NOT REGISTERED AS A PLAYER", station);
  return 255;
}

uint32_t TNetSessionHandler::getPlayerStation(int32_t player) {
  if (!ValidNetPlayer(player)) {
    DebugPrintf("FATAL NETWORK ERROR: PLAYER NUMBER OUT OF RANGE %d", player);
    return 255;
  }
  std::lock_guard lock(gNetTablesLock);
  return gNetStations[player - 1];
}

void TNetSessionHandler::applyResurrections(uint16_t players) {
  for (int player = 1; player <= kNetMaxPlayers; ++player) {
    if (!(players & 1u << player)) continue;
    char entity[16];
    NetPodName(player, entity);
    if (gNetResurrectHook) gNetResurrectHook(entity);
  }
}

void TNetSessionHandler::resetRace() {
  needUpdate = 1;
  gameStateReceived = 0;
  readyToStart = readyToPlay = readyToLoad = stationsAtRaceStart = designsCount = 0;
  std::lock_guard lock(gNetTablesLock);
  for (TNetPlayerRecord& record : gNetPlayers) record.rank = 0;
}

void TNetSessionHandler::StationEvent(uint32_t station, int32_t kind) {
  // The station count is part of what the waits for the other stations test.
  const NetWaitWaker waker;
  switch (kind) {
    case kStationJoined: {
      DebugPrintf("station %u joined", station);
      // It takes its admission and its entry in one step: no deal is made between the two.
      const TNetJoin join = NetJoinStation(station);
      // Its leave came first: it is gone.
      if (join == kNetJoinGone) return;
      // Its admission's time ran out before it came, its place given back then: it takes one now.
      if (join == kNetJoinUnannounced) CountPlayers(+1);
      ++stationCount;
      TNetworkManager::refreshAttributes();
      sendUpdateNotice();
      return;
    }
    case kStationLeft:
      DebugPrintf("station %u left", station);
      RemoveStation(station, TNetGameEnd::kHostLeft);
      return;
    case kStationFailed:
      failStation(station, kNetDropFailed);
      return;
    case kStationPromoted:
      DebugPrintf("station %u received a promotion", station);
      return;
    default:
      return;
  }
}

void TNetSessionHandler::applyLostPlayers() {
  const uint16_t players = NetTakeLostPlayers();
  for (int player = 1; player <= kNetMaxPlayers; ++player)
    if (players & 1u << player && gNetRaceHooks.playerLost) gNetRaceHooks.playerLost(static_cast<uint8_t>(player));
}

bool TNetSessionHandler::IsHost(uint32_t station) {
  if (station == link->GetStationID()) return false;
  if (const uint32_t host = gNetMembership.Host()) return station == host;
  std::lock_guard lock(gNetTablesLock);
  const TNetPlayerNode* node = FindNetPlayerNode(station);
  return station == link->GetMasterStationID() || (node && node->record.status == 2);
}

void TNetSessionHandler::RemoveStation(uint32_t station, TNetGameEnd hostGone) {
  // A station leaves once: its failure heard after its leave, or the other way round, changes
  // nothing more.
  if (!gNetMembership.Leave(station)) return;
  // The host gone ends the game here, for good: no deal can come any more, and the session may well
  // make this station the primary of a game of its own, which nobody hosts. Gone without a word (its
  // program killed, its machine or link down, silent past a race's bounds), it may as well be this
  // station that was cut off: the connection is lost.
  if (IsHost(station)) {
    DebugPrintf("station %u, the host, has gone", station);
    gNetMembership.End(hostGone);
  }
  const bool heldPlace = NetLeaveStation(station);
  if (stationCount > 0) --stationCount;
  sendUpdateNotice();
  if (heldPlace) CountPlayers(-1);
}

void TNetSessionHandler::CountPlayers(int change) {
  std::lock_guard lock(gNetTablesLock);
  if (!TNetworkManager::isGameMaster() || !gNetHasCurrentGame || !hosting || change == 0) return;
  const int players = std::max(0, gNetCurrentGame.players + change);
  gNetCurrentGame.players = static_cast<uint8_t>(std::min(players, 255));
  RepublishCurrentGame(link);
}

bool TNetSessionHandler::Authenticate(uint32_t localType, uint32_t remoteType, const uint8_t* remote,
                                      uint32_t remoteSize) {
  DebugPrintf("Connection requested by user.");
  DebugPrintf("Authentication ...");
  if (localType != remoteType) {
    DebugPrintf("___Wrong SV Version!");
    return false;
  }
  if (!remote || remoteSize != 42) return false;
  char name[32], password[10];
  CopyNetText(name, kNetNameMax, reinterpret_cast<const char*>(remote));
  // The password field may lack its zero: take at most its nine characters.
  char field[11] = {};
  std::memcpy(field, remote + 32, 10);
  CopyNetText(password, kNetPasswordMax, field);
  if (field[9] != 0) password[0] = 1, password[1] = 0;  // ten characters never match
  {
    std::lock_guard lock(gNetTablesLock);
    const char* expected = gNetPlayers[0].password;
    if (expected[0]) {
      // Every byte is compared, so the time taken says nothing of how much matched.
      unsigned diff = 0;
      for (int i = 0; i < 10; ++i) diff |= static_cast<unsigned char>(expected[i] ^ password[i]);
      if (diff) {
        DebugPrintf("___Wrong password supplied!");
        return false;
      }
    }
  }
  const uint32_t self = link->GetStationID();
  // A place whose join never came within its time is free again.
  dropAdmissions();
  {
    // The game record is also read and published by the window thread; and the admission is one
    // step with the host's deal, which takes the lock to deal.
    std::lock_guard lock(gNetTablesLock);
    if (!gNetHasCurrentGame || gNetCurrentGame.players >= gNetCurrentGame.maxPlayers) return false;
    // A joiner would hear the start of a race it was not dealt into: it may ask again once that
    // start is over.
    if (!NetAdmitJoin(self)) {
      DebugPrintf("___Race starting, join refused");
      return false;
    }
    DebugPrintf("###Player %s connected.", name);
    ++gNetCurrentGame.players;
    RepublishCurrentGame(link);
  }
  needUpdate = 1;
  return true;
}

void TNetSessionHandler::dropAdmissions() {
  std::lock_guard lock(gNetTablesLock);
  const uint32_t dropped = NetDropAdmissions();
  if (!dropped) return;
  DebugPrintf("%u joins let in never came", dropped);
  CountPlayers(-static_cast<int>(dropped));
  // The host's race start may be waiting for them.
  NetWaitWake();
}

void TNetSessionHandler::DealHeard() {
  // The host's own deal numbers its table as it deals.
  if (!TNetworkManager::isGameMaster()) NetDealHeard();
}

bool TNetSessionHandler::FromHost(uint32_t sender) {
  const uint32_t host = gNetMembership.Host();
  if (host ? sender == host : sender == link->GetMasterStationID()) {
    // A client's host is the one it first hears, whatever the session promotes later.
    if (!host && sender != link->GetStationID()) gNetMembership.SetHost(sender);
    return true;
  }
  DebugPrintf("station %u: host message ignored", sender);
  return false;
}

void TNetSessionHandler::TakeDealMessage(uint32_t sender, const uint8_t* data, int length) {
  const auto* text = reinterpret_cast<const char*>(data);
  switch (data[0]) {
    case '*': {
      if (length < 3 || length - 3 > kNetDesignMax || !ValidNetPlayer(data[1]) ||
          !ValidNetPlayer(data[2]))
        return;
      DebugPrintf("station %u: player config received", sender);
      DealHeard();
      NetHoldNumbers();
      if (!TNetworkManager::isGameMaster()) NetDealtHere(data[1]);
      gNetLocalPlayer = data[1];
      gNetLocalStartPos = data[2];
      CopyNetText(gNetLocalDesign, kNetDesignMax, text + 3);
      TNetPlayerRecord& record = gNetPlayers[data[1] - 1];
      CopyNetText(record.design, kNetDesignMax, text + 3);
      record.rank = 0;
      record.startPos = data[2];
      return;
    }
    case '=': {
      if (length < 2 || length - 2 > kNetDesignMax || !ValidNetPlayer(data[1])) return;
      DebugPrintf("station %u: player %d design received", sender, data[1]);
      DealHeard();
      CopyNetText(gNetPlayers[data[1] - 1].design, kNetDesignMax, text + 2);
      return;
    }
    case ':': {
      if (length < 5 || !ValidNetPlayer(data[1]) || !ValidNetPlayer(data[4])) return;
      DebugPrintf("station %u: infos about %d received", sender, data[1]);
      DealHeard();
      if (!NetTakePlayerInfos(data[1], data[2], data[3] - 1, data[4], text + 5)) {
        DebugPrintf("  station %d has left: player %d is in the race nowhere", data[2], data[1]);
        return;
      }
      DebugPrintf("  name : %s\n  player = %d\n source = %d\n  team = %d\n  starting pos = %d",
                  gNetPlayers[data[1] - 1].name, data[1], data[2], data[3] - 1, data[4]);
      return;
    }
    case '!':
      gameState = static_cast<int32_t>(std::strtol(text + 1, nullptr, 10));
      // The room starts the race on it: not a second time a race this station has run already.
      if (TNetworkManager::isGameMaster() || NetDealEnds()) gameStateReceived = 1;
      return;
    default:
      return;
  }
}

void TNetSessionHandler::takeHeld() {
  // The deal first, in the order heard, once this station's race is over.
  if (!NetRaceOn()) {
    std::vector<THeldMessage> deal;
    for (auto it = held.begin(); it != held.end();) {
      if (!it->deal) {
        ++it;
        continue;
      }
      deal.push_back(std::move(*it));
      it = held.erase(it);
    }
    for (const THeldMessage& m : deal)
      TakeDealMessage(m.sender, reinterpret_cast<const uint8_t*>(m.bytes.c_str()), static_cast<int>(m.bytes.size()));
  }
  // Then what the stations sent for the race whose marks are open now, in the order heard.
  for (auto it = held.begin(); it != held.end();) {
    const TNetMarkTime time = it->deal ? kNetMarkLater : NetMarkTime(it->race);
    if (time == kNetMarkLater) {
      ++it;
      continue;
    }
    const THeldMessage m = std::move(*it);
    it = held.erase(it);
    if (time == kNetMarkNow)
      TakeRaceMessage(m.sender, reinterpret_cast<const uint8_t*>(m.bytes.c_str()), static_cast<int>(m.bytes.size()));
  }
}

void TNetSessionHandler::Hold(THeldMessage message) {
  const uint32_t sender = message.sender;
  const size_t mine =
      static_cast<size_t>(std::count_if(held.begin(), held.end(), [&](const THeldMessage& m) { return m.sender == sender; }));
  if (mine >= kHeldPerStation) {
    // The oldest of its race's messages that a later one of the same race and kind repeats: a
    // readiness, stop, results or flag said again says what the first said.
    const auto key = [](const THeldMessage& m) {
      return std::make_pair(NetNumberedRace(m.race), static_cast<uint8_t>(m.bytes[0]));
    };
    std::vector<std::pair<uint32_t, uint8_t>> later;
    if (!message.deal) later.push_back(key(message));
    auto drop = held.end();
    for (auto it = held.end(); it != held.begin();) {
      --it;
      if (it->sender != sender || it->deal) continue;
      if (std::find(later.begin(), later.end(), key(*it)) != later.end()) drop = it;
      else later.push_back(key(*it));
    }
    if (drop == held.end()) {
      DebugPrintf("station %u: %zu messages held: \"%c\" dropped", sender, mine, message.bytes[0]);
      return;
    }
    DebugPrintf("station %u: %zu messages held: \"%c\" of race %u dropped", sender, mine, drop->bytes[0], drop->race);
    held.erase(drop);
  }
  held.push_back(std::move(message));
}

bool TNetSessionHandler::HoldsDeal() const {
  return std::any_of(held.begin(), held.end(), [](const THeldMessage& m) { return m.deal; });
}

bool TNetSessionHandler::RaceMessage(uint8_t op) {
  switch (op) {
    case '>':
    case '?':
    case '#':
    case '<':
    case '[':
    case ']':
    case '+':
    case '^':
    case 0xB2:
      return true;
    default:
      return false;
  }
}

void TNetSessionHandler::TakeRaceMessage(uint32_t sender, const uint8_t* data, int length) {
  const auto* text = reinterpret_cast<const char*>(data);
  const uint8_t op = data[0];
  switch (op) {
    case '>':
    case '?': {
      const uint8_t player = getStationPlayer(sender);
      if (!ValidNetPlayer(player)) return;
      DebugPrintf("station %u (player %d): ready to %s", sender, player, op == '>' ? "start game" : "play");
      gNetPlayers[player - 1].status = op == '>' ? 5 : 6;
      ++(op == '>' ? readyToStart : readyToPlay);
      return;
    }
    case '#': {
      const uint8_t player = getStationPlayer(sender);
      if (!ValidNetPlayer(player)) return;
      TNetPlayerRecord& r = gNetPlayers[player - 1];
      ReadResults(text + 1, r);
      DebugPrintf("player %d results: %d %d %d %d %d %d", player, r.raceTime, r.flagTime, r.frags, r.totalRaceTime,
                  r.totalFlagTime, r.totalFrags);
      ++resultsCount;
      NetStationResults(sender);
      return;
    }
    case '<':
      if (length >= 2) DebugPrintf("Killing entity POD_NET%c", data[1] + 48);
      return;
    case '^':
      NetHostWent(static_cast<int32_t>(std::strtol(text + 1, nullptr, 10)));
      return;
    case '[':
      NetStationStops(sender);
      return;
    case ']':
      DebugPrintf("flag is on the ground");
      gNetFlagHolder = 0;
      return;
    case 0xB2:
      DebugPrintf("station %u: get one more frag", sender);
      ++gNetFrags;
      return;
    default:
      return;
  }
}

void TNetSessionHandler::TakeEnd(const uint8_t* data, int length) {
  if (data[0] == '$') {
    DebugPrintf("Emergency quit requested");
    gNetMembership.End(TNetGameEnd::kHostLeft);
    return;
  }
  const uint8_t cause = length >= 2 ? data[1] : 0;
  DebugPrintf("dropped by the host (cause %d)", cause);
  gNetMembership.End(TNetGameEnd::kDropped, cause);
}

void TNetSessionHandler::failStation(uint32_t station, uint8_t cause) {
  const NetWaitWaker waker;
  DebugPrintf("station %u failed after %llu ms of silence", station,
              static_cast<unsigned long long>(NetClusterTime() - NetStationLastHeard(station)));
  // The host tells a client it takes out why, while its connection may still carry it: a station
  // stopped for a while wakes to it, rather than to its own finding that the host is gone.
  if (TNetworkManager::isGameMaster() && !gNetMembership.HasLeft(station)) {
    const char message[3] = {'%', static_cast<char>(cause), 0};
    link->SendUserMessage(station, message, 3);
    SayDropped(station, cause);
  }
  RemoveStation(station, TNetGameEnd::kConnectionLost);
}

void TNetSessionHandler::ReceiveMessages(uint32_t sender, uint32_t size, const uint8_t* data) {
  // Every message is a text with its zero; the longest is a player's configuration: its opcode,
  // player and start position before the longest design.
  int length = data ? BoundedNetText(data, size, 3 + kNetDesignMax) : -1;
  if (length < 1) {
    DebugPrintf("station %u: malformed message dropped", sender);
    return;
  }
  // The host's word on how the game ends here stands even after this station has taken the host for
  // gone: it may have been this station that was cut off.
  if ((data[0] == '$' || data[0] == '%') && FromHost(sender)) {
    TakeEnd(data, length);
    return;
  }
  // A station taken as failed while still connected (silent in a race) is in the game nowhere: what
  // it says once it wakes changes nothing.
  if (gNetMembership.HasLeft(sender)) {
    DebugPrintf("station %u has left: message \"%c\" ignored", sender, data[0]);
    return;
  }
  NetStationHeard(sender);
  // The host's "go" is read against this station's game clock as it comes: held for a race still
  // to come here, it would be late by the wait.
  char goHere[16];
  if (data[0] == '^') {
    if (!FromHost(sender)) return;
    std::snprintf(goHere, sizeof goHere, "^%d", NetHostGoHere(std::strtoull(reinterpret_cast<const char*>(data) + 1, nullptr, 10)));
    data = reinterpret_cast<const uint8_t*>(goHere);
    length = static_cast<int>(std::strlen(goHere));
  }
  const auto* text = reinterpret_cast<const char*>(data);
  const uint8_t op = data[0];
  // The waits for the other stations test what the message changed once the tables are unlocked.
  const NetWaitWaker waker;
  std::unique_lock lock(gNetTablesLock);
  if (RaceMessage(op)) {
    if (op == '>') NetSenderStarts(sender, kNetSessionChannel);
    const uint32_t race = NetSenderRace(sender, kNetSessionChannel);
    if (op == '+') {
      // A respawn, as its pod's death, joins the race's events: it acts after the deaths heard before
      // it, once the race's entities are there.
      if (length < 2 || !ValidNetPlayer(data[1])) return;
      char entity[16];
      NetPodName(data[1], entity);
      DebugPrintf("Player %s hidden before respawn", entity);
      NetReceiveRespawn(sender, race, data[1]);
      return;
    }
    switch (NetMarkTime(race)) {
      case kNetMarkGone:
        // Results of the race whose result screens show join its rows, late as they are.
        if (TNetPlayerRecord* row = op == '#' ? NetLateResultsRow(sender, race) : nullptr) {
          ReadResults(text + 1, *row);
          DebugPrintf("station %u: results after the results wait: %s", sender, text + 1);
        }
        return;
      case kNetMarkLater:
        Hold({sender, std::string(text, static_cast<size_t>(length)), race, false});
        return;
      case kNetMarkNow:
        TakeRaceMessage(sender, data, length);
        return;
    }
  }
  switch (op) {
    case '*':
    case '=':
    case ':':
    case '!':
      if (!FromHost(sender)) return;
      NetHostDealMessage(sender, op == '!');
      // A client still racing ends that race with its own numbers: the next deal waits for its end.
      if (!TNetworkManager::isGameMaster() && (NetRaceOn() || HoldsDeal())) {
        Hold({sender, std::string(text, static_cast<size_t>(length)), 0, true});
        return;
      }
      TakeDealMessage(sender, data, length);
      // Whole, the deal's race takes what was sent for it before.
      if (op == '!') takeHeld();
      return;
    case '&':
    case '_': {
      if (length < 2) return;
      const int32_t team = data[1] - 1;
      TNetPlayerNode* node = FindNetPlayerNode(sender);
      if (op == '&') {
        DebugPrintf("station %u (team %d): ready to load the network game", sender, team);
        ++readyToLoad;
        if (node) node->record.status = 1;
        else DebugPrintf("FATAL ERROR: station %u without configuration ready to load the game", sender);
      } else {
        DebugPrintf("station %u has team %d", sender, team);
      }
      if (node) node->record.team = team;
      needUpdate = 1;
      return;
    }
    case '~': {
      // Designs go to the host alone; a copy arriving elsewhere means nothing. A design cut to
      // its field would lose its closing modules.
      if (!TNetworkManager::isGameMaster() || length > kNetDesignMax) return;
      DebugPrintf("station %u: pod design received", sender);
      if (TNetPlayerNode* node = FindNetPlayerNode(sender)) {
        CopyNetText(node->record.design, kNetDesignMax, text);
        DebugPrintf("pod redefinition %s", node->record.design);
      } else {
        TNetPlayerRecord record;
        CopyNetText(record.design, kNetDesignMax, text);
        AddNetPlayerRecord(sender, 0, record);
        DebugPrintf("pod definition %s", record.design);
      }
      ++designsCount;
      needUpdate = 1;
      return;
    }
    case '@':
      needUpdate = 1;
      return;
    case '"': {
      if (!gNetChatCallback) return;
      char line[kNetChatMax + 1];
      CopyNetText(line, kNetChatMax - 1, text + 1);
      lock.unlock();
      gNetChatCallback(line, 0);
      return;
    }
    default:
      return;
  }
}
