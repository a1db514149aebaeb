/*
 * Casts a segment through the render code's globals and maps the triangle it hits to a track part
 * by material name. The world goes in and the hit comes out through those globals, so one test
 * must finish before another starts.
 */
#include "physics/TPhyTrackSegmentTester.h"

#include <cctype>
#include <string>

#include "render/RpNamePlugins.h"
#include "render/SegmentCast.h"
#include "gfx/World.h"
#include "gfx/WorldSector.h"
#include "phys/Body.h"
#include "physics/TPhyObject.h"
#include "physics/TPhyTrack.h"
#include "physics/TPhyWorld.h"

// The result is reset first, so a failed test leaves the defaults and a null part, not an earlier
// hit.
int TPhyTrackSegmentTester::TestSegment(gfx::V3d start, gfx::V3d end, TPhySegmentResult* result) const {
  *result = TPhySegmentResult{};
  gSegmentCastWorld = world;
  // Cleared so that a triangle left by an earlier cast is not taken for this one's.
  gSegmentTriangle = nullptr;
  IntersectSegmentTriangle(start, end, nullptr, 0);
  if (!gSegmentHit || !gSegmentHitSector || !gSegmentTriangle) return 0;
  const gfx::WorldSector& sector = *gSegmentHitSector;
  const int32_t index = gSegmentTriangle->index;
  if (index < 0 || size_t(index) >= sector.triangles.size()) return 0;
  const auto& materials = sector.GetWorld()->Materials();
  const uint16_t material = sector.triangles[size_t(index)].material;
  const char* name = material < materials.size() ? RpMaterialGetName(materials[material]) : nullptr;
  if (!name || !gTPhyWorld || !gTPhyWorld->track) return 0;
  std::string partName(name);
  // Material "Road01" looks up "road01_Object". The cast matters because tolower is undefined for
  // negative characters.
  for (char& c : partName) c = char(std::tolower(static_cast<unsigned char>(c)));
  phys::Body* part = gTPhyWorld->track->FindPart((partName + "_Object").c_str());
  if (!part) return 0;
  const auto* record = static_cast<const TPhyPartRecord*>(part->ClientData());
  result->part = part;
  result->hoverFlag = record->hoverFlag;
  result->kind = record->kind;
  // A fraction of the whole segment, so a ray's caller multiplies it by the length.
  result->fraction = gSegmentHitFraction;
  result->normal = gSegmentTriangle->normal;
  return 1;
}

int TPhyTrackSegmentTester::TestRay(const TPhyTrackSegmentTester* tester, const float o[4], const float d[4],
                                    float length, TPhySegmentResult* result) {
  return tester->TestSegment({o[0], o[1], o[2]}, {o[0] + d[0] * length, o[1] + d[1] * length, o[2] + d[2] * length},
                             result);
}
