// A LAN race of the demo between two copies of the game, each in a process of its own on
// loopback, headless, their pods driven by the computer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "netdup/FreePort.h"
#include "netdup/NodeProcess.h"

namespace {

using netduptest::NodeProcess;

// A station's report of a moment: the real time, its own pod, the other one as it sees it.
struct TSample {
  long long ms;
  float own[3], other[3];
};

std::vector<TSample> Samples(const NodeProcess& node) {
  std::vector<TSample> samples;
  for (const std::string& line : node.Lines()) {
    TSample s{};
    int laps;
    if (std::sscanf(line.c_str(), "POS %lld %f %f %f %f %f %f %d", &s.ms, &s.own[0], &s.own[1], &s.own[2],
                    &s.other[0], &s.other[1], &s.other[2], &laps) == 8)
      samples.push_back(s);
  }
  return samples;
}

std::vector<std::string> Lines(const NodeProcess& node, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : node.Lines())
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  return found;
}

float Distance(const float a[3], const float b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// How far, at the median of the moments, the pod that a station shows for the other station
// lies from where the other station has it, give or take the motion's delay: the nearest of the
// owner's reports within 300 ms of the moment (the copy lags the states it is given, and its
// follower leads them by its velocity). The reports of the two
// processes are matched by the machine's monotonic clock, which both read.
float MedianGap(const std::vector<TSample>& viewer, const std::vector<TSample>& owner) {
  std::vector<float> gaps;
  for (const TSample& v : viewer) {
    float best = 1e9f;
    for (const TSample& o : owner)
      if (std::llabs(o.ms - v.ms) <= 300) best = std::min(best, Distance(v.other, o.own));
    if (best < 1e9f) gaps.push_back(best);
  }
  if (gaps.size() < 20) return 1e9f;
  std::sort(gaps.begin(), gaps.end());
  return gaps[gaps.size() / 2];
}

// Runs a race between two stations to its end; the option is the node's third argument.
void RaceBoth(NodeProcess& host, NodeProcess& joiner) {
  ASSERT_NE(host.WaitFor("HOSTED"), "");
  ASSERT_NE(joiner.WaitFor("JOINED", std::chrono::seconds(30)), "");
  ASSERT_NE(host.WaitFor("RACING", std::chrono::seconds(40)), "");
  ASSERT_NE(joiner.WaitFor("RACING", std::chrono::seconds(40)), "");
  EXPECT_NE(host.WaitFor("DONE", std::chrono::seconds(200)), "");
  EXPECT_NE(joiner.WaitFor("DONE", std::chrono::seconds(60)), "");
  // Each then shows the network race's result screen.
  EXPECT_NE(host.WaitFor("SCREEN Menu_MultiResults", std::chrono::seconds(10)), "");
  EXPECT_NE(joiner.WaitFor("SCREEN Menu_MultiResults", std::chrono::seconds(10)), "");
}

class LanRace : public ::testing::Test {
 protected:
  uint16_t port = netduptest::FreeUdpPort();
};

TEST_F(LanRace, TwoStationsRaceThreeLapsSeeEachOtherAndShowTheSameResults) {
  NodeProcess host(GAME_LAN_RACE_NODE, std::to_string(port), false, "host");
  NodeProcess joiner(GAME_LAN_RACE_NODE, std::to_string(port), false, "join");
  RaceBoth(host, joiner);
  // Both result tables: the same two rows in the same order, both players with a time.
  const auto hostRows = Lines(host, "RESULT"), joinerRows = Lines(joiner, "RESULT");
  ASSERT_EQ(hostRows.size(), 2u);
  EXPECT_EQ(hostRows, joinerRows);
  for (const std::string& row : hostRows) EXPECT_EQ(row.find("0:00:00.00"), std::string::npos) << row;
  // Each sees the other's pod where the other has it, within a few metres.
  const auto h = Samples(host), j = Samples(joiner);
  EXPECT_LT(MedianGap(h, j), 8.0f);
  EXPECT_LT(MedianGap(j, h), 8.0f);
  // The joiner's shots start on the host's copy of its pod and hit the host's own pod there.
  EXPECT_FALSE(Lines(joiner, "FIRED").empty());
  bool hit = false;
  for (const std::string& line : Lines(host, "LOG missile")) hit |= line.find("hit entity Player1") != std::string::npos;
  EXPECT_TRUE(hit);
}

TEST_F(LanRace, ThroughLossAndLatencyTheRaceStillEndsWithEqualResults) {
  NodeProcess host(GAME_LAN_RACE_NODE, std::to_string(port), false, "host emulate");
  NodeProcess joiner(GAME_LAN_RACE_NODE, std::to_string(port), false, "join emulate");
  RaceBoth(host, joiner);
  const auto hostRows = Lines(host, "RESULT");
  ASSERT_EQ(hostRows.size(), 2u);
  EXPECT_EQ(hostRows, Lines(joiner, "RESULT"));
}

TEST_F(LanRace, AJoinerLostMidRaceLeavesTheHostRacingAndRankedLast) {
  NodeProcess host(GAME_LAN_RACE_NODE, std::to_string(port), false, "host");
  NodeProcess joiner(GAME_LAN_RACE_NODE, std::to_string(port), false, "join");
  ASSERT_NE(joiner.WaitFor("RACING", std::chrono::seconds(60)), "");
  ASSERT_NE(host.WaitFor("RACING", std::chrono::seconds(10)), "");
  ASSERT_NE(host.WaitFor("POS", std::chrono::seconds(10)), "");
  joiner.Kill();
  ASSERT_NE(host.WaitFor("DONE", std::chrono::seconds(200)), "");
  const auto rows = Lines(host, "RESULT");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].rfind("RESULT 0 Ann ", 0), 0u) << rows[0];
  EXPECT_EQ(rows[1].rfind("RESULT 1 Bob ", 0), 0u) << rows[1];
}

