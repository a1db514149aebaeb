#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "FakeNetLink.h"
#include "netgame/NetPlayers.h"
#include "netgame/NetRaceHooks.h"
#include "netgame/NetRaceState.h"
#include "netgame/TNetworkManager.h"
#include "support/LogCapture.h"

// The input manager owns the chat hook in the game.
void (*gNetChatCallback)(const char*, int32_t) = nullptr;

namespace {

constexpr uint32_t kHost = 1, kClient = 2, kOther = 3;

class SessionMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    link.station = kClient;
    link.stations = 3;
    handler = new TNetSessionHandler(&link);
    gNetSessionHandler = handler;
    std::lock_guard lock(gNetTablesLock);
    gNetPlayerList.clear();
    for (TNetPlayerRecord& r : gNetPlayers) r = {};
    gNetStations[0] = kHost, gNetStations[1] = kClient, gNetStations[2] = kOther;
    gNetLocalPlayer = 2;
    gNetFrags = 0;
    gNetFlagHolder = 4;
  }
  void TearDown() override {
    gNetSessionHandler = nullptr;
    delete handler;
    gNetChatCallback = nullptr;
  }
  void Receive(uint32_t from, const std::string& bytes) {
    handler->ReceiveMessages(from, static_cast<uint32_t>(bytes.size() + 1),
                             reinterpret_cast<const uint8_t*>(bytes.c_str()));
  }
  // The host's deal of the three stations, each keeping its number, and of a fourth station as
  // player 4 if there is one, as this station hears it.
  void HearTheDeal(uint32_t fourth = 0) {
    Receive(kHost, std::string(":\x01\x01\x01\x01") + "Host");
    Receive(kHost, std::string(":\x02\x02\x01\x02") + "Client");
    Receive(kHost, std::string(":\x03\x03\x01\x03") + "Other");
    if (fourth) Receive(kHost, std::string(":\x04") + static_cast<char>(fourth) + "\x01\x04" + "Fourth");
    Receive(kHost, "!0");
  }

  TFakeNetLink link;
  TNetSessionHandler* handler = nullptr;
};

// Each message kind: what it changes when its sender may send it. A station's start (">") opens
// its next race, which is the race of the host's next deal when none has been heard: it counts once
// that deal is whole.
struct MessageCase {
  const char* name;
  std::string bytes;
  bool hostOnly;
  std::function<bool(TNetSessionHandler&)> changed;
  bool awaitsDeal = false;
};

std::vector<MessageCase> MessageCases() {
  return {
      {"config", std::string("*\x03\x05~m~s~a~b~c~"), true,
       [](TNetSessionHandler&) {
         return gNetLocalPlayer == 3 && gNetLocalStartPos == 5 && std::string(gNetPlayers[2].design) == "~m~s~a~b~c~";
       }},
      {"design", std::string("=\x04~x~y~z~w~v~"), true,
       [](TNetSessionHandler&) { return std::string(gNetPlayers[3].design) == "~x~y~z~w~v~"; }},
      {"infos", std::string(":\x05\x07\x02\x06Zoe"), true,
       [](TNetSessionHandler&) {
         const TNetPlayerRecord& r = gNetPlayers[4];
         return gNetStations[4] == 7 && std::string(r.name) == "Zoe" && r.team == 1 && r.startPos == 6 && r.status == 1;
       }},
      {"game state", "!42", true, [](TNetSessionHandler& h) { return h.gameState == 42 && h.gameStateReceived == 1; }},
      {"emergency quit", "$", true, [](TNetSessionHandler&) { return gNetMembership.Ended() == TNetGameEnd::kHostLeft; }},
      {"ready to start", ">", false,
       [](TNetSessionHandler& h) { return h.readyToStart == 1 && gNetPlayers[2].status == 5; }, true},
      {"ready to play", "?", false,
       [](TNetSessionHandler& h) { return h.readyToPlay == 1 && gNetPlayers[2].status == 6; }},
      {"results", "#1 2 3 4 5 6", false,
       [](TNetSessionHandler& h) {
         const TNetPlayerRecord& r = gNetPlayers[2];
         return h.resultsCount == 1 && r.raceTime == 1 && r.flagTime == 2 && r.frags == 3 && r.totalRaceTime == 4 &&
                r.totalFlagTime == 5 && r.totalFrags == 6;
       }},
      {"flag on the ground", "]", false, [](TNetSessionHandler&) { return gNetFlagHolder == 0; }},
      {"frag", "\xB2", false, [](TNetSessionHandler&) { return gNetFrags == 1; }},
  };
}

