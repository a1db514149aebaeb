#pragma once
// What the LAN race nodes report, read back by the tests and the benchmark that run them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace lanreport {

struct TPoint {
  float x = 0, y = 0, z = 0;
};

// One "POS" line: the machine's monotonic time, the local pod's laps, and every pod as the station
// has it, by player number; local is the station's own player.
struct TSample {
  long long ms = 0;
  int laps = 0;
  int local = 0;
  std::map<int, TPoint> pods;
};

inline std::vector<TSample> Samples(const std::vector<std::string>& lines) {
  std::vector<TSample> samples;
  for (const std::string& line : lines) {
    if (line.rfind("POS ", 0) != 0) continue;
    std::istringstream in(line.substr(4));
    TSample s;
    if (!(in >> s.ms >> s.laps)) continue;
    int player;
    TPoint p;
    while (in >> player >> p.x >> p.y >> p.z) {
      if (s.pods.empty()) s.local = player;
      s.pods[player] = p;
    }
    if (!s.pods.empty()) samples.push_back(s);
  }
  return samples;
}

inline float Distance(const TPoint& a, const TPoint& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// How far the viewer shows the owner's pod from where the owner has it, at each of the viewer's
// moments: the nearest of the owner's own reports within 300 ms of the moment (the copy lags the
// states it is given, and its follower leads them by its velocity). The reports of two processes
// are matched by the machine's monotonic clock, which both read.
inline std::vector<float> Gaps(const std::vector<TSample>& viewer, const std::vector<TSample>& owner) {
  std::vector<float> gaps;
  for (const TSample& v : viewer) {
    float best = 1e9f;
    for (const TSample& o : owner) {
      const auto seen = v.pods.find(o.local);
      if (seen != v.pods.end() && std::llabs(o.ms - v.ms) <= 300)
        best = std::min(best, Distance(seen->second, o.pods.at(o.local)));
    }
    if (best < 1e9f) gaps.push_back(best);
  }
  return gaps;
}

// The value below which that share (0 to 1) of the values lie; 1e9 for none.
inline float Percentile(std::vector<float> values, double share) {
  if (values.empty()) return 1e9f;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

// A station's "STATS" line: processor and real time from "go" to the race's end, and the session's
// traffic meanwhile.
struct TStats {
  long long cpuMs = 0, realMs = 0, sent = 0, received = 0;
};

inline bool Stats(const std::vector<std::string>& lines, TStats* stats) {
  for (const std::string& line : lines)
    if (std::sscanf(line.c_str(), "STATS %lld %lld %lld %lld", &stats->cpuMs, &stats->realMs, &stats->sent,
                    &stats->received) == 4)
      return true;
  return false;
}

// The lines that start so.
inline std::vector<std::string> Lines(const std::vector<std::string>& all, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : all)
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  return found;
}

}  // namespace lanreport
