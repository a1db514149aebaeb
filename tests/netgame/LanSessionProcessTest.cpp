// LAN games between copies of the game's network side, each in a process of its own, driven by the
// menu scripts' network functions over loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "netdup/FreePort.h"
#include "netdup/NodeProcess.h"

namespace {

using netduptest::NodeProcess;

class Station {
 public:
  Station(uint16_t port, const std::string& name)
      : node(NETGAME_SESSION_NODE, std::to_string(port)), player(name) {
    EXPECT_EQ(node.Ask("name " + name, "NAMED"), "NAMED");
    EXPECT_EQ(node.Ask("run initNetwork()", "RAN"), "RAN");
  }
  std::string Eval(const std::string& expression) { return node.Ask("eval " + expression, "= ").substr(2); }
  // Hosts an open SOLO arcade game on the LAN; "1" when it is hosted.
  std::string HostsSolo(const std::string& game, int players) {
    return Eval("createGame('" + game + "', '" + std::to_string(players) +
                "', '', 'ARCADE', 'SOLO', 'LAN', '0', '0', '1', '1')");
  }
  // Joins the first game of the LAN list without a password; "1" when it is in.
  std::string JoinsTheFirstGame() {
    return Eval("getFirstGame('ALL', 'ALL', 'LAN', 0) == 1 and joinGame(0, '" + player + "', '', '')");
  }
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
  const std::string player;
};

// A station's race ends as the race world ends it: the race's end, then its results sent, with which
// the race is over on that station (a client takes the next deal it heard meanwhile then).
void EndRace(Station& s) {
  s.node.Ask("end", "ENDED");
  s.node.Ask("results 0", "RESULTS");
}

// The expression of the room's first rows as the station lists them, each "<name><status>" or "-" past
// the players, then whether another row follows (1 or 0).
std::string RoomRows(int rows) {
  std::string expression = "(getFirstPlayer() == 1 and getPlayerName() .. getPlayerState() or '-') .. ',' .. ";
  for (int row = 1; row < rows; ++row)
    expression += "(getNextPlayer() == 1 and getPlayerName() .. getPlayerState() or '-') .. ',' .. ";
  return expression + "getNextPlayer()";
}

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
  const std::string list = RoomRows(2);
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
  // Within the silence time-out (the nodes' 5 s), if nothing tells sooner.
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
  ASSERT_EQ(host.HostsSolo("Trio", 3), "1");
  Station bob(port, "Bob");
  ASSERT_EQ(bob.JoinsTheFirstGame(), "1");
  Station cid(port, "Cid");
  ASSERT_EQ(cid.JoinsTheFirstGame(), "1");
  const std::string list = RoomRows(3);
  EXPECT_EQ(host.EvalUntil(list, "Ann2,Bob0,Cid0,0"), "Ann2,Bob0,Cid0,0");
  bob.Run("clientReadyToPlay()");
  EXPECT_EQ(host.EvalUntil(list, "Ann2,Bob1,Cid0,0"), "Ann2,Bob1,Cid0,0");
  EXPECT_EQ(host.Eval("playersReady()"), "0") << "Cid has not chosen yet";

  bob.Run("terminateNetworkGame() terminateNetwork()");
  const std::string rows = RoomRows(2);
  EXPECT_EQ(host.EvalUntil(rows, "Ann2,Cid0,0"), "Ann2,Cid0,0");
  EXPECT_EQ(cid.EvalUntil(rows, "Cid0,Ann2,0"), "Cid0,Ann2,0");
  EXPECT_EQ(host.EvalUntil("getNetNbConnectedPlayers() .. playersReady()", "20"), "20")
      << "the one who left was the ready one";
  cid.Run("clientReadyToPlay()");
  EXPECT_EQ(host.EvalUntil("playersReady()", "1"), "1");
  EXPECT_EQ(host.Eval(rows), "Ann2,Cid1,0");
}

