#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "placementwriter/PlacementWriter.h"

namespace demodata {

// The objects of the demo track's events (a rock to drop, a mill and its pivot, a sliding block
// and a gate) with their collision and parameter files under OBJETS3D\Demo\, the jump's spline,
// and the track's segment file.
bool WriteDemoEvents(const std::string& folder);

// The name of the segment round the centre line's sample (and the path node on it).
std::string DemoSegmentName(size_t sample);

// The triggers and objects the demo track's scripts make their events with.
std::vector<placementwriter::PlacementRecord> DemoEventPlacements();

}  // namespace demodata
