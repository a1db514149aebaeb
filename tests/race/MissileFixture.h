#pragma once
#include <gtest/gtest.h>

#include "PodEntityFixture.h"
#include "ai/TPathNode.h"
#include "render/CosTable.h"
#include "core/FrameTime.h"
#include "demodata/DemoMissile.h"
#include "physics/TPhyMissile.h"
#include "physics/TPhyMissileLink.h"
#include "physics/TPhyPod.h"
#include "physics/TPhyRaceLink.h"
#include "race/TEntityMissile.h"
#include "race/TRaceLink.h"

namespace race_test {

// Pods and the demo rocket's missiles in a race without gravity, the race world's links to the
// physics installed; each frame runs the physics, then the entity pass.
class MissileRaceTest : public PodEntityTest {
 protected:
  MissileRaceTest() {
    InitCosTable();
    InstallRaceLink();
    EXPECT_TRUE(demodata::WriteDemoMissile(dir_.Path().string()));
  }
  ~MissileRaceTest() override {
    while (manager_.missiles.head) manager_.DeleteEntity(manager_.missiles.head->value->name.c_str());
    for (auto* n = gPathNodes.head; n; n = n->next) delete n->value;
    gPathNodes.Clear();
    gLaunchedMissiles.Clear();
    gTPhyRaceLink = nullptr;
    gTPhyMissileLink = nullptr;
    gFrameTime = 0;
  }

  TEntityMissile* Rocket(const char* name) {
    auto* missile = static_cast<TEntityMissile*>(manager_.CreateEntity(kEntityMissile, name, "Rocket.dff", "Rocket",
                                                                        kEntityPhysicsFrame));
    EXPECT_NE(missile->GetPhyMissile(), nullptr);
    return missile;
  }
  // A pod with its physical pod at the position, looking along -y.
  TEntityPod* PodAt(const char* name, gfx::V3d position) {
    TEntityPod* pod = Pod(name);
    gfx::Matrix m = gfx::IdentityMatrix();
    m.pos = position;
    Physics(pod)->SetMatrix(m);
    pod->position[0] = position;
    return pod;
  }
  TPathNode* Node(gfx::V3d position, TPathNode* after = nullptr) {
    auto* node = new TPathNode;
    node->position[0] = position.x;
    node->position[1] = position.y;
    node->position[2] = position.z;
    gPathNodes.Append(node);
    if (after) {
      after->successors.Append(node);
      node->predecessors.Append(after);
    }
    return node;
  }
  void Frames(int count, float dt) {
    gFrameTime = dt;
    for (int i = 0; i < count; ++i) {
      gTPhyWorld->AdvanceTime(dt);
      gTPhyWorld->Simulate();
      manager_.Update(dt);
    }
  }
};

}  // namespace race_test
