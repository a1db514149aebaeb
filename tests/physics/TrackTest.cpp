/*
 * Checks how a track loaded from a collision file manages its part bodies and how rays find them.
 * Loading leaves the parts without collision; the first world step makes the hover parts solid,
 * and SelectPartSet switches the parts whose names carry a lap tag. Rays measure against the
 * bodies or, once collisionWorld is set, against that world, whose material names lead back to a
 * part. The last test covers the ray and sphere arithmetic on its own.
 */
#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "core/NameHash.h"
#include "physics/TPhyRayController.h"
#include "physics/TPhyTrack.h"
#include "physics/TPhyTrackSegmentTester.h"
#include "render/RpNamePlugins.h"
#include "gfx/Material.h"
#include "gfx/World.h"
#include "modelwriter/ModelWriter.h"

namespace {

using physics_test::PhysicsTest;
using phyfixtures::ColPart;

// Builds a part from a floor surface at height z. A hoverFlag of 1 makes the part solid at the
// track's first step; with 0 it stays without collision.
ColPart Floor(const char* name, int hoverFlag, float z = 0) {
  ColPart part;
  part.name = name;
  part.hoverFlag = hoverFlag;
  part.surface = phys::SerializeCompactSurface(phyfixtures::FloorSurface(20, z));
  return part;
}

class Track : public PhysicsTest {
 protected:
  TPhyTrack* Load(const std::vector<ColPart>& parts) {
    Write("CIRCUITS/T/col.col", phyfixtures::ColFile(parts));
    TPhyTrackParams p = Params("T");
    p.FlagDImmobilite = 1;
    // The returned pointer is only borrowed: track_ owns the track, and a second Load would
    // replace it.
    track_ = std::make_unique<TPhyTrack>(p, "CIRCUITS\\T\\col.col", gTPhyWorld, nullptr);
    return track_.get();
  }
  ~Track() override { track_.reset(); }
  std::unique_ptr<TPhyTrack> track_;
};

TEST_F(Track, PartSetsSwitchTaggedPartsByLap) {
  TPhyTrack* t = Load({Floor("road", 1), Floor("gate_1st__3rd_", 1), Floor("gate_2nd_", 1), Floor("wall_4th_", 0)});
  // There is one entry per tag, not per part: the untagged road has none, while "gate_1st__3rd_"
  // has two, sets 1 and 3, both pointing at the same body.
  ASSERT_EQ(t->partSets.size(), 4u);
  EXPECT_EQ(t->partSets[0].set, 1);
  EXPECT_EQ(t->partSets[1].set, 3);
  EXPECT_EQ(t->partSets[1].body, t->parts[1]);
  phys::Body* road = t->parts[0];
  phys::Body* oneThree = t->parts[1];
  phys::Body* two = t->parts[2];
  phys::Body* four = t->parts[3];
  for (phys::Body* b : t->parts) EXPECT_FALSE(b->IsCollisionDetectionEnabled());
  struct Case {
    int n;
    bool oneThreeOn, twoOn, fourOn;
  };
  // Selecting n switches off the parts tagged n + 1 and switches the other tagged parts on. For a
  // part with two tags one match is enough: with n = 0 the part tagged 1 and 3 is off, although
  // its tag 3 does not match. With n = 4 the set is 5, which no part carries, so the three tagged
  // parts are on.
  const Case cases[] = {{0, false, true, true}, {1, true, false, true}, {2, false, true, true},
                        {3, true, true, false}, {4, true, true, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(t->SelectPartSet(c.n), 1);
    EXPECT_EQ(t->currentSet, c.n + 1);
    EXPECT_EQ(oneThree->IsCollisionDetectionEnabled(), c.oneThreeOn) << c.n;
    EXPECT_EQ(two->IsCollisionDetectionEnabled(), c.twoOn) << c.n;
    EXPECT_EQ(four->IsCollisionDetectionEnabled(), c.fourOn) << c.n;
    EXPECT_FALSE(road->IsCollisionDetectionEnabled()) << "untagged parts wait for the first step";
  }
}

TEST_F(Track, FirstStepMakesTheHoverPartsSolid) {
  TPhyTrack* t = Load({Floor("road", 1), Floor("deco", 0), Floor("gate_2nd_", 1)});
  // Switches the part tagged 2nd off before any step has run, so that the step has a selection to
  // override.
  t->SelectPartSet(1);
  EXPECT_EQ(gTPhyWorld->track, t);
  Run(0.01f);
  EXPECT_EQ(t->firstStep, 0);
  EXPECT_TRUE(t->parts[0]->IsCollisionDetectionEnabled());
  EXPECT_FALSE(t->parts[1]->IsCollisionDetectionEnabled());
  EXPECT_TRUE(t->parts[2]->IsCollisionDetectionEnabled());  // the first step wins over the selection
  // Once the first step is over, a selection holds.
  t->SelectPartSet(1);
  EXPECT_FALSE(t->parts[2]->IsCollisionDetectionEnabled());
  t->parts[0]->EnableCollisionDetection(false);
  // Called directly to show that the switching on happens once: firstStep is 0 by now, so a road
  // turned off by hand stays off.
  t->BeforeStep();
  EXPECT_FALSE(t->parts[0]->IsCollisionDetectionEnabled());
}

TEST_F(Track, PartsAreFoundByBodyName) {
  TPhyTrack* t = Load({Floor("road", 1), Floor("Loop", 1)});
  // The body name is the part name plus "_Object", and the lookup respects capitals.
  EXPECT_EQ(t->FindPart("road_Object"), t->parts[0]);
  EXPECT_EQ(t->FindPart("Loop_Object"), t->parts[1]);
  EXPECT_EQ(t->FindPart("loop_Object"), nullptr);
  EXPECT_EQ(t->FindPart("road"), nullptr);
  const uint64_t key = NameHash64("Loop_Object");
  // The key is the 64-bit hash of the full body name, suffix included, passed as its low and high
  // halves.
  EXPECT_EQ(t->FindPartByKey(HashLow(key), HashHigh(key)), t->parts[1]);
  EXPECT_EQ(t->FindPartByKey(1, 2), nullptr);
}

TEST_F(Track, ABodyDroppedOnTheTrackComesToRestAndRaysMeasureTheSurface) {
  TPhyTrack* t = Load({Floor("road", 1, 2.0f)});
  TPhyObject* crate = Cube("crate", {1, 1, 6});
  Run(3.0f);
  // The surface lies at 2 and the cube's half height is 0.5, so its centre settles at 2.5.
  EXPECT_NEAR(crate->parts[0]->Pose().position.z, 2.5f, 0.02);
  EXPECT_LT(crate->GetSpeed(), 0.1f);
  TPhyObject* probe = Cube("probe", {-7.5f, 3.25f, 30.125f});
  // Keeps the probe from falling, so that the ray starts at the height given above.
  probe->parts[0]->EnableSimulation(false);
  std::unique_ptr<TPhyRayController> ray(probe->CreateRayController(0, 0, -1, 0, 0, 0, 1, 0, 1e20f, 1e20f, 0, 100,
                                                                    1, 1, 1, 0, 0, probe->parts[0]));
  ASSERT_EQ(ray->CastRay(), 1);
  // From 30.125 down to the surface at 2, well within the ray's length of 100.
  EXPECT_NEAR(ray->hitDistance, 28.125f, 1e-4);
  EXPECT_EQ(ray->hitPart, t->parts[0]);
}

// A collision world of one square at height z whose material carries the given name.
gfx::World* CollisionWorld(const char* materialName, float z) {
  // A static local runs the attach on the first call only; later calls reuse its result, as the
  // plugin can be attached once per process.
  static const int attached = RpMaterialNamePluginAttach();
  EXPECT_EQ(attached, 1);
  modelwriter::WorldSpec spec;
  spec.vertices = {{-20, -20, z}, {20, -20, z}, {20, 20, z}, {-20, 20, z}};
  spec.triangles = {{{0, 1, 2}, 0}, {{0, 2, 3}, 0}};
  gfx::Material* material = gfx::Material::Create();
  RpMaterialSetName(material, materialName);
  spec.materials = {material};
  gfx::World* world = modelwriter::BuildWorld(spec, 8);
  gfx::Material::Destroy(material);  // the world holds its own reference
  return world;
}

TEST_F(Track, RaysFollowTheCollisionWorldToThePartItsMaterialNames) {
  TPhyTrack* t = Load({Floor("road", 1, 0.0f), Floor("Loop", 1, -50.0f)});
  // A kind set by hand, so that the shapeCode read after the cast can be traced to this part's
  // record.
  static_cast<TPhyPartRecord*>(t->parts[0]->ClientData())->kind = 3;
  TPhyObject* probe = Cube("probe", {0, 0, 10});
  probe->parts[0]->EnableSimulation(false);
  std::unique_ptr<TPhyRayController> ray(probe->CreateRayController(0, 0, -1, 0, 0, 0, 1, 0, 1e20f, 1e20f, 0, 20,
                                                                    1, 1, 1, 0, 0, probe->parts[0]));
  gfx::World* road = CollisionWorld("ROAD", 2.0f);  // the surface lies above the body's own mesh
  t->collisionWorld = road;
  ASSERT_EQ(ray->CastRay(), 1);
  // The material name is lowered before the part is looked up: "ROAD" leads to the body
  // "road_Object".
  EXPECT_EQ(ray->hitPart, t->parts[0]);
  EXPECT_EQ(ray->shapeCode, 3);
  EXPECT_NEAR(ray->hitDistance, 8.0f - 0.005f * 20, 1e-4);  // a world hit stands 0.005 of the segment off

  TPhySegmentResult result;
  const TPhyTrackSegmentTester tester(road);
  EXPECT_EQ(tester.TestSegment({0, 0, 10}, {0, 0, 0}, &result), 1);
  // Squared, so the test accepts a normal facing up or down.
  EXPECT_NEAR(result.normal.z * result.normal.z, 1.0f, 1e-5);
  EXPECT_EQ(tester.TestSegment({50, 0, 10}, {50, 0, 0}, &result), 0);
  // After a miss the result reads no part and kind 6, though the same object has just been used
  // for a hit.
  EXPECT_EQ(result.part, nullptr);
  EXPECT_EQ(result.kind, 6);

  gfx::World* loop = CollisionWorld("Loop", 2.0f);  // a part name that keeps its capitals is not found
  t->collisionWorld = loop;
  EXPECT_EQ(ray->CastRay(), 0);
  EXPECT_EQ(ray->hitPart, nullptr);
  // The track lives until the fixture ends, so it must let go of the worlds before they are
  // destroyed.
  t->collisionWorld = nullptr;
  gfx::World::Destroy(road);
  gfx::World::Destroy(loop);
}

TEST(RaySphere, ReportsSurfacesWithinOneUnitAlongTheRay) {
  const float dir[3] = {1, 0, 0};
  const float origin[3] = {0, 0, 0};
  struct Case {
    const char* what;
    float centre[3];
    float radius;
    float expected;
  };
  // The last argument scales the distance. In the first case the near surface lies at 1.2 - 0.5 =
  // 0.7, giving 7; from inside, the far side counts, 0.2 + 0.5 = 0.7. A surface at 2 - 0.5 = 1.5
  // or 0.3 + 1 = 1.3 lies beyond 1 and gives 0, the same value as a miss.
  const Case cases[] = {
      {"near surface ahead", {1.2f, 0, 0}, 0.5f, 0.7f * 10},
      {"surface beyond 1.0", {2.0f, 0, 0}, 0.5f, 0},
      {"line passes outside", {0.5f, 2, 0}, 0.5f, 0},
      {"sphere behind", {-2, 0, 0}, 0.5f, 0},
      {"origin inside, far side near", {0.2f, 0, 0}, 0.5f, 0.7f * 10},
      {"origin inside, far side beyond 1.0", {0.3f, 0, 0}, 1.0f, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(RaySphere(c.centre, c.radius, origin, dir, 10), c.expected, 1e-5) << c.what;
}

}  // namespace
