// The player's pod of the demo race pushed sideways into a wall: the contact names the side that
// touches, and the demo's sparks spray from that side's emitter for their short run.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/DemoRaceFixture.h"
#include "gfx/Particles.h"
#include "phys/Body.h"
#include "physics/TPhyPod.h"
#include "race/TEntityPod.h"
#include "sfx/TSFXManager.h"
#include "sfx/TSFX_ParticleSystem.h"
#include "sfx/TSFX_Sparks.h"

namespace {

class WallSparks : public gametest::DemoRace {};

TEST_F(WallSparks, APodScrapingAWallSpraysSparksFromTheTouchingSide) {
  StartDemoRace({{"SFX\\sfx_sparks.lua", gametest::DemoFile("SFX/sfx_sparks.lua")},
                 {"SFX\\spark.ini", gametest::DemoFile("SFX/spark.ini")}});
  Go();
  auto* pod = static_cast<TEntityPod*>(gTEntityManager->player1);
  auto* sparks = dynamic_cast<TSFX_Sparks*>(gTSFXManager->FindSFX("sparks_Player1_no name"));
  ASSERT_NE(sparks, nullptr) << "the track script gives the player's pod its sparks";
  ASSERT_TRUE(sparks->sides[0] && sparks->sides[1]);
  EXPECT_EQ(sparks->sides[0]->IsReady() || sparks->sides[1]->IsReady(), false) << "nothing touches on the grid";

  // Push the pod along its body's +x (its left) until a wall stops it.
  TPhyPod* body = pod->GetPhyPod();
  gfx::Matrix m;
  pod->phyObject->GetMatrix(&m);
  const phys::Vec3 push{m.right.x * 15, m.right.y * 15, m.right.z * 15};
  int touched = 0;
  for (int frame = 0; frame < 150 && !touched; ++frame) {
    for (phys::Body* b : {body->parts.front(), body->hoverBody}) b->SetLinearVelocity(push);
    Frames(1);
    touched = pod->lastHitSide;
  }
  ASSERT_EQ(touched, kSideLeft) << "the wall met the pod's +x side";
  TSFX_ParticleSystem* left = sparks->sides[1];
  EXPECT_EQ(left->active, 1);
  EXPECT_EQ(left->shownWhileRunning, 1);
  // The spray shows within the next frames, whatever the bounce off the wall does meanwhile.
  bool shown = false;
  int32_t flying = 0;
  for (int frame = 0; frame < 5; ++frame) {
    Frames(1);
    shown = shown || left->IsReady();
    flying = std::max(flying, gfx::ParticleAtomicGetCount(left->particleAtomic));
  }
  EXPECT_TRUE(shown) << "drawn";
  EXPECT_FALSE(sparks->sides[0]->IsReady()) << "the other side stays dark";
  EXPECT_GT(flying, 0) << "sparks fly";
  // Contacts are told when they begin: away from the wall the spray runs out after its 300 ms.
  for (int frame = 0; frame < 5; ++frame) {
    for (phys::Body* b : {body->parts.front(), body->hoverBody}) b->SetLinearVelocity({-push.x, -push.y, -push.z});
    Frames(1);
  }
  for (phys::Body* b : {body->parts.front(), body->hoverBody}) b->SetLinearVelocity({});
  Frames(30);
  EXPECT_FALSE(left->IsReady()) << "run out";
}

}  // namespace
