// LAN races of the demo between copies of the game, each in a process of its own on
// loopback, headless, their pods driven by the computer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "netdup/FreePort.h"
#include "netdup/NodeProcess.h"
#include "game/LanRaceReport.h"

namespace {

using netduptest::NodeProcess;

std::vector<std::string> Lines(const NodeProcess& node, const std::string& prefix) {
  return lanreport::Lines(node.Lines(), prefix);
}

// How far, at the median of the moments, the viewer shows the owner's pod from the path the owner
// drove within a second of the moment. The copy lags the owner by the time from the owner's frame
// to the viewer's next one, each of which lasts a few hundred milliseconds at most at the loads
// of 25 to 60 measured on 8 cores (a station slower than 0.1 s a frame plays in slow motion): a
// second covers both, and whatever the load the copy is then on the owner's path, within a metre
// or so in the median (the follower cuts the bends a little). A copy that drifts off the path,
// sinks under the road or stands while the owner goes on is not.
float MedianGap(const NodeProcess& viewer, const NodeProcess& owner) {
  const std::vector<float> gaps =
      lanreport::PathGaps(lanreport::Samples(viewer.Lines()), lanreport::Samples(owner.Lines()), 1000);
  return gaps.size() < 20 ? 1e9f : lanreport::Percentile(gaps, 0.5);
}

// The lines that hold the text.
size_t Count(const NodeProcess& node, const std::string& text) {
  const std::vector<std::string> lines = node.Lines();
  return std::count_if(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}


// Runs a race between two stations to its end; the option is the node's third argument.
void RaceBoth(NodeProcess& host, NodeProcess& joiner) {
  ASSERT_NE(host.WaitFor("HOSTED"), "");
  ASSERT_NE(joiner.WaitFor("JOINED", std::chrono::seconds(30)), "");
  ASSERT_NE(host.WaitFor("RACING", std::chrono::seconds(40)), "");
  ASSERT_NE(joiner.WaitFor("RACING", std::chrono::seconds(40)), "");
  // The race in slow motion on a loaded machine, the firing joiner waiting for the host's pod to go
  // ahead: a few minutes at most.
  EXPECT_NE(host.WaitFor("DONE", std::chrono::seconds(300)), "");
  EXPECT_NE(joiner.WaitFor("DONE", std::chrono::seconds(60)), "");
  // Each then shows the network race's result screen.
  EXPECT_NE(host.WaitFor("SCREEN Menu_MultiResults", std::chrono::seconds(10)), "");
  EXPECT_NE(joiner.WaitFor("SCREEN Menu_MultiResults", std::chrono::seconds(10)), "");
}

class LanRace : public ::testing::Test {
 protected:
  uint16_t port = netduptest::FreeUdpPort();
};

// A failed race leaves each station's lines in the test's folder, named in the output: where each
// station had each pod, moment by moment, and what it logged.
class Keep {
 public:
  Keep(const NodeProcess& host, const NodeProcess& joiner) : host_(host), joiner_(joiner) {}
  ~Keep() {
    if (!::testing::Test::HasFailure()) return;
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (const auto& [node, role] : {std::pair{&host_, "host"}, std::pair{&joiner_, "joiner"}}) {
      const std::string path = "LanRace." + test + "." + std::to_string(getpid()) + "." + role + ".log";
      std::ofstream out(path);
      for (const std::string& line : node->Lines()) out << line << "\n";
      std::printf("The %s's lines: %s/%s\n", role, std::filesystem::current_path().c_str(), path.c_str());
    }
  }

 private:
  const NodeProcess& host_;
  const NodeProcess& joiner_;
};

TEST_F(LanRace, TwoStationsRaceThreeLapsSeeEachOtherAndShowTheSameResults) {
  NodeProcess host(GAME_LAN_RACE_NODE, std::to_string(port), false, "host target", lanreport::kGameStart);
  NodeProcess joiner(GAME_LAN_RACE_NODE, std::to_string(port), false, "join", lanreport::kGameStart);
  const Keep keep(host, joiner);
  RaceBoth(host, joiner);
  // Both result tables: the same two rows in the same order, both players with a time.
  const auto hostRows = Lines(host, "RESULT"), joinerRows = Lines(joiner, "RESULT");
  ASSERT_EQ(hostRows.size(), 2u);
  EXPECT_EQ(hostRows, joinerRows);
  for (const std::string& row : hostRows) EXPECT_EQ(row.find("0:00:00.00"), std::string::npos) << row;
  // Each sees the other's pod on the path the other drove, within a few metres.
  EXPECT_LT(MedianGap(host, joiner), 8.0f);
  EXPECT_LT(MedianGap(joiner, host), 8.0f);
  // The joiner's shots, fired up the straight at the host's pod standing there, then at it ahead
  // within reach, start on the host's copy of the
  // joiner's pod (not every start ends in a launch: under load one started at the jump launched
  // nothing), and each that hits the joiner's copy of the host's pod hits the host's own pod.
  const size_t fired = Lines(joiner, "FIRED").size();
  EXPECT_GE(fired, 1u);
  // (A trigger within the module's reload time starts nothing: on a station in slow motion a
  // second of the node's clock is less of the game's.)
  EXPECT_GE(Count(host, "POD_NET2 : active_module."), 1u);
  EXPECT_LE(Count(host, "POD_NET2 : active_module."), fired);
  EXPECT_GE(Count(host, " chez le client"), 1u);
  const size_t hits = Count(joiner, "BOUM ! POD_NET1 touch");
  EXPECT_GE(hits, 1u);
  EXPECT_EQ(Count(host, "hit entity Player1"), hits);
}

TEST_F(LanRace, ThroughLossAndLatencyTheRaceStillEndsWithEqualResults) {
  NodeProcess host(GAME_LAN_RACE_NODE, std::to_string(port), false, "host emulate laps=1", lanreport::kGameStart);
  NodeProcess joiner(GAME_LAN_RACE_NODE, std::to_string(port), false, "join emulate laps=1", lanreport::kGameStart);
  const Keep keep(host, joiner);
  RaceBoth(host, joiner);
  const auto hostRows = Lines(host, "RESULT");
  ASSERT_EQ(hostRows.size(), 2u);
  EXPECT_EQ(hostRows, Lines(joiner, "RESULT"));
  // Each station's line lost some of what it received.
  for (const NodeProcess* node : {&host, &joiner}) {
    ASSERT_EQ(Lines(*node, "LOST ").size(), 1u);
    EXPECT_NE(Lines(*node, "LOST ")[0], "LOST 0");
  }
}

TEST_F(LanRace, AJoinerLostMidRaceLeavesTheHostRacingAndRankedLast) {
  NodeProcess host(GAME_LAN_RACE_NODE, std::to_string(port), false, "host laps=1", lanreport::kGameStart);
  NodeProcess joiner(GAME_LAN_RACE_NODE, std::to_string(port), false, "join laps=1", lanreport::kGameStart);
  ASSERT_NE(joiner.WaitFor("RACING", std::chrono::seconds(60)), "");
  // The host loads the race at its own pace: on a loaded machine it started 10 s and more after
  // the joiner (each waits 15 s at most for the other).
  ASSERT_NE(host.WaitFor("RACING", std::chrono::seconds(60)), "");
  ASSERT_NE(host.WaitFor("POS", std::chrono::seconds(10)), "");
  joiner.Kill();
  ASSERT_NE(host.WaitFor("DONE", std::chrono::seconds(200)), "");
  const auto rows = Lines(host, "RESULT");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].rfind("RESULT 0 Ann ", 0), 0u) << rows[0];
  EXPECT_EQ(rows[1].rfind("RESULT 1 Bob ", 0), 0u) << rows[1];
}

