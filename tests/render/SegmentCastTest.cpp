/*
 * Tests the ray and triangle intersection and the segment cast built around three sources: the
 * triangle in gSegmentTriangle, a caller's candidate list and the world in gSegmentCastWorld. The
 * cast reports through the gSegment globals, where gSegmentHitKind is 0, 1 or 2 for these sources
 * and 3 for a miss. Its return value is the index of the candidate hit, and -1 otherwise, so a -1
 * can still come with a hit. A hit also sets gSegmentTriangle, which feeds the next cast unless it
 * is cleared.
 */
#include "render/SegmentCast.h"

#include <gtest/gtest.h>

#include "gfx/KitPtr.h"
#include "modelwriter/ModelWriter.h"

namespace {
using gfx::V3d;

// A triangle in the plane z = 0 facing up, and its record.
struct Ground {
  V3d corners[3] = {{-10, -10, 0}, {10, -10, 0}, {0, 10, 0}};
  gfx::CollisionTriangle record;
  explicit Ground(float z = 0) {
    for (V3d& c : corners) c.z = z;
    record.normal = {0, 0, 1};
    record.point = corners[0];
    // The record points into this object's own corners, so the Ground must outlive each copy of
    // its record.
    for (int i = 0; i < 3; ++i) record.vertices[i] = &corners[i];
  }
};

class SegmentCast : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tests leave both globals pointing at their own locals, which are gone by the time the next
    // one starts.
    gSegmentCastWorld = nullptr;
    gSegmentTriangle = nullptr;
  }
};

TEST(RayTriangle, BothFacesAndTheParallelThreshold) {
  Ground g;
  float t = 0;
  EXPECT_EQ(IntersectRayTriangle({0, 0, 5}, {0, 0, -1}, g.corners[0], g.corners[1], g.corners[2], &t), 1);
  EXPECT_NEAR(t, 5, 1e-6f);
  EXPECT_EQ(IntersectRayTriangle({0, 0, -5}, {0, 0, 1}, g.corners[0], g.corners[1], g.corners[2], &t), 1);  // back face
  EXPECT_EQ(IntersectRayTriangle({0, 0, 5}, {0, 0, 1}, g.corners[0], g.corners[1], g.corners[2], &t), 1);
  EXPECT_NEAR(t, -5, 1e-6f);  // behind the origin counts too
  EXPECT_EQ(IntersectRayTriangle({0, 0, 5}, {1, 0, 0}, g.corners[0], g.corners[1], g.corners[2], &t), 0);
  // |det| = 400 * |d.z|: just under 0.0001 misses, just over hits.
  const float dz = 0.0001f / 400;
  EXPECT_EQ(IntersectRayTriangle({0, 0, 1e-7f}, gfx::Normalize({1, 0, -dz * 0.5f}), g.corners[0], g.corners[1],
                                 g.corners[2], &t),
            0);
  // Starting 1e-7 up and falling 5e-7 per unit, the ray meets the plane after 0.2, well inside the
  // triangle.
  EXPECT_EQ(IntersectRayTriangle({0, 0, 1e-7f}, gfx::Normalize({1, 0, -dz * 2}), g.corners[0], g.corners[1],
                                 g.corners[2], &t),
            1);
  EXPECT_EQ(IntersectRayTriangle({20, 0, 5}, {0, 0, -1}, g.corners[0], g.corners[1], g.corners[2], &t), 0);
}

TEST_F(SegmentCast, TheFirstTriangleIsHitEvenBeyondTheSegmentEnd) {
  Ground g;
  gSegmentTriangle = &g.record;
  EXPECT_EQ(IntersectSegmentTriangle({0, 0, 10}, {0, 0, 5}, nullptr, 0), -1);
  EXPECT_EQ(gSegmentHit, 1);
  EXPECT_EQ(gSegmentHitKind, 0);
  // The segment runs 5 down from z = 10, so the plane lies at 10 / 5 = 2 segment lengths.
  EXPECT_NEAR(gSegmentHitFraction, 2, 1e-6f);
  EXPECT_NEAR(gSegmentHitPoint.z, 0, 1e-5f);
  EXPECT_EQ(gSegmentTriangle, &g.record);
}

TEST_F(SegmentCast, CandidatesInListOrderWhateverTheirDistance) {
  Ground far(-8), near(-2), beside;
  // Moving the corners moves the record's vertices too, as it points at them; its plane stays z =
  // 0.
  for (V3d& c : beside.corners) c.x += 100;
  const gfx::CollisionTriangle candidates[3] = {beside.record, far.record, near.record};
  // The first candidate is missed and the second is taken at 0.8, although the third would be met
  // at 0.2.
  EXPECT_EQ(IntersectSegmentTriangle({0, 0, 0}, {0, 0, -10}, candidates, 3), 1);
  EXPECT_EQ(gSegmentHitKind, 1);
  EXPECT_EQ(gSegmentTriangle, &candidates[1]);
  EXPECT_NEAR(gSegmentHitFraction, 0.8f, 1e-6f);
  EXPECT_NEAR(gSegmentHitPoint.z, -8, 1e-5f);
  // Seen from behind, a candidate is hit as well.
  gSegmentTriangle = nullptr;
  // The index counts from the pointer passed in, so candidates[2] is reported as 0.
  EXPECT_EQ(IntersectSegmentTriangle({0, 0, -10}, {0, 0, 0}, candidates + 2, 1), 0);
}

