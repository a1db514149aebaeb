#include "demodata/DemoPlacement.h"

#include <array>
#include <vector>

#include "demodata/DemoEvents.h"

namespace demodata {

namespace {
using placementwriter::PlacementRecord;

// The track's origin stands 4 units above the road, 40 units before the start line (z = 40 from
// the origin), in the middle of the start straight.
constexpr float kRoadY = -4;
constexpr float kLine = 40;
}  // namespace

std::string DemoPlacementFile() { return placementwriter::PlacementFile(DemoPlacementRecords()); }

std::vector<PlacementRecord> DemoPlacementRecords() {
  std::vector<PlacementRecord> records;
  for (int i = 0; i < 8; ++i) {
    const float side = (i & 1) ? 4.0f : -4.0f;
    PlacementRecord start = PlacementRecord::Start(i + 1, {side, kRoadY, kLine - 6 - 8.0f * static_cast<float>(i / 2)});
    // A pod's top is its at axis and its nose is along -up: it looks along +z, up the straight.
    start.right = {1, 0, 0};
    start.up = {0, 0, -1};
    start.at = {0, 1, 0};
    records.push_back(start);
  }
  // Checkpoints round the lap, 12 units deep so that no pod jumps one in a frame. Checkpoint 1
  // stands past the start area (the start node on the line and the two nodes after it), where a
  // lap would restart the count; the others stand on the far bend, the back straight and the
  // near bend.
  const struct {
    const char* name;
    std::array<float, 3> position;
    std::array<float, 3> size;
  } checkpoints[] = {
      {"check_1", {0, kRoadY + 3, kLine + 70}, {20, 6, 12}},
      {"check_2", {-60, kRoadY + 3, kLine + 160}, {12, 6, 20}},
      {"check_3", {-120, kRoadY + 3, kLine}, {20, 6, 12}},
      {"check_4", {-60, kRoadY + 3, kLine - 160}, {12, 6, 20}},
  };
  for (const auto& c : checkpoints) records.push_back(PlacementRecord::Trigger(c.name, 0, c.position, c.size));
  for (PlacementRecord& r : DemoEventPlacements()) records.push_back(r);
  return records;
}

}  // namespace demodata
