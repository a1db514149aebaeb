#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FakeNetLink.h"
#include "core/TIniFile.h"
#include "netdup/TraceCapture.h"
#include "Facade/ProductFacade.h"
#include "ObjDup/DataSetPerfCounters.h"
#include "Utility/TraceLevels.h"
#include "netgame/LobbySettings.h"
#include "netgame/NetDupLink.h"
#include "netgame/NetPlayers.h"
#include "netgame/NetRaceState.h"
#include "netgame/NetSilence.h"
#include "netgame/NetworkSettings.h"
#include "netgame/TNetObjectClasses.h"
#include "netgame/TNetworkManager.h"
#include "support/TempDir.h"

namespace {

TFakeNetLink* gLastLink = nullptr;
bool gNextValid = true;
uint32_t gNextStation = 1;

TNetLink* MakeLink() {
  gLastLink = new TFakeNetLink;
  gLastLink->valid = gNextValid;
  gLastLink->station = gNextStation;
  return gLastLink;
}

class NetworkManager : public ::testing::Test {
 protected:
  void SetUp() override {
    gNetLinkFactory = MakeLink;
    gNextValid = true;
    gNextStation = 2;  // a client, whose terminate sends no quit burst
  }
  void TearDown() override {
    TNetworkManager::terminate();
    gNetLinkFactory = CreateNetDupLink;
  }
};

TEST_F(NetworkManager, InitFailsWithoutAValidSessionAndALaterInitSucceeds) {
  gNetLinkFactory = nullptr;
  EXPECT_EQ(TNetworkManager::init(), 0);
  gNetLinkFactory = MakeLink;
  gNextValid = false;
  EXPECT_EQ(TNetworkManager::init(), 0);
  EXPECT_EQ(TNetworkManager::isInitialized(), 0);
  EXPECT_EQ(gNetSessionHandler, nullptr);  // nothing of the failed start is kept
  EXPECT_EQ(TNetworkManager::terminate(), 0);
  gNextValid = true;
  EXPECT_EQ(TNetworkManager::init(), 1);
  EXPECT_EQ(TNetworkManager::isInitialized(), 1);
  EXPECT_EQ(gNetLocalStatus, 3);
  EXPECT_EQ(gNetRaceTracks[4], -1);
  // Without network.ini the defaults stay.
  EXPECT_EQ(gNetMetaServerPort, 5555);
  EXPECT_STREQ(gNetMetaServerAddress, "");
}

TEST_F(NetworkManager, TheMiddlewaresFacadeStartsTheNetworkUnlessAnotherHoldsIt) {
  gNetLinkFactory = CreateNetDupLink;
  {
    NetDup other;  // the process's one facade: the network's own is left invalid
    ASSERT_TRUE(other.IsValid());
    EXPECT_EQ(TNetworkManager::init(), 0);
    EXPECT_EQ(gNetSessionHandler, nullptr);
  }
  EXPECT_EQ(ProductFacade::GetFacadeCount(), 0u) << "the failed start released its facade";
  ASSERT_EQ(TNetworkManager::init(), 1);
  EXPECT_EQ(ProductFacade::GetFacadeCount(), 1u);
  // The game's datasets are declared by name, so the middleware keeps their counters.
  for (const char* dataSet : {"Player", "PlayerAttributes"})
    EXPECT_TRUE(DataSetPerfCounters::Get(dataSet)->IsRegistered()) << dataSet;
  // In the lobby the station is in no session yet: alone, and nobody's master.
  EXPECT_FALSE(TNetworkManager::isGameMaster());
  EXPECT_EQ(TNetworkManager::getNbStations(), 1);
  EXPECT_EQ(TNetworkManager::terminate(), 1);
  EXPECT_EQ(ProductFacade::GetFacadeCount(), 0u);
}

// Every message heard and every wait's look reads the session's clock; a station in the lobby, or a
// joiner before its first synchronisation, has a clock that nobody has set yet, which gives nothing
// (the station's own clock stands in) and fails no check of the middleware's.
TEST_F(NetworkManager, TheSessionsClockIsNotReadBeforeItIsSet) {
  gNetLinkFactory = CreateNetDupLink;
  ASSERT_EQ(TNetworkManager::init(), 1);
  {
    netduptest::TraceCapture trace(TRACE_ERRORS);
    EXPECT_EQ(gNetSessionHandler->link->ClusterTime(), 0u);
    EXPECT_GT(NetClusterTime(), 0u);
    NetStationHeard(2);
    EXPECT_FALSE(trace.Contains("m_bSet")) << "the clock was read unset";
  }
  EXPECT_EQ(TNetworkManager::terminate(), 1);
}

TEST_F(NetworkManager, InitReadsTheNetworkIniBesideTheGameWhateverItHolds) {
  testsupport::TempDir dir;
  testsupport::ScopedCurrentDir cd(dir.Path());
  dir.Write("network.ini", "META_SERVER_IP 10.0.0.9\nMETA_SERVER_PORT lots\nLOBBY_PASSWORD Secret7\n\x01\xff garbage\n");
  ASSERT_EQ(TNetworkManager::init(), 1);
  EXPECT_STREQ(gNetMetaServerAddress, "10.0.0.9");
  EXPECT_EQ(gNetMetaServerPort, 0) << "a port that is no number reads 0";
  EXPECT_EQ(gNetLobbyPassword, "Secret7");
  TNetworkManager::terminate();
  std::filesystem::remove(dir.Path() / "network.ini");
  ASSERT_EQ(TNetworkManager::init(), 1);
  EXPECT_EQ(gNetLobbyPassword, kLobbyPasswordDefault) << "without the file, the default";
  gNetMetaServerPort = 5555;
  gNetMetaServerAddress[0] = 0;
}

TEST(NetworkSettings, AFileSetsItsKeysAndMissingOrWildValuesReadZero) {
  const auto apply = [](const char* text) {
    TIniFile ini;
    ini.Parse(text, static_cast<uint32_t>(std::strlen(text)));
    ApplyNetworkSettings(&ini);
  };
  apply("META_SERVER_IP 10.1.2.3\nMETA_SERVER_PORT 6000.7\nPX_TIMEOUT 250\n");
  EXPECT_STREQ(gNetMetaServerAddress, "10.1.2.3");
  EXPECT_EQ(gNetMetaServerPort, 6000);
  EXPECT_EQ(gNetPxTimeout, 250);
  apply("META_SERVER_IP 123456789.123456789.1\nPX_TIMEOUT 1e30\n");
  EXPECT_EQ(std::strlen(gNetMetaServerAddress), 15u);
  EXPECT_EQ(gNetMetaServerPort, 0);
  EXPECT_EQ(gNetPxTimeout, 0);
  ApplyNetworkSettings(nullptr);
  EXPECT_EQ(gNetPxTimeout, 0);
  gNetMetaServerPort = 5555;
  gNetMetaServerAddress[0] = 0;
}

TEST_F(NetworkManager, TerminateOnTheHostSendsAQuitBurstUntilTheClientsLeftAndOnAClientNothing) {
  const auto quits = [] {
    int n = 0;
    for (const std::string& message : TFakeNetLink::broadcasts) n += message == std::string("$", 2);
    TFakeNetLink::broadcasts.clear();
    return n;
  };
  gNextStation = 1;
  ASSERT_EQ(TNetworkManager::init(), 1);
  gLastLink->stations = 2;
  gLastLink->leaveOnQuit = false;  // a client in the lobby stays: it acts on "$" only in a race
  quits();
  EXPECT_EQ(TNetworkManager::terminate(), 1);
  const int burst = quits();
  // About one every 50 ms over a second; a loaded machine's waits overshoot (9 were seen at a load
  // of 50), so the floor only tells a burst from a single message.
  EXPECT_GE(burst, 5);
  EXPECT_LE(burst, 21);
  // Alone, or once the only client has left at the first "$", there is nobody left to tell.
  ASSERT_EQ(TNetworkManager::init(), 1);
  EXPECT_EQ(TNetworkManager::terminate(), 1);
  EXPECT_EQ(quits(), 1);
  ASSERT_EQ(TNetworkManager::init(), 1);
  gLastLink->stations = 2;  // a racing client
  EXPECT_EQ(TNetworkManager::terminate(), 1);
  EXPECT_EQ(quits(), 1);
  gNextStation = 2;  // a client
  ASSERT_EQ(TNetworkManager::init(), 1);
  EXPECT_EQ(TNetworkManager::terminate(), 1);
  EXPECT_EQ(quits(), 0);
}

TEST_F(NetworkManager, AddEventKeeps256PendingAndRefusesTheNext) {
  ASSERT_EQ(TNetworkManager::init(), 1);
  gNetLocalPlayer = 4;
  for (int i = 0; i < kGameEventRingSize; ++i) ASSERT_EQ(TNetworkManager::addEvent({0, 5, {i, 0, 0, 0}}), 1);
  EXPECT_EQ(TNetworkManager::addEvent({0, 5, {999, 0, 0, 0}}), 0);
  EXPECT_EQ(TNetworkManager::outgoing[255].values[0], 255);
  EXPECT_EQ(TNetworkManager::outgoing[255].player, 4);
  EXPECT_EQ(TNetworkManager::outgoing[0].values[0], 0);  // nothing overwritten
}

TEST_F(NetworkManager, ReadinessCountsHostAndReadyClients) {
  gNextStation = 1;
  ASSERT_EQ(TNetworkManager::init(), 1);
  gLastLink->stations = 2;
  gNetLocalStatus = 2;
  TNetworkManager::refreshAttributes();
  gNetSessionHandler->ReceiveMessages(2, 3, reinterpret_cast<const uint8_t*>("~x"));  // design: node of station 2
  EXPECT_FALSE(TNetworkManager::playersReady());
  gNetSessionHandler->ReceiveMessages(2, 3, reinterpret_cast<const uint8_t*>("&\x02"));
  EXPECT_TRUE(TNetworkManager::playersReady());
  EXPECT_EQ(FindNetPlayerNode(2)->record.team, 1);
}

// Three stations in the room; the second leaves. Its row and its readiness go with it: the host
// lists the one who stayed, and is ready only once that one is.
TEST_F(NetworkManager, AStationThatLeavesIsGoneFromTheRowsAndFromTheReadiness) {
  gNextStation = 1;
  ASSERT_EQ(TNetworkManager::init(), 1);
  gLastLink->stations = 3;
  std::strcpy(gNetLocalName, "Ann");
  gNetLocalStatus = 2;
  TNetworkManager::refreshAttributes();
  for (uint32_t station : {2u, 3u}) gNetSessionHandler->StationEvent(station, 0);
  const auto attributes = [](uint32_t station, const char* who, int32_t status) {
    TNetPlayerAttributes object;
    object.base.SetMasterStation(station);
    char name[16] = {};
    std::strcpy(name, who);
    ApplyNetAttributes(object, station, name, status, 2);
  };
  attributes(2, "Bob", 1);  // ready
  attributes(3, "Cid", 0);  // still choosing
  EXPECT_FALSE(TNetworkManager::playersReady());
  gNetSessionHandler->StationEvent(2, 1);
  gLastLink->stations = 2;
  const auto rows = [] {
    std::string names;
    for (uint32_t row = 0; TNetworkManager::getPlayer(row); ++row) names += std::string(gNetPlayerAttr.name) + ",";
    return names;
  };
  EXPECT_EQ(rows(), "Ann,Cid,");
  EXPECT_FALSE(TNetworkManager::playersReady()) << "the leaver was the ready one";
  gNetSessionHandler->ReceiveMessages(3, 3, reinterpret_cast<const uint8_t*>("&\x03"));
  EXPECT_TRUE(TNetworkManager::playersReady());
}

// The room lists the local player first, then the others in the order they joined (their
// station numbers), whatever order their attributes came in.
TEST_F(NetworkManager, TheRoomListsTheLocalPlayerThenTheOthersInTheOrderTheyJoined) {
  const char* const names[] = {"", "Ann", "Bob", "Cid"};
  const struct {
    uint32_t local;
    std::vector<uint32_t> arrivals;
    const char* rows;
  } cases[] = {
      {1, {3, 2}, "Ann,Bob,Cid,"},
      {2, {3, 1}, "Bob,Ann,Cid,"},
      {3, {2, 1}, "Cid,Ann,Bob,"},
  };
  for (const auto& c : cases) {
    gNextStation = c.local;
    ASSERT_EQ(TNetworkManager::init(), 1);
    gLastLink->stations = 3;
    std::strcpy(gNetLocalName, names[c.local]);
    TNetworkManager::refreshAttributes();
    for (uint32_t station : c.arrivals) {
      TNetPlayerAttributes object;
      object.base.SetMasterStation(station);
      char name[16] = {};
      std::strcpy(name, names[station]);
      ApplyNetAttributes(object, station, name, 0, 2);
    }
    std::string rows;
    for (uint32_t row = 0; TNetworkManager::getPlayer(row); ++row) rows += std::string(gNetPlayerAttr.name) + ",";
    EXPECT_EQ(rows, c.rows) << "station " << c.local;
    TNetworkManager::terminate();
  }
}

// Each station's attributes object speaks for that station alone: a call naming another station
// makes no player and readies nobody.
TEST_F(NetworkManager, AttributesForAnotherStationThanTheObjectsMasterAreIgnored) {
  gNextStation = 1;
  ASSERT_EQ(TNetworkManager::init(), 1);
  gLastLink->stations = 2;
  gNetLocalStatus = 2;
  TNetworkManager::refreshAttributes();
  TNetPlayerAttributes object;
  object.base.SetMasterStation(2);
  char name[16] = "Mallory";
  ApplyNetAttributes(object, 5, name, 1, 2);  // a station that is not in the game
  EXPECT_EQ(FindNetPlayerNode(5), nullptr);
  ApplyNetAttributes(object, 1, name, 1, 2);  // the host itself
  EXPECT_EQ(FindNetPlayerNode(1)->record.status, 2);
  EXPECT_FALSE(TNetworkManager::playersReady());
  ApplyNetAttributes(object, 2, name, 1, 2);
  EXPECT_STREQ(FindNetPlayerNode(2)->record.name, "Mallory");
  EXPECT_TRUE(TNetworkManager::playersReady());
}

// init starts a game's race state afresh but keeps who the players were and their totals.
TEST_F(NetworkManager, InitKeepsThePlayersNamesPasswordsOutFlagsAndTotals) {
  ASSERT_EQ(TNetworkManager::init(), 1);
  TNetPlayerRecord& r = gNetPlayers[2];
  std::strcpy(r.name, "Cid");
  std::strcpy(r.password, "pw");
  std::strcpy(r.design, "~a~b~c~d~e~");
  r.out = 1;
  r.startPos = r.status = r.team = r.rank = r.frags = r.raceTime = r.flagTime = 7;
  r.totalFrags = 3, r.totalRaceTime = 90000, r.totalFlagTime = 4;
  TNetworkManager::terminate();
  ASSERT_EQ(TNetworkManager::init(), 1);
  EXPECT_STREQ(r.name, "Cid");
  EXPECT_STREQ(r.password, "pw");
  EXPECT_STREQ(r.design, "");
  EXPECT_EQ(r.out, 1);
  for (int32_t value : {r.startPos, r.status, r.team, r.rank, r.frags, r.raceTime, r.flagTime}) EXPECT_EQ(value, 0);
  EXPECT_EQ(r.totalFrags, 3);
  EXPECT_EQ(r.totalRaceTime, 90000);
  EXPECT_EQ(r.totalFlagTime, 4);
  r = {};
}

// A joiner's pod design can reach the host before its attributes: its node, made by the design,
// takes the name the attributes bring, and keeps it afterwards.
TEST_F(NetworkManager, AStationsNameReachesANodeItsDesignMadeFirst) {
  gNextStation = 1;
  ASSERT_EQ(TNetworkManager::init(), 1);
  gNetSessionHandler->ReceiveMessages(2, 4, reinterpret_cast<const uint8_t*>("~x~"));
  ASSERT_NE(FindNetPlayerNode(2), nullptr);
  EXPECT_STREQ(FindNetPlayerNode(2)->record.name, "");
  TNetPlayerAttributes attributes;
  attributes.base.SetMasterStation(2);
  char name[16] = "Bob";
  ApplyNetAttributes(attributes, 2, name, 1, 2);
  EXPECT_STREQ(FindNetPlayerNode(2)->record.name, "Bob");
  EXPECT_EQ(FindNetPlayerNode(2)->record.status, 1);
  std::strcpy(name, "Eve");
  ApplyNetAttributes(attributes, 2, name, 0, 2);
  EXPECT_STREQ(FindNetPlayerNode(2)->record.name, "Bob") << "a named node keeps its name";
  EXPECT_EQ(FindNetPlayerNode(2)->record.status, 0);
  EXPECT_STREQ(FindNetPlayerNode(2)->record.design, "~x~");
}

TEST_F(NetworkManager, APodDesignSplitsBackIntoItsFiveTexts) {
  ASSERT_EQ(TNetworkManager::init(), 1);
  std::strcpy(gNetLocalName, "Ann");
  TNetworkManager::refreshAttributes();
  TNetworkManager::sendPodDesign("pod.dff", "pod.lua", "m1", "", "m3");
  ASSERT_FALSE(gLastLink->sent.empty());
  const std::string design = gLastLink->sent.back().second;
  EXPECT_EQ(design, std::string("~pod.dff~pod.lua~m1~~m3~", 25));
  CopyNetText(gNetPlayers[0].design, kNetDesignMax, design.c_str());
  gNetPlayers[0].startPos = 3;
  gNetStations[0] = 1;
  ASSERT_EQ(TNetworkManager::getPodDesign(1), 1);
  EXPECT_STREQ(gNetPodDesign.fields[0], "pod.dff");
  EXPECT_STREQ(gNetPodDesign.fields[1], "pod.lua");
  EXPECT_STREQ(gNetPodDesign.fields[2], "m1");
  EXPECT_STREQ(gNetPodDesign.fields[3], "");
  EXPECT_STREQ(gNetPodDesign.fields[4], "m3");
  EXPECT_EQ(gNetPodDesign.startPos, 3);
  EXPECT_EQ(TNetworkManager::getPodDesign(2), 0);  // no such player
  // A player after the gap a lost station left, beyond the station count.
  CopyNetText(gNetPlayers[2].design, kNetDesignMax, "~p3~~~~~");
  gNetStations[2] = 3;
  ASSERT_EQ(TNetworkManager::getPodDesign(3), 1);
  EXPECT_STREQ(gNetPodDesign.fields[0], "p3");
  ASSERT_EQ(TNetworkManager::getPlayer(0), 1);
  EXPECT_STREQ(gNetPlayerAttr.name, "Ann");
  EXPECT_EQ(TNetworkManager::getPlayer(1), 0);
}

}  // namespace
