#pragma once
#include <cstdint>

#include "gfx/Vector.h"

namespace gfx {
class World;
}
namespace phys {
class Body;
}

// What a segment test found: where along the segment, the triangle's normal, and the track part
// its material names, with that part's hover flag and kind.
struct TPhySegmentResult {
  float fraction = 0;
  gfx::V3d normal;
  int32_t hoverFlag = 1;
  int32_t kind = 6;
  phys::Body* part = nullptr;
};

// Tests segments against the track's collision world; each hit triangle leads to the track part
// named like its material, lower-cased, with "_Object".
class TPhyTrackSegmentTester {
 public:
  explicit TPhyTrackSegmentTester(gfx::World* world) : world(world) {}

  // 1 on a hit whose part is known, else 0.
  int TestSegment(gfx::V3d start, gfx::V3d end, TPhySegmentResult* result) const;
  // TestSegment from origin to origin + direction × length (direction of unit length).
  static int TestRay(const TPhyTrackSegmentTester* tester, const float origin[4], const float direction[4],
                     float length, TPhySegmentResult* result);

  gfx::World* world;
};
