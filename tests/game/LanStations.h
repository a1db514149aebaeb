#pragma once
// Several stations of a LAN race of the demo, each a LAN race node in a process of its own on
// loopback: the first hosts and starts the race once all have joined; the others join without
// firing; every station takes the options given (words of the node's role, such as "laps=1"),
// and each station its own words of `own`, by station, where given. Read by the tests and by the
// benchmark that races them.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "game/LanRaceReport.h"
#include "netdup/NodeProcess.h"

namespace lanstations {

// The players' names, by station.
inline const char* const kNames[] = {"Ann", "Bob", "Cid", "Dan", "Eve", "Fay", "Gus", "Hal"};
constexpr int kMaxStations = 8;

class TStations {
 public:
  TStations(const std::string& program, uint16_t port, int count, const std::string& options = "",
            const std::vector<std::string>& own = {}) {
    for (int i = 0; i < count && i < kMaxStations; ++i) {
      std::string role = i == 0 ? "host stations=" + std::to_string(count) : "join calm";
      role += std::string(" name=") + kNames[i] + (options.empty() ? "" : " " + options);
      if (static_cast<size_t>(i) < own.size() && !own[i].empty()) role += " " + own[i];
      nodes.push_back(std::make_unique<netduptest::NodeProcess>(program, std::to_string(port), false, role.c_str(),
                                                                lanreport::kGameStart));
    }
  }

  // Reads every station's lines until each has sent a line starting so, or the time is up; true
  // when every one has. Reading all of them in turn keeps any one station from blocking on a full
  // pipe while another is waited for.
  bool AllReach(const std::string& prefix, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      bool all = true;
      for (size_t i = 0; i < nodes.size(); ++i) {
        if (Reached(*nodes[i], prefix)) continue;
        all = false;
        nodes[i]->WaitFor(prefix, std::chrono::milliseconds(20));
      }
      if (all) return true;
      if (std::chrono::steady_clock::now() >= end) return false;
    }
  }

  std::vector<std::unique_ptr<netduptest::NodeProcess>> nodes;

 private:
  static bool Reached(const netduptest::NodeProcess& node, const std::string& prefix) {
    for (const std::string& line : node.Lines())
      if (line.rfind(prefix, 0) == 0) return true;
    return false;
  }
};

}  // namespace lanstations