TEST_F(SessionMessages, EachKindActsOnceAndHostKindsOnlyFromTheHost) {
  for (const MessageCase& c : MessageCases()) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Receive(kOther, c.bytes);
    if (c.awaitsDeal) {
      EXPECT_FALSE(c.changed(*handler)) << "before its race's deal";
      Receive(kHost, "!0");
    }
    EXPECT_EQ(c.changed(*handler), !c.hostOnly) << "from a client";
    if (!c.hostOnly) continue;
    Receive(kHost, c.bytes);
    EXPECT_TRUE(c.changed(*handler)) << "from the host";
  }
}

// The longest design a station may send (five fields filling the design's 129 characters) reaches
// every station whole, in the host's configuration and in its design notice; one longer is refused
// rather than cut, which would lose its last modules.
TEST_F(SessionMessages, TheLongestDesignArrivesWholeAndALongerOneNot) {
  std::string design = "~";
  for (size_t length : {24, 24, 25, 25, 25}) design += std::string(length, 'm') + "~";
  ASSERT_EQ(design.size(), static_cast<size_t>(kNetDesignMax));
  Receive(kHost, std::string("*\x03\x05") + design);
  EXPECT_EQ(gNetLocalPlayer, 3);
  EXPECT_EQ(gNetLocalStartPos, 5);
  EXPECT_EQ(std::string(gNetLocalDesign), design);
  EXPECT_EQ(std::string(gNetPlayers[2].design), design);
  Receive(kHost, std::string("=\x04") + design);
  EXPECT_EQ(std::string(gNetPlayers[3].design), design);
  Receive(kHost, std::string("*\x01\x02") + design + "x");
  Receive(kHost, std::string("=\x05") + design + "x");
  EXPECT_EQ(gNetLocalPlayer, 3);
  EXPECT_EQ(gNetPlayers[4].design[0], 0);
}

// The host's infos about a player are logged whole, after the station they came from.
TEST_F(SessionMessages, InfosAboutAPlayerAreLoggedAsTheRecord) {
  testsupport::LogCapture log;
  Receive(kHost, std::string(":\x05\x07\x02\x06Zoe"));
  EXPECT_TRUE(log.Contains("station 1: infos about 5 received"));
  EXPECT_TRUE(log.Contains("  name : Zoe\n  player = 5\n source = 7\n  team = 1\n  starting pos = 6"));
}

TEST_F(SessionMessages, CountersGrowOncePerMessage) {
  Receive(kOther, "?");
  Receive(kOther, "?");
  Receive(kOther, "#7");
  EXPECT_EQ(handler->readyToPlay, 2);
  EXPECT_EQ(gNetPlayers[2].raceTime, 7);
  EXPECT_EQ(gNetPlayers[2].totalRaceTime, 0);  // fewer numbers leave the totals
  EXPECT_EQ(handler->resultsCount, 1);
  Receive(9, "?");  // not a player: nothing
  EXPECT_EQ(handler->readyToPlay, 2);
}

TEST_F(SessionMessages, PeerBytesOutOfBoundsChangeNothing) {
  const std::string cases[] = {
      std::string("*\x09\x01~d~"),                     // player 9
      std::string("*\x01\x0A~d~"),                     // start position 10
      std::string(":\x09\x07\x02\x06Zoe"),             // player 9
      "*",                                             // too short
      std::string("=\x01") + std::string(200, 'x'),  // design past its field
  };
  for (const std::string& bytes : cases) Receive(kHost, bytes);
  EXPECT_EQ(gNetLocalPlayer, 2);
  for (const TNetPlayerRecord& r : gNetPlayers) EXPECT_EQ(r.design[0], 0);
  EXPECT_EQ(gNetStations[8 - 1], 0u);
  // Bytes without their zero, and no bytes at all.
  const uint8_t unterminated[] = {'$', '$'};
  handler->ReceiveMessages(kHost, sizeof unterminated, unterminated);
  handler->ReceiveMessages(kHost, 0, unterminated);
  handler->ReceiveMessages(kHost, 5, nullptr);
  EXPECT_EQ(gNetMembership.Ended(), TNetGameEnd::kNone);
}