// Two stations race, and from the result screen go back to the game's room: the host starts a
// second race once the joiner is ready again, both race it, and leave from its result screen for
// the multiplayer screen. Each player quit both races: both rows, without a time, each time.
TEST_F(LanRace, TwoStationsRaceAgainFromTheResultScreen) {
  NodeProcess host(GAME_LAN_MENUS_NODE, std::to_string(port), false, "host again", lanreport::kGameStart);
  NodeProcess joiner(GAME_LAN_MENUS_NODE, std::to_string(port), false, "join again", lanreport::kGameStart);
  ASSERT_NE(joiner.WaitFor("DONE", std::chrono::seconds(120)), "");
  ASSERT_NE(host.WaitFor("DONE", std::chrono::seconds(60)), "");
  const std::vector<std::string> race = {"SCREEN Menu_MultiRoom", "SCREEN race", "SCREEN Menu_MultiResults"};
  for (NodeProcess* node : {&host, &joiner}) {
    std::vector<std::string> screens = Lines(*node, "SCREEN");
    ASSERT_GE(screens.size(), 4u);
    screens.erase(screens.begin(), screens.begin() + 4);  // the intro, profile, multiplayer and host or join screens
    std::vector<std::string> expected = race;
    expected.insert(expected.end(), race.begin(), race.end());
    expected.push_back("SCREEN Menu_Multi");
    EXPECT_EQ(screens, expected);
    EXPECT_EQ(Lines(*node, "RACING").size(), 2u);
    EXPECT_EQ(Lines(*node, "RESULT"), std::vector<std::string>(4, "RESULT PILOT 1 -"));
  }
}

