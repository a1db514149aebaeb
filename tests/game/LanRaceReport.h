#pragma once
// What the LAN race nodes report, read back by the tests and the benchmark that run them.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace lanreport {

// A race node says READY once it has started the whole demo game, which the sanitizer build on a
// loaded machine takes a minute or more to do: the limit only tells a node that hangs.
constexpr std::chrono::seconds kGameStart{180};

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

// How far the viewer shows the owner's pod from where the owner has it at the same moment, while
// the owner races (it has run fewer than that many laps): at each of the viewer's moments, the
// owner's position then, on the straight line between its two reports around the moment (100 ms
// apart). The copy's lag behind its owner (the owner's frame, the way over the network, the
// viewer's frame) counts in full, as the player sees it. A pod that has finished stands still
// until the last one has, and its copy is then where it is: in a race of many, where the first
// wait long for the last, those moments would make up much of the count.
inline std::vector<float> MomentGaps(const std::vector<TSample>& viewer, const std::vector<TSample>& owner,
                                     int laps) {
  std::vector<float> gaps;
  size_t next = 0;  // the owner's first report after the moment; the viewer's moments only grow
  for (const TSample& v : viewer) {
    while (next < owner.size() && owner[next].ms <= v.ms) ++next;
    if (next == 0 || next == owner.size() || owner[next].laps >= laps) continue;
    const auto seen = v.pods.find(owner[next].local);
    if (seen == v.pods.end()) continue;
    const TSample& a = owner[next - 1];
    const TSample& b = owner[next];
    const TPoint& pa = a.pods.at(a.local);
    const TPoint& pb = b.pods.at(b.local);
    const float t = static_cast<float>(v.ms - a.ms) / static_cast<float>(b.ms - a.ms);
    gaps.push_back(Distance(seen->second, TPoint{pa.x + t * (pb.x - pa.x), pa.y + t * (pb.y - pa.y),
                                                 pa.z + t * (pb.z - pa.z)}));
  }
  return gaps;
}

// How fast the station's own pod went between each two of its reports while it raced (fewer than
// that many laps run), in metres per second of real time.
inline std::vector<float> Speeds(const std::vector<TSample>& samples, int laps) {
  std::vector<float> speeds;
  for (size_t i = 1; i < samples.size(); ++i) {
    const TSample& a = samples[i - 1];
    const TSample& b = samples[i];
    if (b.laps >= laps || b.ms <= a.ms) continue;
    speeds.push_back(Distance(a.pods.at(a.local), b.pods.at(b.local)) * 1000.0f / static_cast<float>(b.ms - a.ms));
  }
  return speeds;
}

// How far the viewer shows the owner's pod from the path the owner drove: at each of the viewer's
// moments, the distance to the nearest point of the owner's path (its reports joined by straight
// lines) in the window of that many milliseconds around the moment. The copy is given the owner's
// state once per frame of the owner and takes it at its own next frame, so on a machine whose frames
// last long it lags further behind along the path (Gaps measures that lag as a distance); off the
// path it is only where it drifts, or where it stands while the owner goes on for longer than the
// window.
inline std::vector<float> PathGaps(const std::vector<TSample>& viewer, const std::vector<TSample>& owner,
                                   long long windowMs) {
  std::vector<float> gaps;
  for (const TSample& v : viewer) {
    float best = 1e9f;
    for (size_t i = 0; i + 1 < owner.size(); ++i) {
      const TSample& a = owner[i];
      const TSample& b = owner[i + 1];
      if (b.ms < v.ms - windowMs || a.ms > v.ms + windowMs) continue;
      const auto seen = v.pods.find(a.local);
      if (seen == v.pods.end()) continue;
      const TPoint& p = seen->second;
      const TPoint& pa = a.pods.at(a.local);
      const TPoint& pb = b.pods.at(b.local);
      const float dx = pb.x - pa.x, dy = pb.y - pa.y, dz = pb.z - pa.z;
      const float length2 = dx * dx + dy * dy + dz * dz;
      float t = length2 > 0 ? ((p.x - pa.x) * dx + (p.y - pa.y) * dy + (p.z - pa.z) * dz) / length2 : 0;
      t = std::clamp(t, 0.0f, 1.0f);
      best = std::min(best, Distance(p, TPoint{pa.x + t * dx, pa.y + t * dy, pa.z + t * dz}));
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

// A station's "STATS" line: processor and real time from "go" to the race's end, the session's
// traffic meanwhile, and the frames the station ran (it sends its pod's state once a frame).
struct TStats {
  long long cpuMs = 0, realMs = 0, sent = 0, received = 0, frames = 0;
};

inline bool Stats(const std::vector<std::string>& lines, TStats* stats) {
  for (const std::string& line : lines)
    if (std::sscanf(line.c_str(), "STATS %lld %lld %lld %lld %lld", &stats->cpuMs, &stats->realMs, &stats->sent,
                    &stats->received, &stats->frames) == 5)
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
