// A LAN race of the demo between four stations, each a copy of the game in a process of its own
// on loopback, headless, their pods driven by the computer. One lap and no shots, so that four
// processes race within the suite's means on a small machine.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "game/LanRaceReport.h"
#include "game/LanStations.h"
#include "netdup/FreePort.h"

namespace {

// The nodes' game clocks run at twice the real pace (LanNode.h).
constexpr long long kGamePace = 2;

// The race time at the end of a result row ("RESULT <row> <name> H:MM:SS.cc"), in ms; 0 for none.
int64_t RaceTimeMs(const std::string& row) {
  int h = 0, m = 0, s = 0, cs = 0;
  if (std::sscanf(row.c_str() + row.rfind(' ') + 1, "%d:%d:%d.%d", &h, &m, &s, &cs) != 4) return 0;
  return ((h * 60LL + m) * 60 + s) * 1000 + cs * 10;
}

// The lines of the station that hold the text.
size_t Count(const netduptest::NodeProcess& node, const std::string& text) {
  const auto lines = node.Lines();
  return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != line.npos; });
}

// The player number a station races as, from its "RACING <pod> <player>" line; 0 before.
int Player(const netduptest::NodeProcess& node) {
  const auto lines = lanreport::Lines(node.Lines(), "RACING ");
  return lines.empty() ? 0 : std::atoi(lines[0].substr(lines[0].rfind(' ') + 1).c_str());
}

TEST(LanStations, FourStationsRaceALapSeeEachOtherAndShowTheSameResults) {
  constexpr int kCount = 4;
  // Cid's window loses the focus at "go"; Dan opens the pause menu a couple of seconds in, leaves it
  // open a few seconds and quits the race there, and his station stays in the game.
  lanstations::TStations stations(GAME_LAN_RACE_NODE, netduptest::FreeUdpPort(), kCount, "laps=1",
                                  {"", "", "unfocused", "quit"});
  ASSERT_TRUE(stations.AllReach("RACING", std::chrono::seconds(90)));
  ASSERT_TRUE(stations.AllReach("DONE", std::chrono::seconds(240)));
  EXPECT_EQ(lanreport::Lines(stations.nodes[2]->Lines(), "UNFOCUSED").size(), 1u);
  EXPECT_EQ(lanreport::Lines(stations.nodes[3]->Lines(), "QUIT").size(), 1u);
  // Dan's race ran on under his pause menu, as the others' did: his race clock at the game clock's
  // pace (twice the real one's), and his pod on its way.
  const auto pause = lanreport::Lines(stations.nodes[3]->Lines(), "PAUSE ");
  ASSERT_EQ(pause.size(), 1u);
  long long open = 0, raced = 0, metres = 0;
  ASSERT_EQ(std::sscanf(pause[0].c_str(), "PAUSE %lld %lld %lld", &open, &raced, &metres), 3);
  EXPECT_GE(raced, open) << pause[0];
  EXPECT_GT(metres, 10) << pause[0];
  // Every station ranks the four players alike: the three who finished, each with a race time (Cid's
  // race went on without the focus), and Dan, who quit, last, without one. Dan sees the same ranking
  // once the finishers' results are in.
  const auto rows = lanreport::Lines(stations.nodes[0]->Lines(), "RESULT");
  ASSERT_EQ(rows.size(), static_cast<size_t>(kCount));
  for (int i = 0; i < kCount - 1; ++i) {
    const std::string name = lanstations::kNames[i];
    int found = 0;
    for (const std::string& row : rows) found += row.find(" " + name + " ") != std::string::npos;
    EXPECT_EQ(found, 1) << name;
  }
  // Each finisher's race time on its own clock, which a window without the focus stops nowhere:
  // a lap of the same path at the same pace takes about as long on every station.
  int64_t slowest = 0;
  for (int i = 0; i < kCount - 1; ++i) slowest = std::max(slowest, RaceTimeMs(rows[i]));
  for (int i = 0; i < kCount - 1; ++i) EXPECT_GT(RaceTimeMs(rows[i]), slowest / 2) << rows[i];
  EXPECT_EQ(rows.back(), "RESULT 3 Dan -");
  for (const std::string& row : rows) EXPECT_EQ(row.find("0:00:00.00"), std::string::npos) << row;
  for (int i = 1; i < kCount - 1; ++i) EXPECT_EQ(lanreport::Lines(stations.nodes[i]->Lines(), "RESULT"), rows);
  EXPECT_EQ(lanreport::Lines(stations.nodes[3]->Lines(), "RESULT"), rows);
  // Dan's pod left the others' races as he quit: dead there, neither shown nor in anybody's way
  // (the three others' races went on to their end past it). His own last report is when he quit.
  const int dan = Player(*stations.nodes[3]);
  const auto danOwn = lanreport::Samples(stations.nodes[3]->Lines());
  ASSERT_FALSE(danOwn.empty());
  for (int v = 0; v < kCount - 1; ++v) {
    size_t after = 0;
    for (const lanreport::TSample& s : lanreport::Samples(stations.nodes[v]->Lines())) {
      if (s.ms < danOwn.back().ms + 3000) continue;
      ++after;
      EXPECT_EQ(s.pods.count(dan), 0u) << lanstations::kNames[v] << " still has Dan's pod " << s.ms - danOwn.back().ms
                                       << " ms after he quit";
      if (s.pods.count(dan)) break;
    }
    EXPECT_GT(after, 0u) << lanstations::kNames[v];
  }
  // Each station that raced to the end shows every other's pod where its owner has it, within a few
  // metres.
  for (int v = 0; v < kCount - 1; ++v) {
    const auto seen = lanreport::Samples(stations.nodes[v]->Lines());
    for (int o = 0; o < kCount - 1; ++o) {
      if (o == v) continue;
      const std::vector<float> gaps = lanreport::Gaps(seen, lanreport::Samples(stations.nodes[o]->Lines()));
      ASSERT_GE(gaps.size(), 20u);
      EXPECT_LT(lanreport::Percentile(gaps, 0.5), 8.0f);
    }
  }
}