// The client went from that screen back to the multiplayer screen, told that its host left, or,
// its host gone without a word, that its connection was lost.
void ExpectToldTheHostLeft(const NodeProcess& joiner, const std::string& from,
                           const std::string& notice = "THE HOST HAS LEFT THE GAME") {
  const auto screens = Lines(joiner, "SCREEN");
  ASSERT_GE(screens.size(), 2u);
  EXPECT_EQ(screens[screens.size() - 2], from);
  EXPECT_EQ(screens.back(), "SCREEN Menu_Multi");
  EXPECT_EQ(Lines(joiner, "NOTICE"), std::vector<std::string>{"NOTICE " + notice});
}

// The same two stations played from the demo's menus by key presses, each player with a profile of
// a name of their own and a pad for the texts typed: one hosts a game with a password, the other
// finds it in the list of LAN games, is refused with a wrong password and joins with the right one,
// each text kept with the pad's A and a first one typed dropped with its B; both see both players in
// the room by their profiles' names and the joiner's chat line under its name (not the one it
// dropped), and the host has the joiner's pod; in the room, Escape asks each player whether to leave
// the game, and Escape on the question keeps them there; the host starts; both race, quit from the
// pause menu, see the result screen, their own row without a place or race time, and leave for the
// multiplayer screen; from there each goes back to the main menu and plays an Arcade race, with its
// own pod.
TEST_F(LanRace, TwoStationsHostJoinAndRaceFromTheMenus) {
  NodeProcess host(GAME_LAN_MENUS_NODE, std::to_string(port), false, "host arcade name=ANN pad asks",
                   lanreport::kGameStart);
  NodeProcess joiner(GAME_LAN_MENUS_NODE, std::to_string(port), false, "join arcade name=BOB pad asks",
                     lanreport::kGameStart);
  ASSERT_NE(host.WaitFor("SCREEN Menu_MultiRoom", std::chrono::seconds(30)), "");
  EXPECT_NE(joiner.WaitFor("JOIN REFUSED: WRONG PASSWORD", std::chrono::seconds(30)), "");
  ASSERT_NE(joiner.WaitFor("SCREEN Menu_MultiRoom", std::chrono::seconds(30)), "");
  ASSERT_NE(host.WaitFor("RACING Player1", std::chrono::seconds(40)), "");
  ASSERT_NE(joiner.WaitFor("RACING Player2", std::chrono::seconds(40)), "");
  EXPECT_NE(joiner.WaitFor("DONE", std::chrono::seconds(60)), "");
  EXPECT_NE(host.WaitFor("DONE", std::chrono::seconds(60)), "");
  // Every station listed both players in its room, itself first, and showed the joiner's line.
  EXPECT_FALSE(Lines(host, "ROOM ANN;BOB").empty());
  EXPECT_FALSE(Lines(joiner, "ROOM BOB;ANN").empty());
  for (NodeProcess* node : {&host, &joiner}) {
    EXPECT_EQ(Lines(*node, "CHAT"), std::vector<std::string>{"CHAT BOB> HI"});
    EXPECT_EQ(Lines(*node, "QUESTION"), std::vector<std::string>{"QUESTION LEAVE THE GAME?"});
    EXPECT_EQ(Lines(*node, "STAYED"), std::vector<std::string>{"STAYED"});
  }
  // A player who quits a race sees every row, none run to its end: no race time.
  for (NodeProcess* node : {&host, &joiner})
    EXPECT_EQ(Lines(*node, "RESULT"), (std::vector<std::string>{"RESULT BOB -", "RESULT ANN -"}));
  // The joiner's pod, chosen as it came into the room, reached the host, which deals it.
  // (Its node on the host is made by the first of its attributes and its design to arrive.)
  const auto pods = Lines(host, "LOG pod");
  EXPECT_TRUE(std::any_of(pods.begin(), pods.end(), [](const std::string& line) {
    return line.find("definition ~vul.dff~vul~Module01~Module02~Module03~") != std::string::npos;
  }));
  const std::vector<std::string> screens = {
      "SCREEN menu_intro",       "SCREEN menu_profile", "SCREEN Menu_Multi", "SCREEN Menu_MultiHost",
      "SCREEN Menu_MultiRoom",   "SCREEN race",         "SCREEN Menu_MultiResults", "SCREEN Menu_Multi",
      "SCREEN menu_intro",       "SCREEN menu_track",   "SCREEN race"};
  EXPECT_EQ(Lines(host, "SCREEN"), screens);
  std::vector<std::string> joined = screens;
  joined[3] = "SCREEN Menu_MultiJoin";
  EXPECT_EQ(Lines(joiner, "SCREEN"), joined);
  for (NodeProcess* node : {&host, &joiner}) {
    EXPECT_EQ(Lines(*node, "NOTICE"), std::vector<std::string>{"NOTICE nil"});
    EXPECT_EQ(Lines(*node, "ARCADE"), std::vector<std::string>{"ARCADE Player1"});
  }
}