TEST_F(SessionMessages, DesignsReachTheHostOnlyAndNamesAreBounded) {
  link.station = kHost;
  Receive(kOther, "~m~s~a~b~c~");
  ASSERT_NE(FindNetPlayerNode(kOther), nullptr);
  EXPECT_STREQ(FindNetPlayerNode(kOther)->record.design, "~m~s~a~b~c~");
  Receive(kOther, "~n~s~a~b~c~");  // redefinition keeps one node
  EXPECT_EQ(gNetPlayerList.size(), 1u);
  EXPECT_EQ(handler->designsCount, 2);
  link.station = kClient;
  Receive(kOther, "~q~");
  EXPECT_STREQ(FindNetPlayerNode(kOther)->record.design, "~n~s~a~b~c~");

  link.station = kClient;
  Receive(kHost, std::string(":\x01\x01\x02\x01") + std::string(60, 'N'));
  EXPECT_EQ(std::strlen(gNetPlayers[0].name), 31u);
}

TEST_F(SessionMessages, ChatLinesAreBoundedAndReachTheCallback) {
  static std::string line;
  gNetChatCallback = [](const char* text, int32_t local) { line = std::string(text) + (local ? "+" : "-"); };
  Receive(kOther, "\"Zoe> hi");
  EXPECT_EQ(line, "Zoe> hi-");
  Receive(kOther, "\"" + std::string(120, 'a'));
  EXPECT_EQ(line.size(), 121u);
}

TEST_F(SessionMessages, ALeaverTakesTheLastPlayersPlace) {
  std::strcpy(gNetPlayers[2].name, "Third");
  handler->stationCount = 3;
  handler->StationEvent(kClient, kStationLeft);
  EXPECT_EQ(gNetStations[1], kOther);
  EXPECT_STREQ(gNetPlayers[1].name, "Third");
  EXPECT_EQ(gNetStations[2], 0u);
  EXPECT_EQ(handler->stationCount, 2u);
}

// Once the host has dealt, the players keep their numbers, which their pods and messages carry:
// the leaver is out, its pod leaves the race on the window thread, and the gap closes at the next
// race start.
TEST_F(SessionMessages, ALeaverAfterTheDealKeepsEveryNumberUntilTheNextRaceStart) {
  constexpr uint32_t kFourth = 4;
  static std::vector<int> lost;
  lost.clear();
  gNetRaceHooks.playerLost = [](uint8_t player) { lost.push_back(player); };
  // The deal of four players, whole.
  Receive(kHost, std::string(":\x01\x01\x01\x01") + "Host");
  Receive(kHost, std::string(":\x02\x02\x01\x02") + "Second");
  Receive(kHost, std::string(":\x03\x03\x01\x03") + "Third");
  Receive(kHost, std::string(":\x04\x04\x01\x04") + "Fourth");
  Receive(kHost, "!0");
  handler->stationCount = 4;
  handler->StationEvent(kClient, kStationFailed);
  EXPECT_EQ(gNetStations[1], 0u);
  EXPECT_EQ(gNetPlayers[1].out, 1);
  EXPECT_EQ(handler->getStationPlayer(kFourth), 4);
  Receive(kFourth, ">");
  Receive(kFourth, "#7 0 0 7 0 0");
  EXPECT_EQ(gNetPlayers[3].raceTime, 7) << "the fourth player's results stay its own";
  EXPECT_TRUE(lost.empty());
  handler->applyLostPlayers();
  handler->applyLostPlayers();
  EXPECT_EQ(lost, std::vector<int>{2});
  NetCloseGaps();
  EXPECT_EQ(gNetStations[1], kFourth);
  EXPECT_STREQ(gNetPlayers[1].name, "Fourth");
  EXPECT_EQ(gNetStations[3], 0u);
  EXPECT_EQ(handler->stationCount, 3u);
  gNetRaceHooks.playerLost = nullptr;
}

