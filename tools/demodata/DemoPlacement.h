#pragma once
#include <string>
#include <vector>

#include "placementwriter/PlacementWriter.h"

namespace demodata {

// The demo track's placement file for every single-machine mode: eight start positions in two
// columns behind the start line, facing up the start straight, and four checkpoints round the lap.
// Positions are relative to the track world's origin.
std::string DemoPlacementFile();
// Its records, for tests that place more.
std::vector<placementwriter::PlacementRecord> DemoPlacementRecords();

}  // namespace demodata