// The client went from that screen back to the multiplayer screen, told that its host left.
void ExpectToldTheHostLeft(const NodeProcess& joiner, const std::string& from) {
  const auto screens = Lines(joiner, "SCREEN");
  ASSERT_GE(screens.size(), 2u);
  EXPECT_EQ(screens[screens.size() - 2], from);
  EXPECT_EQ(screens.back(), "SCREEN Menu_Multi");
  EXPECT_EQ(Lines(joiner, "NOTICE"), std::vector<std::string>{"NOTICE THE HOST HAS LEFT THE GAME"});
}

// The same two stations played from the demo's menus by key presses: one hosts a game with a
// password, the other finds it in the list of LAN games, is refused with a wrong password and
// joins with the right one; both see both players in the room and the joiner's chat line, and
// the host has the joiner's pod; the host starts; both race, quit from the pause menu, see the
// result screen and leave for the multiplayer screen.
TEST_F(LanRace, TwoStationsHostJoinAndRaceFromTheMenus) {
  NodeProcess host(GAME_LAN_MENUS_NODE, std::to_string(port), false, "host");
  NodeProcess joiner(GAME_LAN_MENUS_NODE, std::to_string(port), false, "join");
  ASSERT_NE(host.WaitFor("SCREEN Menu_MultiRoom", std::chrono::seconds(30)), "");
  EXPECT_NE(joiner.WaitFor("JOIN REFUSED: WRONG PASSWORD", std::chrono::seconds(30)), "");
  ASSERT_NE(joiner.WaitFor("SCREEN Menu_MultiRoom", std::chrono::seconds(30)), "");
  ASSERT_NE(host.WaitFor("RACING Player1", std::chrono::seconds(40)), "");
  ASSERT_NE(joiner.WaitFor("RACING Player2", std::chrono::seconds(40)), "");
  EXPECT_NE(joiner.WaitFor("DONE", std::chrono::seconds(30)), "");
  EXPECT_NE(host.WaitFor("DONE", std::chrono::seconds(30)), "");
  for (NodeProcess* node : {&host, &joiner}) {
    // Every station listed both players in its room, and showed the joiner's line.
    EXPECT_FALSE(Lines(*node, "ROOM PILOT 1;PILOT 1").empty());
    EXPECT_EQ(Lines(*node, "CHAT"), std::vector<std::string>{"CHAT PILOT 1> HI"});
    // A player who quits a race sees its own row only: the race is ranked once every station
    // has run its laps.
    const auto rows = Lines(*node, "RESULT");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].rfind("RESULT PILOT 1 0:00:", 0), 0u) << rows[0];
  }
  // The joiner's pod, chosen as it came into the room, reached the host, which deals it.
  // (Its node on the host is made by the first of its attributes and its design to arrive.)
  const auto pods = Lines(host, "LOG pod");
  EXPECT_TRUE(std::any_of(pods.begin(), pods.end(), [](const std::string& line) {
    return line.find("definition ~vul.dff~vul~Module01~Module02~Module03~") != std::string::npos;
  }));
  const std::vector<std::string> screens = {"SCREEN menu_intro", "SCREEN menu_profile", "SCREEN Menu_Multi",
                                            "SCREEN Menu_MultiHost", "SCREEN Menu_MultiRoom", "SCREEN race",
                                            "SCREEN Menu_MultiResults", "SCREEN Menu_Multi"};
  EXPECT_EQ(Lines(host, "SCREEN"), screens);
  std::vector<std::string> joined = screens;
  joined[3] = "SCREEN Menu_MultiJoin";
  EXPECT_EQ(Lines(joiner, "SCREEN"), joined);
  for (NodeProcess* node : {&host, &joiner}) EXPECT_EQ(Lines(*node, "NOTICE"), std::vector<std::string>{"NOTICE nil"});
}