// Four stations race; the station of player 2 is killed mid-race and the host takes over its
// objects. What the host sends from then on goes through its own objects only: on a third
// station each of the host's shots arrives once, as the host's, and nothing moves the lost
// player's pod. In the game's next race, where the last player takes the lost one's number, the
// host's shots arrive once too.
TEST(LanSessionProcesses, AfterAStationFailsMidRaceEachOfTheHostsShotsArrivesOnce) {
  const uint16_t port = netduptest::FreeUdpPort();
  Station ann(port, "Ann");
  ASSERT_EQ(ann.HostsSolo("Quad", 4), "1");
  Station bob(port, "Bob"), cid(port, "Cid"), dan(port, "Dan");
  ASSERT_EQ(bob.JoinsTheFirstGame(), "1");
  ASSERT_EQ(cid.JoinsTheFirstGame(), "1");
  ASSERT_EQ(dan.JoinsTheFirstGame(), "1");
  std::vector<Station*> clients = {&bob, &cid, &dan};
  // Every station starts the race, the host dealing and each client once it has heard the deal;
  // then they wait for each other to be ready to play. Dan's player number.
  const auto startRace = [&] {
    for (Station* s : clients) s->Run("clientReadyToPlay()");
    EXPECT_EQ(ann.EvalUntil("playersReady()", "1"), "1");
    ann.node.Send("init");
    std::string player;
    for (Station* s : clients) {
      EXPECT_EQ(s->EvalUntil("masterReadyToRegister()", "1"), "1");
      player = s->node.Ask("init", "STARTED ");
    }
    EXPECT_NE(ann.Next("STARTED"), "");
    ann.node.Send("play");
    for (Station* s : clients) s->node.Send("play");
    EXPECT_NE(ann.Next("PLAYING"), "");
    for (Station* s : clients) EXPECT_NE(s->Next("PLAYING"), "");
    return player.empty() ? "" : player.substr(8);
  };
  const auto frames = [&](int count) {
    for (int i = 0; i < count; ++i) {
      ann.node.Ask("frame", "FRAMED");
      for (Station* s : clients) s->node.Ask("frame", "FRAMED");
    }
  };
  // The host fires; how many events with that shot's key Cid applies.
  const auto arrivals = [&](const std::string& key) {
    ann.node.Ask("fire " + key, "FIRED");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do frames(1);
    while (!cid.Saw("EVENT 1 5 " + key) && std::chrono::steady_clock::now() < end);
    frames(3);  // a second copy would have come with the first
    const auto lines = cid.node.Lines();
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.rfind("EVENT ", 0) == 0 && line.substr(line.rfind(' ') + 1) == key;
    });
  };
  ASSERT_EQ(startRace(), "4");
  EXPECT_EQ(arrivals("1001"), 1);

  bob.node.Kill();
  clients = {&cid, &dan};
  EXPECT_NE(ann.Next("LOG station 2 failed"), "");
  EXPECT_NE(cid.Next("LOG station 2 failed"), "");
  // The host comes to master the lost player's objects besides its own.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (ann.node.Ask("masters 9", "MASTERS") != "MASTERS 2" && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(ann.node.Ask("masters 9", "MASTERS"), "MASTERS 2");
  EXPECT_EQ(ann.node.Ask("masters 7", "MASTERS"), "MASTERS 2");
  EXPECT_EQ(arrivals("1002"), 1);
  cid.node.Ask("motion 2", "MOTION");
  frames(5);
  EXPECT_EQ(cid.node.Ask("motion 2", "MOTION"), "MOTION 0") << "the host's motion moved the lost player's pod";
  EXPECT_NE(cid.node.Ask("motion 1", "MOTION"), "MOTION 0");

  EndRace(ann);
  for (Station* s : clients) EndRace(*s);
  ASSERT_EQ(startRace(), "2");
  EXPECT_EQ(arrivals("1003"), 1);
}