// Three stations race a lap with unequal loads and stops. Cid's race starts and loads 45 s late, after
// the host's race began (the host waits 15 s for his start, then 15 s for his track), and his program
// stops for 20 s meanwhile; it stops again for 12 s once he races. Bob's program stops for 20 s as his
// race begins (a debugger, a closed lid) and wakes. Only the host's bounds decide, never the network's
// own, quicker give-up on a station that answers nothing: the host races on without waiting for Cid,
// who then races from where the others are, his race clock counting from the host's "go", and takes
// Bob out once he has said nothing for 15 s, telling him why: Bob is back on the multiplayer screen,
// told that there was no answer for 15 s, never that the host left. Ann and Cid finish and rank
// alike, Bob last without a time: the host's table and Cid's, whose race began after Bob was out,
// lose Bob alike.
TEST(LanStations, ALateStationRacesAndAStoppedOneIsDroppedAndToldWhy) {
  using namespace std::chrono_literals;
  using Clock = std::chrono::steady_clock;
  lanstations::TStations stations(GAME_LAN_RACE_NODE, netduptest::FreeUdpPort(), 3, "laps=1", {"", "", "late=45"});
  netduptest::NodeProcess& ann = *stations.nodes[0];
  netduptest::NodeProcess& bob = *stations.nodes[1];
  netduptest::NodeProcess& cid = *stations.nodes[2];
  ASSERT_NE(cid.WaitFor("DEALT", 90s), "");
  cid.Signal(SIGSTOP);
  std::this_thread::sleep_for(20s);
  cid.Signal(SIGCONT);
  ASSERT_NE(ann.WaitFor("RACING", 90s), "");
  ASSERT_NE(bob.WaitFor("RACING", 30s), "");
  bob.Signal(SIGSTOP);
  const auto bobStopped = Clock::now();
  ASSERT_NE(cid.WaitFor("RACING", 90s), "");
  cid.Signal(SIGSTOP);
  const auto cidStopped = Clock::now();
  std::this_thread::sleep_until(bobStopped + 20s);
  bob.Signal(SIGCONT);
  std::this_thread::sleep_until(cidStopped + 12s);
  cid.Signal(SIGCONT);
  EXPECT_EQ(Count(ann, "still loading"), 0u) << "Cid dropped as he loaded";
  ASSERT_TRUE(stations.AllReach("SCREEN", std::chrono::seconds(240)));
  bob.WaitFor("NOTICE", 10s);
  EXPECT_EQ(lanreport::Lines(bob.Lines(), "NOTICE"),
            std::vector<std::string>{"NOTICE CONNECTION LOST: NO ANSWER FOR 15 S"});
  EXPECT_EQ(lanreport::Lines(bob.Lines(), "SCREEN"), std::vector<std::string>{"SCREEN Menu_Multi"});
  const auto rows = lanreport::Lines(ann.Lines(), "RESULT");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows.back(), "RESULT 2 Bob -");
  for (int i = 0; i < 2; ++i) EXPECT_GT(RaceTimeMs(rows[i]), 0) << rows[i];
  EXPECT_EQ(lanreport::Lines(cid.Lines(), "RESULT"), rows);
  // Cid's race counts from the host's "go", as the others' do: his race time is the session's time
  // from Ann's "go" to his finish, at the nodes' game clock's pace, whenever his own "go" came.
  const auto annGo = lanreport::Lines(ann.Lines(), "GO ");
  const auto cidLate = lanreport::Lines(cid.Lines(), "LOG the race went ");
  const auto cidFinish = lanreport::Lines(cid.Lines(), "FINISH ");
  ASSERT_EQ(annGo.size(), 1u);
  ASSERT_EQ(cidFinish.size(), 1u);
  long long wentMs = 0, annFirstFrameMs = 0, raceMs = 0, finishedMs = 0;
  ASSERT_EQ(std::sscanf(annGo[0].c_str(), "GO %lld %lld", &wentMs, &annFirstFrameMs), 2);
  // Ann's race runs from her "go": she waits there for no station still loading.
  EXPECT_LT(annFirstFrameMs, 5000) << annGo[0];
  ASSERT_EQ(std::sscanf(cidFinish[0].c_str(), "FINISH %lld %lld", &raceMs, &finishedMs), 2);
  EXPECT_NEAR(raceMs, kGamePace * (finishedMs - wentMs), 300) << cidFinish[0];
  ASSERT_EQ(cidLate.size(), 1u);
  EXPECT_GT(std::atoll(cidLate[0].c_str() + 18), 10000) << cidLate[0];
  for (netduptest::NodeProcess* node : {&ann, &cid}) {
    EXPECT_TRUE(lanreport::Lines(node->Lines(), "NOTICE").empty());
    EXPECT_EQ(lanreport::Lines(node->Lines(), "SCREEN"), std::vector<std::string>{"SCREEN Menu_MultiResults"});
  }
  // Bob's pod left Ann's race: once Bob is awake again (the host dropped him 5 s before), it is not
  // shown there.
  EXPECT_FALSE(lanreport::Lines(ann.Lines(), "LOG NetPlayer " + std::to_string(Player(bob)) + " left the race.").empty());
  const long long bobAwakeMs =
      std::chrono::duration_cast<std::chrono::milliseconds>((bobStopped + 20s).time_since_epoch()).count();
  size_t after = 0;
  for (const lanreport::TSample& sample : lanreport::Samples(ann.Lines())) {
    if (sample.ms < bobAwakeMs) continue;
    ++after;
    ASSERT_EQ(sample.pods.count(Player(bob)), 0u) << "Bob's pod still shown " << sample.ms - bobAwakeMs << " ms after";
  }
  EXPECT_GT(after, 0u);
}

