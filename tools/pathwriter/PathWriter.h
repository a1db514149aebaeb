#pragma once
// Writer of path network files (.che): a node count, the node records, one link record per node
// and a trailer text.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pathwriter {

struct PathNodeRecord {
  int32_t id = 0;
  std::array<float, 3> position{};
  std::array<float, 3> up{0, 1, 0};
  int16_t speed = 0;
  uint32_t segmentLow = 0;  // the segment name's hash, or 0, 0 for none
  uint32_t segmentHigh = 0;
  std::vector<int32_t> predecessors;
  std::vector<int32_t> successors;
};

constexpr size_t kNodeRecordSize = 38;

// The bytes of a path file holding the nodes, with the trailer "Chunk de test".
std::string PathFile(const std::vector<PathNodeRecord>& nodes);
// The same with any count in the count field and any trailer text, for bad files.
std::string PathFile(const std::vector<PathNodeRecord>& nodes, int32_t count, const std::string& trailer);

}  // namespace pathwriter