// Three stations start a race, one of them seconds after the others: by then the fast one has
// loaded and said it is ready to play. The host starts the game as soon as the slow station's ">"
// is in, not at the end of its 15 s wait; in the game's next race it waits for that ">" again,
// whatever the stations said in the last one.
TEST(LanSessionProcesses, TheHostStartsTheRaceOnTheLastStationsStartAndWaitsForItAgainNextRace) {
  const uint16_t port = netduptest::FreeUdpPort();
  Station ann(port, "Ann");
  ASSERT_EQ(ann.HostsSolo("Trio", 3), "1");
  Station bob(port, "Bob"), cid(port, "Cid");
  ASSERT_EQ(bob.JoinsTheFirstGame(), "1");
  ASSERT_EQ(cid.JoinsTheFirstGame(), "1");
  const auto linesWith = [](const Station& s, const std::string& text) {
    const auto lines = s.node.Lines();
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.find(text) != std::string::npos; });
  };
  for (int race = 1; race <= 2; ++race) {
    SCOPED_TRACE(race);
    for (Station* s : {&bob, &cid}) s->Run("clientReadyToPlay()");
    ASSERT_EQ(ann.EvalUntil("playersReady()", "1"), "1");
    const auto readyToPlay = linesWith(ann, "ready to play");
    const auto started = linesWith(ann, "STARTED");
    ann.node.Send("init");
    // Bob starts at once, loads and says it is ready to play, and waits for the others.
    ASSERT_EQ(bob.EvalUntil("masterReadyToRegister()", "1"), "1");
    ASSERT_NE(bob.node.Ask("init", "STARTED"), "");
    bob.node.Send("play");
    const auto heard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (linesWith(ann, "ready to play") == readyToPlay && std::chrono::steady_clock::now() < heard)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GT(linesWith(ann, "ready to play"), readyToPlay) << "Bob's \"?\" did not reach the host";
    // Cid starts seconds later; the host is still waiting for it.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(linesWith(ann, "STARTED"), started) << "the host started without Cid";
    ASSERT_EQ(cid.EvalUntil("masterReadyToRegister()", "1"), "1");
    const auto cidStarts = std::chrono::steady_clock::now();
    ASSERT_NE(cid.node.Ask("init", "STARTED"), "");
    ASSERT_NE(ann.Next("STARTED"), "");
    // At once, not 15 s after the deal (some 12 s from here).
    EXPECT_LT(std::chrono::steady_clock::now() - cidStarts, std::chrono::seconds(5));
    ann.node.Send("play");
    cid.node.Send("play");
    for (Station* s : {&ann, &bob, &cid}) EXPECT_NE(s->Next("PLAYING"), "");
    for (Station* s : {&ann, &bob, &cid}) EndRace(*s);
  }
}

// Three stations start a game's race; once the clients have heard the deal, player 2's station
// leaves. Player 3 keeps the number the deal gave it: station 3 is player 3 on every station, as it
// calls itself, and its pod moves there. Nobody waits for the leaver: each station starts and plays
// within a few seconds, not the waits' 15 s, and the results list the two who raced.
TEST(LanSessionProcesses, AStationLeavingAfterTheDealLeavesTheNextItsNumberAndHoldsUpNobody) {
  const uint16_t port = netduptest::FreeUdpPort();
  Station ann(port, "Ann");
  ASSERT_EQ(ann.HostsSolo("Trio", 3), "1");
  Station bob(port, "Bob"), cid(port, "Cid");
  ASSERT_EQ(bob.JoinsTheFirstGame(), "1");
  ASSERT_EQ(cid.JoinsTheFirstGame(), "1");
  for (Station* s : {&bob, &cid}) s->Run("clientReadyToPlay()");
  ASSERT_EQ(ann.EvalUntil("playersReady()", "1"), "1");
  ann.node.Send("init");
  for (Station* s : {&bob, &cid}) ASSERT_EQ(s->EvalUntil("masterReadyToRegister()", "1"), "1");
  bob.Run("terminateNetworkGame() terminateNetwork()");
  for (Station* s : {&ann, &cid}) ASSERT_NE(s->Next("LOG station 2 left"), "");

  using std::chrono::steady_clock;
  const auto soon = [](steady_clock::time_point since) {
    return steady_clock::now() - since < std::chrono::seconds(5);
  };
  auto since = steady_clock::now();
  EXPECT_EQ(cid.node.Ask("init", "STARTED"), "STARTED 3");
  EXPECT_EQ(ann.Next("STARTED"), "STARTED 1");
  EXPECT_TRUE(soon(since)) << "the host waited for the leaver";
  for (Station* s : {&ann, &cid}) EXPECT_EQ(s->node.Ask("players", "PLAYERS"), "PLAYERS 1 0 3 0 0 0 0 0");
  since = steady_clock::now();
  for (Station* s : {&ann, &cid}) s->node.Send("play");
  for (Station* s : {&ann, &cid}) EXPECT_NE(s->Next("PLAYING"), "");
  EXPECT_TRUE(soon(since)) << "a station waited for the leaver";

  // Player 3's motion reaches the host as player 3's.
  int moved = 0;
  const auto end = steady_clock::now() + std::chrono::seconds(10);
  while (moved == 0 && steady_clock::now() < end) {
    for (Station* s : {&ann, &cid}) s->node.Ask("frame", "FRAMED");
    moved = std::stoi(ann.node.Ask("motion 3", "MOTION").substr(7));
  }
  EXPECT_GT(moved, 0);

  for (Station* s : {&ann, &cid}) {
    s->Run("WinRace()");
    s->node.Ask("end", "ENDED");
  }
  ann.node.Send("results 70000");
  cid.node.Send("results 60000");
  for (Station* s : {&ann, &cid}) EXPECT_NE(s->Next("RESULTS"), "");
  const std::string table =
      "(function() local names, found = '', getFirstResult() while found == 1 do "
      "names = names .. getResultPlayerName() .. ',' found = getNextResult() end return names end)()";
  // Bob was dealt this race's number 2 before he left: every station ranks the race's dealt players,
  // him last, out, as a racer lost mid-race is.
  for (Station* s : {&ann, &cid}) EXPECT_EQ(s->Eval(table), "Cid,Ann,Bob,");
}