// The system asks the host's program to end while it waits for its joiner (SIGTERM, as a logout or
// a kill sends it): the program ends its game as a closed window does, and exits cleanly.
TEST_F(LanRace, AStationTheSystemAsksToEndEndsItsGameAndExitsCleanly) {
  NodeProcess host(GAME_LAN_RACE_NODE, std::to_string(port), false, "host", lanreport::kGameStart);
  ASSERT_NE(host.WaitFor("HOSTED"), "");
  host.Signal(SIGTERM);
  EXPECT_EQ(host.WaitForExit(std::chrono::seconds(30)), 0);
}

// The host leaves the game from its room: the joiner's room closes and it is back on the
// multiplayer screen, told that its host left.
TEST_F(LanRace, AClientWhoseHostLeavesTheRoomIsBackOnTheMultiplayerScreen) {
  NodeProcess host(GAME_LAN_MENUS_NODE, std::to_string(port), false, "host leaves room", lanreport::kGameStart);
  NodeProcess joiner(GAME_LAN_MENUS_NODE, std::to_string(port), false, "join", lanreport::kGameStart);
  ASSERT_NE(host.WaitFor("DONE", std::chrono::seconds(60)), "");
  ASSERT_NE(joiner.WaitFor("DONE", std::chrono::seconds(30)), "");
  ExpectToldTheHostLeft(joiner, "SCREEN Menu_MultiRoom");
  EXPECT_EQ(Lines(host, "NOTICE"), std::vector<std::string>{"NOTICE nil"});
}

