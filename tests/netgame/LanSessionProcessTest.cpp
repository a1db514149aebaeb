// LAN games between copies of the game's network side, each in a process of its own, driven by the
// menu scripts' network functions over loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "netdup/FreePort.h"
#include "netdup/NodeProcess.h"

namespace {

using netduptest::NodeProcess;

class Station {
 public:
  Station(uint16_t port, const std::string& name) : node(NETGAME_SESSION_NODE, std::to_string(port)) {
    EXPECT_EQ(node.Ask("name " + name, "NAMED"), "NAMED");
    EXPECT_EQ(node.Ask("run initNetwork()", "RAN"), "RAN");
  }
  std::string Eval(const std::string& expression) { return node.Ask("eval " + expression, "= ").substr(2); }
  // Asks until the value is the expected one (it travels between processes), or gives up.
  std::string EvalUntil(const std::string& expression, const std::string& expected,
                        std::chrono::seconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    std::string value;
    while ((value = Eval(expression)) != expected && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return value;
  }
  std::string Run(const std::string& chunk) { return node.Ask("run " + chunk, "RAN"); }
  // Whether that line came at any time so far.
  bool Saw(const std::string& line) const {
    const auto& lines = node.Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  bool Logged(const std::string& line) const { return Saw("LOG " + line); }
  // The next line starting so, waiting for it.
  std::string Next(const std::string& prefix) { return node.WaitFor(prefix); }

  NodeProcess node;
};

TEST(LanSessionProcesses, AHostedGameIsFoundJoinedWithItsPasswordChattedInAndLeft) {
  const uint16_t port = netduptest::FreeUdpPort();
  Station host(port, "Ann");
  host.Run("setPlayerTeam(2)");  // in no game yet: nobody to tell
  ASSERT_EQ(host.Eval("createGame('Friday', '2', 'secret', 'ARCADE', 'FLAG', 'LAN', '300', '0', '1', '1')"), "1");
  EXPECT_EQ(host.Eval("isGameMaster()"), "1");

  Station bob(port, "Bob");
  ASSERT_EQ(bob.Eval("getFirstGame('ALL', 'FLAG', 'LAN', 0)"), "1");
  EXPECT_EQ(bob.Eval("getNetGameTitle() .. '|' .. getNetGameState() .. '|' .. getNetNbPlayers() .. '/' .. "
                     "getNetNbMaxPlayers() .. '|' .. getNetGameType() .. '|' .. isPasswordGame()"),
            "Friday|ACTIVE|1/2|FLAG|1");
  EXPECT_EQ(bob.Eval("getNextGame('ALL', 'ALL')"), "0");

  // A wrong password: the host says why, the joiner is refused and back in the lobby.
  EXPECT_EQ(bob.Eval("joinGame(0, 'Bob', 'Secret', '')"), "0");
  EXPECT_TRUE(bob.Logged("___LAN Connection refused"));
  EXPECT_EQ(host.Next("LOG ___Wrong password supplied!"), "LOG ___Wrong password supplied!");
  EXPECT_EQ(bob.Eval("isGameMaster() .. getNetNbConnectedPlayers()"), "01");

  // A copy of another version is refused whatever its password.
  EXPECT_EQ(bob.node.Ask("version 7", "VERSIONED"), "VERSIONED");
  ASSERT_EQ(bob.Eval("getFirstGame('ALL', 'ALL', 'LAN', 0)"), "1");
  EXPECT_EQ(bob.Eval("joinGame(0, 'Bob', 'secret', '')"), "0");
  EXPECT_EQ(host.Next("LOG ___Wrong SV Version!"), "LOG ___Wrong SV Version!");
  EXPECT_EQ(bob.node.Ask("version 0", "VERSIONED"), "VERSIONED");

  // The right password: both stations are in the game, the host's record counts two players.
  ASSERT_EQ(bob.Eval("getFirstGame('ALL', 'ALL', 'LAN', 0)"), "1");
  ASSERT_EQ(bob.Eval("joinGame(0, 'Bob', 'secret', '')"), "1");
  EXPECT_EQ(host.Next("LOG ###Player Bob connected."), "LOG ###Player Bob connected.");
  EXPECT_EQ(bob.Eval("isGameMaster()"), "0");
  EXPECT_EQ(host.EvalUntil("getNetNbConnectedPlayers()", "2"), "2");
  EXPECT_EQ(bob.EvalUntil("getNetNbConnectedPlayers()", "2"), "2");
  EXPECT_EQ(host.Eval("getNetNbPlayers()"), "2");
  // Each lists itself first, then the other, with their lobby states (2 the host, 0 a client).
  const std::string list = "(getFirstPlayer() == 1 and getPlayerName() .. getPlayerState() or '-') .. ',' .. "
                           "(getNextPlayer() == 1 and getPlayerName() .. getPlayerState() or '-') .. ',' .. "
                           "getNextPlayer()";
  EXPECT_EQ(host.EvalUntil(list, "Ann2,Bob0,0"), "Ann2,Bob0,0");
  EXPECT_EQ(bob.EvalUntil(list, "Bob0,Ann2,0"), "Bob0,Ann2,0");
  EXPECT_EQ(bob.Eval("getNetGameType() .. getNetGameDuration()"), "FLAG300");

  // The game is full: a third copy finds it but is refused.
  {
    Station cid(port, "Cid");
    ASSERT_EQ(cid.Eval("getFirstGame('ALL', 'ALL', 'LAN', 0)"), "1");
    EXPECT_EQ(cid.Eval("getNetNbPlayers() .. '/' .. getNetNbMaxPlayers()"), "2/2");
    EXPECT_EQ(cid.Eval("joinGame(0, 'Cid', 'secret', '')"), "0");
    EXPECT_TRUE(cid.Logged("___LAN Connection refused"));
  }

  // Chat both ways: each line reaches the other station and shows at home as a local one.
  bob.Run("setChatMessage('hello from Bob')");
  EXPECT_EQ(host.Next("CHAT"), "CHAT 0 Bob> hello from Bob");
  EXPECT_TRUE(bob.Saw("CHAT 1 Bob> hello from Bob"));
  host.Run("setChatMessage('welcome')");
  EXPECT_EQ(bob.Next("CHAT"), "CHAT 0 Ann> welcome");
  EXPECT_TRUE(host.Saw("CHAT 1 Ann> welcome"));

  // The joiner leaves: the host is alone again and its published record counts one player.
  bob.Run("terminateNetworkGame() terminateNetwork()");
  EXPECT_EQ(host.Next("LOG station 2 left"), "LOG station 2 left");
  EXPECT_EQ(host.EvalUntil("getNetNbConnectedPlayers()", "1"), "1");
  Station dan(port, "Dan");
  ASSERT_EQ(dan.Eval("getFirstGame('ALL', 'ALL', 'LAN', 0)"), "1");
  EXPECT_EQ(dan.Eval("getNetNbPlayers()"), "1");

  // A joiner that dies is found failed: the host's game has room again.
  ASSERT_EQ(dan.Eval("joinGame(0, 'Dan', 'secret', '')"), "1");
  EXPECT_EQ(host.EvalUntil("getNetNbConnectedPlayers() .. getNetNbPlayers()", "22"), "22");
  dan.node.Kill();
  // Within the silence time-out of 30 s, if nothing tells sooner.
  EXPECT_EQ(host.EvalUntil("getNetNbConnectedPlayers() .. getNetNbPlayers()", "11", std::chrono::seconds(40)), "11");
  const auto& lines = host.node.Lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.rfind("LOG station ", 0) == 0 && line.find(" failed after ") != std::string::npos;
  }));