// A client's table follows the host's next deal, which tells each player's design ("=") and then
// its infos (":"): a player whose number changes takes its record along but races the pod dealt to
// it, and every dealt player starts the race in it, whatever it did in the last one.
TEST_F(SessionMessages, AClientsTableFollowsTheNextDealEachPlayerWithItsRecordAndTheDesignDealtToIt) {
  constexpr uint32_t kFourth = 4;
  Receive(kHost, "=\x04~old~s~a~b~c~");
  Receive(kHost, std::string(":\x04\x04\x01\x04") + "Fourth");
  Receive(kHost, "!1");  // the last race's deal ends
  gNetPlayers[3].totalRaceTime = 4000;
  gNetPlayers[1].out = 1;  // this station's player died in the last race, which it did not finish
  handler->StationEvent(kOther, kStationLeft);
  ASSERT_EQ(gNetStations[2], 0u);
  Receive(kHost, "=\x01~host~s~a~b~c~");
  Receive(kHost, std::string(":\x01\x01\x01\x02") + "Host");
  Receive(kHost, "=\x02~client~s~a~b~c~");
  Receive(kHost, std::string(":\x02\x02\x01\x01") + "Client");
  Receive(kHost, "=\x03~new~s~a~b~c~");
  Receive(kHost, std::string(":\x03\x04\x01\x03") + "Fourth");
  EXPECT_EQ(gNetStations[2], kFourth);
  EXPECT_EQ(gNetStations[3], 0u) << "a station is one player";
  EXPECT_EQ(gNetPlayers[2].totalRaceTime, 4000) << "its game's totals go with it";
  EXPECT_STREQ(gNetPlayers[2].design, "~new~s~a~b~c~") << "not the last race's pod";
  EXPECT_STREQ(gNetPlayers[1].design, "~client~s~a~b~c~");
  EXPECT_EQ(gNetPlayers[2].startPos, 3);
  EXPECT_EQ(gNetPlayers[1].out, 0);
  // The deal numbered afresh: the third player lost before it is nobody's loss now, and the
  // fourth station lost after it is lost as the third player the deal made it.
  EXPECT_EQ(NetTakeLostPlayers(), 0u);
  handler->StationEvent(kFourth, kStationLeft);
  EXPECT_EQ(NetTakeLostPlayers(), 1u << 3);
}

// A station's departure can reach a client before the host's infos about it, which travel another
// way: whether the numbers were dealt before it left or not, it is dealt to nobody (station IDs are
// never used again), and no pod or result row is made for it.
TEST_F(SessionMessages, AStationHeardLeavingBeforeItsInfosIsDealtToNobody) {
  for (bool dealtBefore : {false, true}) {
    SCOPED_TRACE(dealtBefore ? "numbers dealt before it left" : "it left the room");
    TearDown();
    SetUp();
    if (dealtBefore) Receive(kHost, std::string(":\x03\x03\x01\x03") + "Other");
    handler->StationEvent(kOther, kStationLeft);
    Receive(kHost, "=\x03~m~s~a~b~c~");
    Receive(kHost, std::string(":\x03\x03\x01\x03") + "Other");
    EXPECT_EQ(gNetStations[2], 0u);
    EXPECT_EQ(NetPlayersInGame(), 0x3u);
    EXPECT_EQ(handler->getStationPlayer(kOther), 255);
  }
}

// A station's events can reach a client in another order than they happened: its join after the
// host's deal named it, or after its leave, and its failure after its leave. A station stays one
// player, leaves once, and stays out once it has left.
TEST_F(SessionMessages, AStationsLateOrRepeatedEventsChangeNothingTheTableAlreadySays) {
  constexpr uint32_t kLate = 4;
  handler->stationCount = 3;
  Receive(kHost, std::string(":\x04\x04\x01\x04") + "Late");
  handler->StationEvent(kLate, kStationJoined);
  EXPECT_EQ(NetPlayersInGame(), 0xFu) << "player 4 once, no fifth";
  EXPECT_EQ(handler->getStationPlayer(kLate), 4);
  handler->StationEvent(kOther, kStationLeft);
  handler->StationEvent(kOther, kStationFailed);
  handler->StationEvent(kOther, kStationJoined);
  EXPECT_EQ(handler->getStationPlayer(kOther), 255);
  EXPECT_EQ(NetPlayersInGame(), 0xBu) << "player 3's number stays a gap";
  EXPECT_EQ(handler->stationCount, 3u) << "one station joined, one left";

  // The host: the game it publishes, which a LAN scan reads, has one player less and one free
  // place more, once.
  TearDown();
  SetUp();
  link.station = kHost;
  handler->hosting = true;
  gNetHasCurrentGame = true;
  gNetCurrentGame.players = 3;
  gNetCurrentGame.maxPlayers = 4;
  handler->StationEvent(kOther, kStationLeft);
  handler->StationEvent(kOther, kStationFailed);
  TNetGameRecord scanned;
  ASSERT_TRUE(ReadNetGameRecord(link.published.data(), static_cast<uint32_t>(link.published.size()), &scanned));
  EXPECT_EQ(scanned.players, 2);
  EXPECT_EQ(scanned.maxPlayers - scanned.players, 2) << "free places";
  EXPECT_EQ(link.publications, 1);
  gNetHasCurrentGame = false;
}