TEST_F(SegmentCast, AMissReportsNothingAndZeroLengthIsAMiss) {
  Ground g;
  const gfx::CollisionTriangle candidates[1] = {g.record};
  EXPECT_EQ(IntersectSegmentTriangle({50, 0, 1}, {50, 0, -1}, candidates, 1), -1);
  EXPECT_EQ(gSegmentHit, 0);
  EXPECT_EQ(gSegmentHitKind, 3);
  gSegmentTriangle = &g.record;
  EXPECT_EQ(IntersectSegmentTriangle({0, 0, 1}, {0, 0, 1}, candidates, 1), -1);
  EXPECT_EQ(gSegmentHit, 0);
  EXPECT_EQ(gSegmentHitKind, 3);
}

// A world of two stacked floors, z = 0 facing up and z = -5.
struct TwoFloors {
  std::vector<gfx::Material*> materials{gfx::Material::Create()};
  gfx::KitPtr<gfx::World> world;
  TwoFloors() {
    modelwriter::WorldSpec spec;
    for (float z : {0.0f, -5.0f}) {
      // Each floor's indices start at its own first vertex: 0 for the upper floor, 4 for the
      // lower.
      const auto base = static_cast<uint32_t>(spec.vertices.size());
      spec.vertices.insert(spec.vertices.end(), {{-10, -10, z}, {10, -10, z}, {10, 10, z}, {-10, 10, z}});
      spec.triangles.push_back({{base, base + 1, base + 2}, 0});
      spec.triangles.push_back({{base, base + 2, base + 3}, 0});
    }
    spec.materials = materials;
    world.reset(modelwriter::BuildWorld(spec, 1));
  }
  // This body runs before the members are destroyed, so the creator's reference is given up while
  // the world still stands.
  ~TwoFloors() { gfx::Material::Destroy(materials[0]); }
};

TEST_F(SegmentCast, TheWorldWalkPullsTheHitBack) {
  TwoFloors floors;
  gSegmentCastWorld = floors.world.get();
  EXPECT_EQ(IntersectSegmentTriangle({1, 2, 5}, {1, 2, -5}, nullptr, 0), -1);
  EXPECT_EQ(gSegmentHit, 1);
  EXPECT_EQ(gSegmentHitKind, 2);
  // The floor lies at 0.5 of the segment; 0.005 is taken off, which leaves the hit point 0.05
  // above it.
  EXPECT_NEAR(gSegmentHitFraction, 0.495f, 1e-6f);
  EXPECT_NEAR(gSegmentHitPoint.z, 5 - 0.495f * 10, 1e-5f);
  // A world hit is reported through a global copy, not through a record of the caller's as with
  // the other two sources.
  EXPECT_EQ(gSegmentTriangle, &gSegmentTriangleCopy);
  EXPECT_NEAR(gSegmentTriangleCopy.normal.z, 1, 1e-6f);
  ASSERT_NE(gSegmentHitSector, nullptr);
  EXPECT_EQ(gSegmentHitSector->GetWorld(), floors.world.get());

  // Unlike the first-triangle test, the walk stops at the segment's end.
  gSegmentTriangle = nullptr;
  // Had the last hit been left in gSegmentTriangle, it would count here, at 5 / 4 = 1.25 of the
  // segment.
  EXPECT_EQ(IntersectSegmentTriangle({1, 2, 5}, {1, 2, 1}, nullptr, 0), -1);
  EXPECT_EQ(gSegmentHit, 0);
  EXPECT_EQ(gSegmentHitKind, 3);
}

TEST_F(SegmentCast, BackFacesDoNotStopTheWalk) {
  TwoFloors floors;
  gSegmentCastWorld = floors.world.get();
  // From below: the lower floor's back face is met first, the walk goes on, the upper floor's
  // back face too; the nearest met is kept.
  EXPECT_EQ(IntersectSegmentTriangle({1, 2, -10}, {1, 2, 10}, nullptr, 0), -1);
  EXPECT_EQ(gSegmentHitKind, 2);
  // The lower floor is met at 5 / 20 = 0.25 and the upper at 0.5. The pull back is a fixed 0.005
  // of the segment, not a share of the fraction.
  EXPECT_NEAR(gSegmentHitFraction, 0.25f - 0.005f, 1e-6f);
}

}  // namespace
