#include "demodata/DemoPlacement.h"

#include <vector>

#include "placementwriter/PlacementWriter.h"

namespace demodata {

namespace {
using placementwriter::PlacementRecord;

// The track's origin stands 4 units above the road, 40 units before the start line (z = 40 from
// the origin), in the middle of the start straight.
constexpr float kRoad = -4;
constexpr float kLine = 40;
}  // namespace

std::string DemoPlacementFile() {
  std::vector<PlacementRecord> records;
  for (int i = 0; i < 8; ++i) {
    const float side = (i & 1) ? 4.0f : -4.0f;
    PlacementRecord start = PlacementRecord::Start(i + 1, {side, kRoad, kLine - 6 - 8.0f * static_cast<float>(i / 2)});
    // A pod's top is its at axis and its nose is along -up: it looks along +z, up the straight.
    start.right = {1, 0, 0};
    start.up = {0, 0, -1};
    start.at = {0, 1, 0};
    records.push_back(start);
  }
  records.push_back(PlacementRecord::Trigger("check_1", 0, {0, kRoad + 3, kLine + 1}, {20, 6, 2}));
  return placementwriter::PlacementFile(records);
}

}  // namespace demodata