// A copy joins a game and leaves it from the room (Escape, then YES), the game's host leaves it once
// alone, and the copy hosts the next game, without a password: a third copy finds that game in the list with its
// one player and joins it at once, and both rooms list both players.
TEST_F(LanRace, ACopyThatJoinedAGameAndLeftItHostsTheNextAndIsJoined) {
  NodeProcess first(GAME_LAN_MENUS_NODE, std::to_string(port), false, "host alone", lanreport::kGameStart);
  NodeProcess next(GAME_LAN_MENUS_NODE, std::to_string(port), false, "join leaves room hosts", lanreport::kGameStart);
  NodeProcess third(GAME_LAN_MENUS_NODE, std::to_string(port), false, "join open", lanreport::kGameStart);
  ASSERT_NE(third.WaitFor("DONE", std::chrono::seconds(60)), "");
  EXPECT_EQ(Lines(third, "LIST"), std::vector<std::string>{"LIST DEMO RACE  1/8"});
  EXPECT_EQ(Lines(third, "JOIN"), std::vector<std::string>{});
  ASSERT_NE(next.WaitFor("DONE", std::chrono::seconds(10)), "");
  EXPECT_EQ(Lines(next, "SCREEN"),
            (std::vector<std::string>{"SCREEN menu_intro", "SCREEN menu_profile", "SCREEN Menu_Multi",
                                      "SCREEN Menu_MultiJoin", "SCREEN Menu_MultiRoom", "SCREEN Menu_Multi",
                                      "SCREEN Menu_MultiHost", "SCREEN Menu_MultiRoom"}));
  EXPECT_EQ(Lines(next, "ROOM").back(), "ROOM PILOT 1;PILOT 1");
  EXPECT_EQ(Lines(third, "ROOM").back(), "ROOM PILOT 1;PILOT 1");
  EXPECT_NE(first.WaitFor("DONE"), "");
}

// The host's program ends while both are in the room (its window closed): the joiner is told at
// once, not after the network's silence limit.
TEST_F(LanRace, AClientWhoseHostsProgramEndsIsBackOnTheMultiplayerScreen) {
  NodeProcess host(GAME_LAN_MENUS_NODE, std::to_string(port), false, "host closes", lanreport::kGameStart);
  NodeProcess joiner(GAME_LAN_MENUS_NODE, std::to_string(port), false, "join", lanreport::kGameStart);
  ASSERT_NE(host.WaitFor("DONE", std::chrono::seconds(60)), "");
  ASSERT_NE(joiner.WaitFor("DONE", std::chrono::seconds(10)), "");
  ExpectToldTheHostLeft(joiner, "SCREEN Menu_MultiRoom");
}

// The host's program is killed while both are in the room (a crash, or its machine switched off):
// it says nothing, and once the network's silence limit has passed the joiner is back on the
// multiplayer screen, told that its connection was lost, not alone in a room nobody hosts.
TEST_F(LanRace, AClientWhoseHostIsKilledIsBackOnTheMultiplayerScreen) {
  NodeProcess host(GAME_LAN_MENUS_NODE, std::to_string(port), false, "host dies", lanreport::kGameStart);
  NodeProcess joiner(GAME_LAN_MENUS_NODE, std::to_string(port), false, "join", lanreport::kGameStart);
  ASSERT_NE(host.WaitFor("DONE", std::chrono::seconds(60)), "");
  host.Kill();
  ASSERT_NE(joiner.WaitFor("DONE", std::chrono::seconds(60)), "");
  ExpectToldTheHostLeft(joiner, "SCREEN Menu_MultiRoom", "CONNECTION LOST: THE HOST DOES NOT ANSWER");
}

// The host quits the race and leaves the game while the joiner races on: the joiner's race ends
// and it is back on the multiplayer screen, told that its host left.
TEST_F(LanRace, AClientWhoseHostLeavesMidRaceIsBackOnTheMultiplayerScreen) {
  NodeProcess host(GAME_LAN_MENUS_NODE, std::to_string(port), false, "host leaves", lanreport::kGameStart);
  NodeProcess joiner(GAME_LAN_MENUS_NODE, std::to_string(port), false, "join stays", lanreport::kGameStart);
  ASSERT_NE(joiner.WaitFor("RACING Player2", std::chrono::seconds(60)), "");
  ASSERT_NE(host.WaitFor("DONE", std::chrono::seconds(30)), "");
  ASSERT_NE(joiner.WaitFor("DONE", std::chrono::seconds(30)), "");
  ExpectToldTheHostLeft(joiner, "SCREEN race");
}

}  // namespace
