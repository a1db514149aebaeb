// The pods' wall probes over a track's collision world. A program of its own: it attaches the
// material-name plugin, which a process can attach only once.
#include <gtest/gtest.h>

#include <cmath>

#include "PodFixture.h"
#include "render/CosTable.h"
#include "render/RpNamePlugins.h"
#include "gfx/Material.h"
#include "gfx/World.h"
#include "modelwriter/ModelWriter.h"
#include "physics/TPhyTrack.h"

namespace {

using physics_test::PodTest;
using phyfixtures::ColPart;

class PodTrackProbes : public PodTest {
 protected:
  PodTrackProbes() { InitCosTable(); }
  ~PodTrackProbes() override {
    pods_.clear();
    track_.reset();
    gfx::World::Destroy(world_);
  }

  // A track of two parts whose collision world holds two upright squares across world +z: a
  // wall ("wall_up") at z 5 on the +x side and a road surface at z 3 on the -x side.
  void LoadTrack() {
    ASSERT_EQ(RpMaterialNamePluginAttach(), 1);
    std::vector<ColPart> parts;
    for (const char* name : {"wall_up", "road"}) {
      ColPart part = ColPart::Box(name, {-1, -1, -1}, {1, 1, 1}, name[0] == 'r' ? 1 : 0);
      part.position = {0, -50, 0};  // the bodies lie out of the way; the probes see the world
      parts.push_back(part);
    }
    Write("CIRCUITS/T/col.col", phyfixtures::ColFile(parts));
    TPhyTrackParams p = Params("T");
    p.FlagDImmobilite = 1;
    track_ = std::make_unique<TPhyTrack>(p, "CIRCUITS\\T\\col.col", gTPhyWorld, nullptr);

    modelwriter::WorldSpec spec;
    spec.vertices = {{0, -5, 5}, {20, -5, 5}, {20, 5, 5}, {0, 5, 5}, {-20, -5, 3}, {0, -5, 3}, {0, 5, 3}, {-20, 5, 3}};
    // Wound so that the wall's normal faces the pod.
    spec.triangles = {{{0, 2, 1}, 0}, {{0, 3, 2}, 0}, {{4, 6, 5}, 1}, {{4, 7, 6}, 1}};
    for (const char* name : {"WALL_UP", "Road"}) {
      gfx::Material* material = gfx::Material::Create();
      RpMaterialSetName(material, name);
      spec.materials.push_back(material);
    }
    world_ = modelwriter::BuildWorld(spec, 8);
    for (gfx::Material* material : spec.materials) gfx::Material::Destroy(material);
    track_->collisionWorld = world_;
  }

  std::unique_ptr<TPhyTrack> track_;
  gfx::World* world_ = nullptr;
};

TEST_F(PodTrackProbes, ProbesTestTheTracksCollisionWorldAndItsPartKinds) {
  LoadTrack();
  // Nose along world +z, top along +y: the first probe turns toward +x, onto the wall.
  gfx::Matrix m = gfx::IdentityMatrix();
  m.up = {0, 0, -1};
  m.at = {0, 1, 0};
  TPhyPod* pod = Pod("Pod", 0, m);
  ASSERT_NE(pod->trackTester, nullptr);
  float distance = -1, wallAngle = -1;
  EXPECT_EQ(pod->ProbeObstacles(20, 20, &distance, &wallAngle), 2) << "the road is no wall";
  EXPECT_EQ(wallAngle, 90) << "met head-on";
  // The second probe hit last, and its distance is the one given (a world hit stands 0.005 of
  // the segment off).
  EXPECT_NEAR(distance, 3 / std::cos(20 / 57.2957795f) - 0.005f * 20, 0.01f);

  EXPECT_EQ(pod->ProbeObstacles(2, 20, &distance, &wallAngle), 0) << "out of reach";
  EXPECT_EQ(distance, 0);
}

}  // namespace
