// A LAN race of the demo between four stations, each a copy of the game in a process of its own
// on loopback, headless, their pods driven by the computer. One lap and no shots, so that four
// processes race within the suite's means on a small machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/LanRaceReport.h"
#include "game/LanStations.h"
#include "netdup/FreePort.h"

namespace {

TEST(LanStations, FourStationsRaceALapSeeEachOtherAndShowTheSameResults) {
  constexpr int kCount = 4;
  lanstations::TStations stations(GAME_LAN_RACE_NODE, netduptest::FreeUdpPort(), kCount, "laps=1");
  ASSERT_TRUE(stations.AllReach("RACING", std::chrono::seconds(90)));
  ASSERT_TRUE(stations.AllReach("DONE", std::chrono::seconds(240)));
  // Every station ranks the four players alike, each with a race time.
  const auto rows = lanreport::Lines(stations.nodes[0]->Lines(), "RESULT");
  ASSERT_EQ(rows.size(), static_cast<size_t>(kCount));
  for (int i = 0; i < kCount; ++i) {
    const std::string name = lanstations::kNames[i];
    int found = 0;
    for (const std::string& row : rows) found += row.find(" " + name + " ") != std::string::npos;
    EXPECT_EQ(found, 1) << name;
  }
  for (const std::string& row : rows) EXPECT_EQ(row.find("0:00:00.00"), std::string::npos) << row;
  for (auto& node : stations.nodes) EXPECT_EQ(lanreport::Lines(node->Lines(), "RESULT"), rows);
  // Each station shows every other's pod where its owner has it, within a few metres.
  for (auto& viewer : stations.nodes) {
    const auto seen = lanreport::Samples(viewer->Lines());
    for (auto& owner : stations.nodes) {
      if (owner == viewer) continue;
      const std::vector<float> gaps = lanreport::Gaps(seen, lanreport::Samples(owner->Lines()));
      ASSERT_GE(gaps.size(), 20u);
      EXPECT_LT(lanreport::Percentile(gaps, 0.5), 8.0f);
    }
  }
}

}  // namespace
