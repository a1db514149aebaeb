#include "demodata/DemoPath.h"

#include <vector>

#include "core/NameHash.h"
#include "demodata/DemoEvents.h"
#include "demodata/DemoTrack.h"
#include "pathwriter/PathWriter.h"

namespace demodata {

namespace {
constexpr float kNodeHeight = 1;   // above the road, where the pods hover
constexpr float kRespawnHeight = 3;  // a respawned pod starts this far above its node
// Wanted speeds, km/h: slower where the centre line bends (its outward direction leaves the x axis).
constexpr int16_t kStraightSpeed = 250;
constexpr int16_t kBendSpeed = 180;
}  // namespace

std::string DemoPathFile() {
  const std::vector<Sample> line = CentreLine();
  const auto count = static_cast<int32_t>(line.size());
  std::vector<pathwriter::PathNodeRecord> nodes;
  for (int32_t i = 0; i < count; ++i) {
    pathwriter::PathNodeRecord node;
    const gfx::V3d p = line[static_cast<size_t>(i)].point;
    node.id = i + 1;
    node.position = {p.x, p.y + kNodeHeight, p.z};
    node.up = {0, kRespawnHeight, 0};
    node.speed = line[static_cast<size_t>(i)].outward.z == 0 ? kStraightSpeed : kBendSpeed;
    node.predecessors = {(i + count - 1) % count + 1};
    node.successors = {(i + 1) % count + 1};
    const uint64_t segment = NameHash64(DemoSegmentName(static_cast<size_t>(i)).c_str());
    node.segmentLow = static_cast<uint32_t>(segment);
    node.segmentHigh = static_cast<uint32_t>(segment >> 32);
    nodes.push_back(node);
  }
  return pathwriter::PathFile(nodes);
}

}  // namespace demodata