// The host leaves the game from its room: the joiner's room closes and it is back on the
// multiplayer screen, told that its host left.
TEST_F(LanRace, AClientWhoseHostLeavesTheRoomIsBackOnTheMultiplayerScreen) {
  NodeProcess host(GAME_LAN_MENUS_NODE, std::to_string(port), false, "host leaves room");
  NodeProcess joiner(GAME_LAN_MENUS_NODE, std::to_string(port), false, "join");
  ASSERT_NE(host.WaitFor("DONE", std::chrono::seconds(60)), "");
  ASSERT_NE(joiner.WaitFor("DONE", std::chrono::seconds(30)), "");
  ExpectToldTheHostLeft(joiner, "SCREEN Menu_MultiRoom");
  EXPECT_EQ(Lines(host, "NOTICE"), std::vector<std::string>{"NOTICE nil"});
}

// The host's program ends while both are in the room (its window closed): the joiner is told at
// once, not after the network's silence limit.
TEST_F(LanRace, AClientWhoseHostsProgramEndsIsBackOnTheMultiplayerScreen) {
  NodeProcess host(GAME_LAN_MENUS_NODE, std::to_string(port), false, "host closes");
  NodeProcess joiner(GAME_LAN_MENUS_NODE, std::to_string(port), false, "join");
  ASSERT_NE(host.WaitFor("DONE", std::chrono::seconds(60)), "");
  ASSERT_NE(joiner.WaitFor("DONE", std::chrono::seconds(10)), "");
  ExpectToldTheHostLeft(joiner, "SCREEN Menu_MultiRoom");
}

// The host quits the race and leaves the game while the joiner races on: the joiner's race ends
// and it is back on the multiplayer screen, told that its host left.
TEST_F(LanRace, AClientWhoseHostLeavesMidRaceIsBackOnTheMultiplayerScreen) {
  NodeProcess host(GAME_LAN_MENUS_NODE, std::to_string(port), false, "host leaves");
  NodeProcess joiner(GAME_LAN_MENUS_NODE, std::to_string(port), false, "join stays");
  ASSERT_NE(joiner.WaitFor("RACING Player2", std::chrono::seconds(60)), "");
  ASSERT_NE(host.WaitFor("DONE", std::chrono::seconds(30)), "");
  ASSERT_NE(joiner.WaitFor("DONE", std::chrono::seconds(30)), "");
  ExpectToldTheHostLeft(joiner, "SCREEN race");
}

}  // namespace