// Through the emulation device at 5% loss and 100 ms latency, the station racing as player 2 is
// killed a few seconds into the race: its number is not the last, so the players after it keep
// theirs only if the race keeps them. Its pod leaves the others' race, which they finish; every
// one of them ranks the lost player last, without a race time, and the others alike.
TEST(LanStations, ThroughLossAndLatencyThreeFinishAfterTheFourthIsLostAndRankItLast) {
  constexpr int kCount = 4;
  lanstations::TStations stations(GAME_LAN_RACE_NODE, netduptest::FreeUdpPort(), kCount, "laps=1 emulate");
  ASSERT_TRUE(stations.AllReach("POS", std::chrono::seconds(90)));
  auto lost = std::find_if(stations.nodes.begin(), stations.nodes.end(), [](auto& node) { return Player(*node) == 2; });
  ASSERT_NE(lost, stations.nodes.end());
  const std::string lostName = lanstations::kNames[lost - stations.nodes.begin()];
  std::this_thread::sleep_for(std::chrono::seconds(3));
  (*lost)->Kill();
  stations.nodes.erase(lost);
  ASSERT_TRUE(stations.AllReach("DONE", std::chrono::seconds(240)));
  const auto rows = lanreport::Lines(stations.nodes[0]->Lines(), "RESULT");
  ASSERT_EQ(rows.size(), static_cast<size_t>(kCount));
  EXPECT_EQ(rows.back(), "RESULT 3 " + lostName + " -");
  for (auto& node : stations.nodes) {
    EXPECT_EQ(lanreport::Lines(node->Lines(), "RESULT"), rows);
    EXPECT_FALSE(lanreport::Lines(node->Lines(), "LOG NetPlayer 2 left the race.").empty());
    // The station's line lost some of what it received.
    const auto lost = lanreport::Lines(node->Lines(), "LOST ");
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_NE(lost[0], "LOST 0");
  }
}

}  // namespace
