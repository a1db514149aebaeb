/*
 * Builds a pod from model, collision and parameter files, moves its physical body and checks where
 * the visible model lands. SyncFrameFromPhysics has to carry the body's place and rotation over to
 * the model and its shadow, allowing for a box whose centre is not the model's origin.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "EntityFixture.h"
#include "physics/TPhyPod.h"
#include "physics/TPhyWorld.h"
#include "race/TEntityPod.h"
#include "tools/phyfixtures/PhyFixtures.h"

namespace {

// A pod built from its files (model, collision box, parameters) in a world without gravity.
class PodFrame : public EntityFixture {
 protected:
  void SetUp() override {
    EntityFixture::SetUp();
    // The world must exist before a pod is built, as the pod's constructor makes its physical body
    // in it.
    gTPhyWorld = new TPhyWorld;
    gTPhyWorld->CreateEnvironment(0, 0, 0);
  }
  void TearDown() override {
    // The pod goes first because its body belongs to the world deleted next; the base tear-down
    // comes last.
    pod.reset();
    delete gTPhyWorld;
    gTPhyWorld = nullptr;
    EntityFixture::TearDown();
  }

  std::unique_ptr<TEntityPod> pod;
};

// The model's origin sits where the collision box puts it: the physical pod's place less its box
// centre, for the model and its shadow alike.
TEST_F(PodFrame, TheModelFollowsThePhysicalPodLessItsBoxCentre) {
  std::filesystem::create_directories(dir.Path() / "PODS" / "vul");
  WriteModel((dir.Path() / "PODS" / "vul" / "vul.dff").string());
  // The box runs from 0 to 1 in z, so its middle lies 0.5 above the model's origin. A centred box
  // would hide a missing offset.
  dir.Write("PODS/vul/vul.COL",
            phyfixtures::ColFile({phyfixtures::ColPart::Box("vul", {-1, -2, 0}, {1, 2, 1}, 0, kPodPartKind)}));
  dir.Write("PODS/vul/vul.INI",
            phyfixtures::IniText({{"Masse", "1"}, {"JumpMasse", "1"}, {"RayDirectionZ", "-1"}, {"LongueurRayons", "2"},
                                  {"RessortRaideur", "10"}, {"RessortLongueur", "0.1"}, {"VitesseMax", "300"}}));
  pod = std::make_unique<TEntityPod>(kEntityPod, "Pod1", "vul.dff", "", 0);
  TPhyPod* phy = pod->GetPhyPod();
  ASSERT_NE(phy, nullptr);
  ASSERT_NE(pod->clump, nullptr);
  pod->shadowClump = gfx::Clump::Create();
  pod->shadowClump->SetFrame(gfx::Frame::Create());

  // The quarter turn makes the frame's right axis differ from the unturned one, so a copy of the
  // position alone would fail.
  gfx::Matrix place = gfx::RotationMatrix({0, 0, 1}, 90);
  place.pos = {5, 6, 7};
  phy->SetMatrix(place);
  pod->SyncFrameFromPhysics();
  gfx::Matrix m;
  // The matrix is read back from the body, so the expected place follows what the physics holds
  // and not what was asked for.
  phy->GetMatrix(&m);
  gfx::V3d c;
  phy->GetCenter(&c);
  ASSERT_GT(gfx::Length(c), 0.1f) << "a box off its origin";
  // The centre is in the pod's own axes and must be turned into the world before it is taken off.
  // For a body at z = 7 with a centre of (0, 0, 0.5), the model's origin comes to z = 6.5.
  const gfx::V3d expected = m.pos - (m.right * c.x + m.up * c.y + m.at * c.z);
  for (gfx::Clump* model : {pod->clump, pod->shadowClump}) {
    const gfx::Matrix& frame = model->GetFrame()->GetMatrix();
    EXPECT_NEAR(frame.pos.x, expected.x, 1e-4);
    EXPECT_NEAR(frame.pos.y, expected.y, 1e-4);
    EXPECT_NEAR(frame.pos.z, expected.z, 1e-4);
    EXPECT_NEAR(frame.right.y, m.right.y, 1e-4) << "turned with the pod";
  }
}

}  // namespace
