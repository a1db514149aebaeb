// The network manager's lobby side: the meta server's games listed, and a game joined by address
// through its lobby game server, against a meta-server double and a real game server on loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "FakeNetLink.h"
#include "LobbyPeer.h"
#include "LobbyRecorders.h"
#include "netgame/LobbySettings.h"
#include "netgame/NetGameServerListener.h"
#include "netgame/NetDupLink.h"
#include "netgame/NetworkSettings.h"
#include "netgame/TNetworkManager.h"
#include "support/LogCapture.h"

namespace {

using namespace orvo_ipd;
using lobbytest::LobbyPeer;

TFakeNetLink* gLink = nullptr;

// Two games on the list: one racing already, then one that takes players, whose lobby server
// listens on port.
std::vector<uint8_t> MetaServerList(uint16_t port) {
  std::vector<uint8_t> bytes;
  LobbyFrameWriter list(kFrameGameList);
  list.U8(2);
  list.Ipv4(0x0A000001).U16(2400).U8(3).U8(1).Text("Racing");
  list.Ipv4(net::kLoopbackAddress).U16(port).U8(1).U8(0).Text("Open game of a long name");
  for (const LobbyFrame& frame :
       {LobbyFrameWriter(kFrameGreeting).Text("hello").Finish(), list.Finish(), LobbyFrameWriter(kFrameEndOfList).Finish()})
    bytes.insert(bytes.end(), frame.Bytes().begin(), frame.Bytes().end());
  return bytes;
}

class NetLobby : public ::testing::Test {
 protected:
  void SetUp() override {
    gNetLinkFactory = [] {
      gLink = new TFakeNetLink;
      gLink->station = 2;  // a client: its terminate sends nothing
      return static_cast<TNetLink*>(gLink);
    };
    ASSERT_EQ(TNetworkManager::init(), 1);
  }
  void TearDown() override {
    TNetworkManager::terminate();
    gNetLinkFactory = CreateNetDupLink;
    gNetMetaServerAddress[0] = 0;
    gNetMetaServerPort = 5555;
    gNetLobbyPassword = kLobbyPasswordDefault;
    gNetLobbyTimeout = 10000;
  }
  // The meta server's games into the list, the double serving them on its own thread.
  void ListFromMetaServer(uint16_t lobbyPort) {
    LobbyPeer meta = LobbyPeer::Listening();
    std::strcpy(gNetMetaServerAddress, "127.0.0.1");
    gNetMetaServerPort = meta.Endpoint().port;
    std::thread server([&] {
      EXPECT_TRUE(meta.Accept());
      meta.Send(MetaServerList(lobbyPort));
    });
    TNetworkManager::enumerateGames(2);
    server.join();
  }
};

TEST_F(NetLobby, TheMetaServersGamesAreListedAcceptingFirstAndOneIsJoinedThroughItsLobbyServer) {
  lobbytest::Server lobby;
  ListFromMetaServer(lobby.Port());
  ASSERT_EQ(TNetworkManager::getNbGames(), 2);
  const TNetGameRecord* open = TNetworkManager::getGameInfos(0);
  EXPECT_STREQ(open->title, "Open game of a ");
  EXPECT_STREQ(open->address, "127.0.0.1");
  EXPECT_EQ(open->port, lobby.Port());
  EXPECT_EQ(open->protocol, 2);
  EXPECT_EQ(open->players, 1);
  EXPECT_EQ(open->maxPlayers, 8);
  EXPECT_EQ(open->bonus, 1);
  EXPECT_EQ(open->state, 1) << "its server has not started: it takes players";
  const TNetGameRecord* racing = TNetworkManager::getGameInfos(1);
  EXPECT_STREQ(racing->address, "10.0.0.1");
  EXPECT_EQ(racing->state, 0);

  testsupport::LogCapture log;
  EXPECT_EQ(TNetworkManager::joinGame(0, "Bob", "pw"), 1);
  EXPECT_EQ(gLink->ipJoined, "127.0.0.1");
  EXPECT_TRUE(log.Contains("USER AUTHENTIFICATION: 0"));
  EXPECT_TRUE(log.Contains("###IP Game joined"));
  EXPECT_STREQ(gNetCurrentGame.title, "Open game of a ") << "the listed record stands for the host's";
  EXPECT_EQ(gNetLocalStatus, 0);
}

TEST_F(NetLobby, AnIpJoinIsRefusedByItsLobbyServerOrFailsWithoutOne) {
  lobbytest::Server lobby;
  ListFromMetaServer(lobby.Port());
  ASSERT_EQ(TNetworkManager::getNbGames(), 2);
  gNetLobbyPassword = "NOTKLAX";
  EXPECT_EQ(TNetworkManager::joinGame(0, "Bob", "pw"), -1) << "the lobby's password is not the server's";
  EXPECT_EQ(gLink->ipJoined, "");
  gNetLobbyPassword = kLobbyPasswordDefault;

  // The session refuses after the lobby accepted: the station starts again in the lobby.
  gLink->ipJoin = kNetJoinRefused;
  testsupport::LogCapture log;
  EXPECT_EQ(TNetworkManager::joinGame(0, "Bob", "pw"), 0);
  EXPECT_TRUE(log.Contains("___IP Connection refused"));
  EXPECT_EQ(TNetworkManager::getNbGames(), 0) << "a fresh start";

  // Nobody listens where the list says: no connection within the lobby time-out.
  ListFromMetaServer(lobbytest::LobbyPeer::Listening().Endpoint().port);
  gNetLobbyTimeout = 500;
  EXPECT_EQ(TNetworkManager::joinGame(0, "Bob", "pw"), 0);
}

TEST_F(NetLobby, AMetaServerThatNeverAnswersEndsTheSearchWithinItsTimeOuts) {
  LobbyPeer silent = LobbyPeer::Listening();
  std::strcpy(gNetMetaServerAddress, "127.0.0.1");
  gNetMetaServerPort = silent.Endpoint().port;
  gNetLobbyTimeout = 300;
  testsupport::LogCapture log;
  TNetworkManager::enumerateGames(2);
  EXPECT_EQ(TNetworkManager::getNbGames(), 0);
  EXPECT_TRUE(log.Contains("ZELQO GAME LIST FAILED"));
}

// The game's hosting starts no lobby server, but one started on this station reports its address
// and port, or its failure, to the manager's server listener.
TEST_F(NetLobby, TheServerListenerHearsALobbyServerLaunchOrFail) {
  testsupport::LogCapture log;
  const auto heard = [](const std::atomic<int32_t>& flag) {
    for (int i = 0; i < 500 && !flag; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return flag != 0;
  };
  GameServer server;
  ASSERT_TRUE(server.launch(2, "Race", kLobbyPasswordDefault, 0, gNetServerListener, {}));
  ASSERT_TRUE(heard(gNetServerListener->launched));
  EXPECT_STREQ(gNetServerListener->address, "0.0.0.0");
  EXPECT_NE(gNetServerListener->port, 0);
  EXPECT_EQ(gNetServerListener->failed, 0);

  GameServer second;
  ASSERT_TRUE(second.launch(2, "Race", kLobbyPasswordDefault, gNetServerListener->port, gNetServerListener, {}));
  ASSERT_TRUE(heard(gNetServerListener->failed));
  EXPECT_TRUE(log.Contains("ZELQO GAME SERVER LAUNCHED"));
  EXPECT_TRUE(log.Contains("ZELQO GAME SERVER FAILED Cannot bind TCP socket"));
}

}  // namespace