  // The host leaves its game: the station in it is told to leave, and later scans find nothing.
  Station eve(port, "Eve");
  ASSERT_EQ(eve.Eval("getFirstGame('ALL', 'ALL', 'LAN', 0)"), "1");
  ASSERT_EQ(eve.Eval("joinGame(0, 'Eve', 'secret', '')"), "1");
  EXPECT_EQ(eve.Eval("mustLeaveNetGame()"), "0");
  host.Run("leaveNetGame()");
  EXPECT_EQ(host.Eval("isGameMaster() .. getNetNbConnectedPlayers()"), "11") << "off the network";
  EXPECT_EQ(eve.EvalUntil("mustLeaveNetGame()", "1"), "1");
  eve.Run("terminateNetworkGame() terminateNetwork() initNetwork()");
  EXPECT_EQ(eve.Eval("getFirstGame('ALL', 'ALL', 'LAN', 0)"), "0");
}

// Three stations in a game's room; one client, ready, leaves. The host lists the two still there,
// and is not ready to start until the client who stayed is.
TEST(LanSessionProcesses, AfterAClientLeavesTheRoomTheHostListsAndCountsOnlyThoseWhoStayed) {
  const uint16_t port = netduptest::FreeUdpPort();
  Station host(port, "Ann");
  ASSERT_EQ(host.Eval("createGame('Trio', '3', '', 'ARCADE', 'SOLO', 'LAN', '0', '0', '1', '1')"), "1");
  Station bob(port, "Bob");
  ASSERT_EQ(bob.Eval("getFirstGame('ALL', 'ALL', 'LAN', 0) == 1 and joinGame(0, 'Bob', '', '')"), "1");
  Station cid(port, "Cid");
  ASSERT_EQ(cid.Eval("getFirstGame('ALL', 'ALL', 'LAN', 0) == 1 and joinGame(0, 'Cid', '', '')"), "1");
  const std::string list = "(getFirstPlayer() == 1 and getPlayerName() .. getPlayerState() or '-') .. ',' .. "
                           "(getNextPlayer() == 1 and getPlayerName() .. getPlayerState() or '-') .. ',' .. "
                           "(getNextPlayer() == 1 and getPlayerName() .. getPlayerState() or '-') .. ',' .. "
                           "getNextPlayer()";
  EXPECT_EQ(host.EvalUntil(list, "Ann2,Bob0,Cid0,0"), "Ann2,Bob0,Cid0,0");
  bob.Run("clientReadyToPlay()");
  EXPECT_EQ(host.EvalUntil(list, "Ann2,Bob1,Cid0,0"), "Ann2,Bob1,Cid0,0");
  EXPECT_EQ(host.Eval("playersReady()"), "0") << "Cid has not chosen yet";

  bob.Run("terminateNetworkGame() terminateNetwork()");
  const std::string rows = "(getFirstPlayer() == 1 and getPlayerName() .. getPlayerState() or '-') .. ',' .. "
                           "(getNextPlayer() == 1 and getPlayerName() .. getPlayerState() or '-') .. ',' .. "
                           "getNextPlayer()";
  EXPECT_EQ(host.EvalUntil(rows, "Ann2,Cid0,0"), "Ann2,Cid0,0");
  EXPECT_EQ(cid.EvalUntil(rows, "Cid0,Ann2,0"), "Cid0,Ann2,0");
  EXPECT_EQ(host.EvalUntil("getNetNbConnectedPlayers() .. playersReady()", "20"), "20")
      << "the one who left was the ready one";
  cid.Run("clientReadyToPlay()");
  EXPECT_EQ(host.EvalUntil("playersReady()", "1"), "1");
  EXPECT_EQ(host.Eval(rows), "Ann2,Cid1,0");
}

}  // namespace