// The race is stopped for all once each station still in it has stopped: a station's stop counts
// once however often it is heard, a leaver's stop goes with it, and a leave is looked at as a stop
// is. A stop counts for the race its station sent it for, by that station's own order: the host's
// after its deal ("!"), another station's after its start (">"). So the stops heard in the menus of
// the race just run change nothing of the next; those sent for the next race count for it, before
// this station's race start too, and also when heard while this station still races, with the next
// deal held, from a station that joined during the race as well; and on a station whose own start
// failed, the others' stops of that race heard after it do not count for its next race.
TEST_F(SessionMessages, TheRaceStopsWhenEachStationStillInItHasStopped) {
  constexpr uint32_t kJoiner = 4;
  struct Step {
    // '[' a stop, '>' a start, 'l' a leave, 'j' a join, 'd' the host's deal of the three stations,
    // 'D' of them and the station that joined, 's' this station's race starts, 'p' this station
    // stops, 'e' its race ends, 'o' it is over, its results wait done
    char what;
    uint32_t station;
    int told;  // after the step, the frame hears that the race is stopped for all (1) or not (0); -1 not asked
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"each station once, one heard thrice",
       {{'s', 0, 0}, {'[', kOther, 0}, {'[', kOther, 0}, {'[', kOther, 0}, {'[', kHost, 0},
        {'p', 0, 1}, {'[', kHost, 0}}},
      {"a station stops and leaves: the others still stop",
       {{'s', 0, 0}, {'[', kOther, 0}, {'l', kOther, 0}, {'[', kHost, 0}, {'p', 0, 1}}},
      {"the last station still racing leaves",
       {{'s', 0, 0}, {'[', kHost, 0}, {'p', 0, 0}, {'l', kOther, 1}, {'l', kHost, 0}}},
      {"stops heard in the menus",
       {{'d', 0, -1}, {'>', kOther, 0}, {'s', 0, 0}, {'p', 0, 0}, {'e', 0, 0}, {'o', 0, 0}, {'[', kHost, 0},
        {'[', kOther, 0}, {'d', 0, 0}, {'>', kOther, 0}, {'s', 0, 0}, {'p', 0, 0}, {'[', kHost, 0},
        {'[', kOther, 1}}},
      {"stops heard after the deal, before this station's race start",
       {{'d', 0, -1}, {'>', kOther, 0}, {'s', 0, 0}, {'p', 0, 0}, {'[', kHost, 0}, {'[', kOther, 1}, {'e', 0, 0},
        {'o', 0, 0}, {'d', 0, 0}, {'>', kOther, 0}, {'[', kOther, 0}, {'[', kHost, 0}, {'s', 0, 0},
        {'p', 0, 1}}},
      {"the next race's stops heard during the race, the next deal held",
       {{'d', 0, -1}, {'>', kOther, 0}, {'s', 0, 0}, {'[', kOther, 0}, {'[', kHost, 0}, {'d', 0, 0},
        {'>', kOther, 0}, {'[', kOther, 0}, {'p', 0, 1}, {'e', 0, 0}, {'[', kHost, 0}, {'o', 0, 0}, {'s', 0, 0},
        {'p', 0, 1}}},
      {"this station's start failed: the others' stops of that race heard after it",
       {{'d', 0, -1}, {'s', 0, 0}, {'p', 0, 0}, {'e', 0, 0}, {'o', 0, 0}, {'[', kHost, 0}, {'d', 0, 0},
        {'>', kOther, 0}, {'[', kOther, 0}, {'>', kOther, 0}, {'s', 0, 0}, {'p', 0, 0}, {'[', kHost, 0},
        {'[', kOther, 1}}},
      {"a station that joined during the race starts the next",
       {{'d', 0, -1}, {'>', kOther, 0}, {'s', 0, 0}, {'j', kJoiner, 0}, {'[', kOther, 0}, {'[', kHost, 0},
        {'p', 0, 1}, {'D', 0, 0}, {'>', kJoiner, 0}, {'[', kJoiner, 0}, {'>', kOther, 0}, {'[', kOther, 0},
        {'e', 0, 0}, {'[', kHost, 0}, {'o', 0, 0}, {'s', 0, 0}, {'p', 0, 1}}},
      {"stopped for all as the race ends, never told",
       {{'d', 0, -1}, {'>', kOther, 0}, {'s', 0, 0}, {'[', kHost, 0}, {'[', kOther, 0}, {'p', 0, -1}, {'e', 0, 0},
        {'o', 0, 0}, {'d', 0, 0}, {'>', kOther, 0}, {'s', 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      if (step.what == '[' || step.what == '>') Receive(step.station, std::string(1, step.what));
      if (step.what == 'l') handler->StationEvent(step.station, kStationLeft);
      if (step.what == 'j') handler->StationEvent(step.station, kStationJoined);
      if (step.what == 'd') HearTheDeal();
      if (step.what == 'D') HearTheDeal(kJoiner);
      if (step.what == 's') NetRaceStarts();
      if (step.what == 'p') NetStationStops(kClient);
      if (step.what == 'e') NetRaceEnds();
      if (step.what == 'o') {
        std::lock_guard lock(gNetTablesLock);
        NetRaceOver();
        handler->takeHeld();
      }
      if (step.told >= 0) {
        EXPECT_EQ(NetTakeRaceStopped(), step.told == 1) << "step " << i;
      }
    }
    EXPECT_FALSE(NetTakeRaceStopped()) << "told once";
  }
}

// The joiner presents name[32] and password[10].
std::string Joiner(const std::string& name, const std::string& password) {
  std::string bytes(42, '\0');
  std::memcpy(bytes.data(), name.data(), std::min<size_t>(name.size(), 32));
  std::memcpy(bytes.data() + 32, password.data(), std::min<size_t>(password.size(), 10));
  return bytes;
}

TEST_F(SessionMessages, AuthenticationChecksVersionPasswordAndRoom) {
  link.station = kHost;
  gNetHasCurrentGame = true;
  gNetCurrentGame.players = 1;
  gNetCurrentGame.maxPlayers = 2;
  CopyNetText(gNetPlayers[0].password, kNetPasswordMax, "Secret");
  const auto ask = [&](uint32_t type, const std::string& bytes) {
    return handler->Authenticate(1, type, reinterpret_cast<const uint8_t*>(bytes.data()),
                                 static_cast<uint32_t>(bytes.size()));
  };
  EXPECT_FALSE(ask(2, Joiner("Zoe", "Secret")));              // another version
  EXPECT_FALSE(ask(1, Joiner("Zoe", "secret")));              // case matters
  EXPECT_FALSE(ask(1, Joiner("Zoe", "Secre")));               // a prefix is not enough
  EXPECT_FALSE(ask(1, Joiner("Zoe", "SecretSecr")));          // nor ten characters without a zero
  EXPECT_FALSE(ask(1, Joiner("Zoe", "Secret").substr(0, 40)));  // short bytes
  EXPECT_EQ(gNetCurrentGame.players, 1);
  EXPECT_TRUE(ask(1, Joiner("Zoe", "Secret")));
  EXPECT_EQ(gNetCurrentGame.players, 2);
  EXPECT_EQ(link.publications, 1);
  EXPECT_FALSE(ask(1, Joiner("Max", "Secret")));  // the game is full
  gNetCurrentGame.maxPlayers = 3;
  gNetPlayers[0].password[0] = 0;  // no password: any is welcome
  EXPECT_TRUE(ask(1, Joiner("Max", "whatever")));
  gNetHasCurrentGame = false;
}

// A station that floods this one with messages of a race to come holds at most its own bound of
// them: past it, its oldest repeated one goes (a readiness said again), each drop logged; its start
// and its stop stay, and count once the race's deal is whole.
TEST_F(SessionMessages, AStationHoldsABoundedNumberOfMessagesForARaceToComeKeepingItsStartAndStop) {
  testsupport::LogCapture log([](std::string_view line) { return line.find("held") != line.npos; });
  Receive(kOther, ">");
  for (int i = 0; i < 5000; ++i) Receive(kOther, "?");
  Receive(kOther, "[");
  EXPECT_EQ(log.Lines().size(), 5002u - TNetSessionHandler::kHeldPerStation);
  EXPECT_FALSE(NetStationStopped(kOther));
  HearTheDeal();
  EXPECT_TRUE(NetStationStopped(kOther));
  EXPECT_EQ(gNetPlayers[2].status, 6) << "its start and a readiness counted";
  EXPECT_EQ(handler->readyToStart, 1);
}

// The host's published game counts a place for itself, each station joined and not gone, and each
// join let in whose join has not come within its time, in every order of admission ('N'), join
// ('J'), leave ('L') and time passing ('t': one ms short of a join's time, 'T': a whole one), the
// host looking at its admissions after each step as its frames do.
TEST_F(SessionMessages, TheHostsPublishedPlacesStayRightInEveryOrderOfJoinsLetInAndTheirTime) {
  const struct {
    const char* steps;
    int players;
  } cases[] = {
      {"N", 2},      {"N J", 2},   {"N J L", 1},   {"N t", 2},     {"N T", 1},     {"N T J", 2},
      {"N T J L", 1}, {"N L J", 1}, {"N T L J", 1}, {"N N T J", 2}, {"N t N t J", 2}, {"N J N T", 2},
  };
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    link.station = kHost;
    link.clock = 1000;
    handler->hosting = true;
    gNetHasCurrentGame = true;
    gNetCurrentGame.players = 1;
    gNetCurrentGame.maxPlayers = 8;
    {
      std::lock_guard lock(gNetTablesLock);
      std::memset(gNetStations, 0, sizeof gNetStations);
      gNetStations[0] = kHost;
    }
    constexpr uint32_t kJoiner = 5;  // the joiner whose join or leave comes
    for (const char* step = c.steps; *step; ++step) {
      if (*step == 'N') {
        const std::string joiner = Joiner("Zoe", "");
        ASSERT_TRUE(handler->Authenticate(0, 0, reinterpret_cast<const uint8_t*>(joiner.data()), 42)) << c.steps;
      }
      if (*step == 'J') handler->StationEvent(kJoiner, kStationJoined);
      if (*step == 'L') handler->StationEvent(kJoiner, kStationLeft);
      if (*step == 't') link.clock += kNetJoinWaitMs - 1;
      if (*step == 'T') link.clock += kNetJoinWaitMs;
      handler->dropAdmissions();
    }
    TNetGameRecord scanned;
    ASSERT_TRUE(ReadNetGameRecord(link.published.data(), static_cast<uint32_t>(link.published.size()), &scanned));
    EXPECT_EQ(scanned.players, c.players) << c.steps;
  }
  gNetHasCurrentGame = false;
}