// Two stations race; the host's race ends first. It is not ready for the next race while the other
// station still races, and its room shows that station as not ready (what it said before the race
// counts for nothing); it deals the next race only once that station has ended its race and said
// again that it is ready: both then start it at once.
TEST(LanSessionProcesses, TheHostDealsTheNextRaceOnlyOnceTheOtherStationIsBackAndReady) {
  const uint16_t port = netduptest::FreeUdpPort();
  Station ann(port, "Ann");
  ASSERT_EQ(ann.HostsSolo("Duo", 2), "1");
  Station bob(port, "Bob");
  ASSERT_EQ(bob.JoinsTheFirstGame(), "1");
  // Bob starts its race on hearing the deal, and both play.
  const auto start = [&] {
    ASSERT_EQ(bob.EvalUntil("masterReadyToRegister()", "1", std::chrono::seconds(5)), "1");
    ASSERT_EQ(bob.node.Ask("init", "STARTED"), "STARTED 2");
    ASSERT_EQ(ann.Next("STARTED"), "STARTED 1");
    for (Station* s : {&ann, &bob}) s->node.Send("play");
    for (Station* s : {&ann, &bob}) ASSERT_NE(s->Next("PLAYING"), "");
  };
  bob.Run("clientReadyToPlay()");
  ASSERT_EQ(ann.EvalUntil("playersReady()", "1"), "1");
  ann.node.Send("init");
  ASSERT_NO_FATAL_FAILURE(start());
  EndRace(ann);
  EXPECT_EQ(ann.Eval("playersReady()"), "0") << "Bob still races";
  EXPECT_EQ(ann.Eval(RoomRows(2)), "Ann2,Bob0,0") << "Bob still races";
  // The host starts the next race; for a second Bob races on and hears no deal.
  const auto dealsHeard = [&] {
    const auto lines = bob.node.Lines();
    return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.find("player config received") != std::string::npos;
    });
  };
  ann.node.Send("init");
  const auto raced = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (dealsHeard() == 1 && std::chrono::steady_clock::now() < raced)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(dealsHeard(), 1) << "the host dealt to a station still racing";
  EndRace(bob);
  bob.Run("clientReadyToPlay()");
  ASSERT_NO_FATAL_FAILURE(start());
}

// A copy that joined a game and left it hosts the next one: a third copy finds that game, joins it within
// the usual time, and both count two players.
TEST(LanSessionProcesses, ACopyThatJoinedAGameAndLeftItHostsTheNextAndIsJoined) {
  const uint16_t port = netduptest::FreeUdpPort();
  Station bob(port, "Bob");
  ASSERT_EQ(bob.HostsSolo("First", 8), "1");
  Station ann(port, "Ann");
  ASSERT_EQ(ann.JoinsTheFirstGame(), "1");
  EXPECT_EQ(bob.EvalUntil("getNetNbConnectedPlayers()", "2"), "2");
  ann.Run("terminateNetworkGame() terminateNetwork() initNetwork()");
  EXPECT_EQ(bob.Next("LOG station 2 left"), "LOG station 2 left");
  // Every copy here speaks on the one port: the first game ends before the next is hosted on it.
  bob.Run("leaveNetGame()");
  ASSERT_EQ(ann.HostsSolo("Second", 8), "1");
  Station cid(port, "Cid");
  ASSERT_EQ(cid.Eval("getFirstGame('ALL', 'ALL', 'LAN', 0)"), "1");
  EXPECT_EQ(cid.Eval("getNetGameTitle() .. '|' .. getNetNbPlayers() .. '/' .. getNetNbMaxPlayers()"), "Second|1/8");
  ASSERT_EQ(cid.Eval("joinGame(0, 'Cid', '', '')"), "1");
  EXPECT_EQ(ann.EvalUntil("getNetNbConnectedPlayers() .. getNetNbPlayers()", "22"), "22");
  EXPECT_EQ(cid.EvalUntil("getNetNbConnectedPlayers()", "2"), "2");
}

}  // namespace
