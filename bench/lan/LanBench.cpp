// LAN races of the demo track between 2, 4 and 8 stations, each station a copy of the game in a
// process of its own on loopback, headless, its pod driven by the computer. One race per station
// count; side by side, per station: the bytes its session sent and received per second, the
// processor time it spent per second of race (the game's clock, twice the real one's pace), the
// frames it ran per second (it sends its pod's state once a frame), how far it shows the other
// stations' pods from where their owners have them at the same moment while they race (median
// and 95th percentile, metres), and how far from the path their owners drove within a second of
// the moment (the whole race); and the pods' median speed while they race, as the distances grow
// with it. The goal: at 8 stations the distance no worse than at 2, and the processor time per
// station at most twice the 2-station figure.
// Each station of a LAN race runs on a machine of its own, its frames paced by its display; here
// they share one, and a node left to run frames as fast as it can measures how fast its share of
// the processors spins rather than the work of a race second, and lags the more the more of them
// share it. So each node shows its frames as on a display of 60 refreshes a second of the race's
// clock with vertical sync.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "game/LanRaceReport.h"
#include "game/LanStations.h"
#include "netdup/FreePort.h"

namespace {

// The nodes' game clock runs at twice the real one's pace; their races run three laps.
constexpr double kPace = 2;
constexpr int kLaps = 3;
// The refreshes a second of each station's display.
constexpr int kDisplayRate = 60;

void BM_LanRace(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    lanstations::TStations stations(GAME_LAN_RACE_NODE, netduptest::FreeUdpPort(), count,
                                    "fps=" + std::to_string(kDisplayRate));
    if (!stations.AllReach("RACING", std::chrono::seconds(120)) ||
        !stations.AllReach("DONE", std::chrono::seconds(600))) {
      state.SkipWithError("the race did not end on every station");
      return;
    }
    double sent = 0, received = 0, cpu = 0, frames = 0;
    std::vector<float> gaps, offPath, speeds;
    bool sameResults = true;
    const auto results = lanreport::Lines(stations.nodes[0]->Lines(), "RESULT");
    for (auto& node : stations.nodes) {
      lanreport::TStats stats;
      if (!lanreport::Stats(node->Lines(), &stats) || stats.realMs <= 0) {
        state.SkipWithError("a station reported no figures");
        return;
      }
      const double seconds = static_cast<double>(stats.realMs) * 0.001;
      sent += static_cast<double>(stats.sent) / seconds;
      received += static_cast<double>(stats.received) / seconds;
      cpu += static_cast<double>(stats.cpuMs) * 0.001 / (seconds * kPace);
      frames += static_cast<double>(stats.frames) / seconds;
      sameResults &= lanreport::Lines(node->Lines(), "RESULT") == results;
      const auto seen = lanreport::Samples(node->Lines());
      const auto speed = lanreport::Speeds(seen, kLaps);
      speeds.insert(speeds.end(), speed.begin(), speed.end());
      for (auto& owner : stations.nodes) {
        if (owner == node) continue;
        const auto driven = lanreport::Samples(owner->Lines());
        const auto g = lanreport::MomentGaps(seen, driven, kLaps);
        gaps.insert(gaps.end(), g.begin(), g.end());
        const auto p = lanreport::PathGaps(seen, driven, 1000);
        offPath.insert(offPath.end(), p.begin(), p.end());
      }
    }
    if (!sameResults || results.size() != static_cast<size_t>(count)) {
      state.SkipWithError("the stations' results differ");
      return;
    }
    state.counters["sent_B/s"] = sent / count;
    state.counters["recv_B/s"] = received / count;
    state.counters["cpu_s/race_s"] = cpu / count;
    state.counters["frames/s"] = frames / count;
    state.counters["gap_median_m"] = lanreport::Percentile(gaps, 0.5);
    state.counters["gap_p95_m"] = lanreport::Percentile(gaps, 0.95);
    state.counters["off_path_median_m"] = lanreport::Percentile(offPath, 0.5);
    state.counters["off_path_p95_m"] = lanreport::Percentile(offPath, 0.95);
    state.counters["speed_median_m/s"] = lanreport::Percentile(speeds, 0.5);
  }
}

BENCHMARK(BM_LanRace)->Arg(2)->Arg(4)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