// Each respawn heard comes back once, at the frame, on the window thread: a pod's second respawn
// waits for the buffer after the one that brought it back.
TEST_F(SessionMessages, ARespawnWaitsForTheFrameAndComesOnceForEachHeard) {
  static std::vector<std::string> revived;
  revived.clear();
  gNetResurrectHook = [](const char* entity) { revived.emplace_back(entity); };
  NetForgetEvents();
  Receive(kOther, "+\x03");
  Receive(kClient, "+\x02");  // this station's own, should the session bring it back
  Receive(kHost, "+\x09");  // no such player
  Receive(kOther, "+\x03");
  EXPECT_TRUE(revived.empty());
  TGameEvent events[kGameEventRingSize];
  uint16_t respawns = 0;
  const TNetFrameEvents frame = NetFrameEvents();
  std::vector<uint16_t> buffers;
  while (NetTakeEvents(frame, events, &respawns) > 0 || respawns) {
    buffers.push_back(respawns);
    handler->applyResurrections(respawns);
  }
  EXPECT_EQ(buffers, (std::vector<uint16_t>{1 << 3 | 1 << 2, 1 << 3}));
  EXPECT_EQ(revived, (std::vector<std::string>{"Player2", "POD_NET3", "POD_NET3"})) << "the local pod keeps its own name";
  gNetResurrectHook = nullptr;
}

}  // namespace
