#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/NameHash.h"
#include "physics/TPhyPod.h"
#include "physics/TPhyWorld.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "race/TPodModule.h"
#include "race/TTrack.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "tools/phyfixtures/PhyFixtures.h"

namespace race_test {

// Pods of a race held at a fake clock: the race's entity manager, a track without files and a
// physics world without gravity, in a data folder of their own.
class PodEntityTest : public ::testing::Test {
 protected:
  PodEntityTest() : cwd_(dir_.Path()) {
    gTPhyWorld = new TPhyWorld;
    gTPhyWorld->CreateEnvironment(0, 0, 0);
    gTEntityManager = &manager_;
    gTrack = &track_;
    track_.podCount = 8;
  }
  ~PodEntityTest() override {
    for (auto* node = manager_.pods.head; node; node = node->next) node->value = nullptr;
    manager_.pods.Clear();
    pods_.clear();
    gTrack = nullptr;
    gTEntityManager = nullptr;
    // The entities deleted since the last frame's end go before the bodies they hold.
    manager_.DestroyDeleted();
    delete gTPhyWorld;
    gTPhyWorld = nullptr;
  }

  // A pod of the race with the entity flags, full of life (100) and energy (100).
  TEntityPod* Pod(const char* name, uint16_t flags = 0) {
    pods_.push_back(std::make_unique<TEntityPod>(kEntityPod, name, nullptr, "", flags));
    TEntityPod* pod = pods_.back().get();
    pod->manager = &manager_;
    manager_.pods.InsertUnique(NameHash64(name), pod);
    if (flags & kEntityPlayer1) manager_.player1 = pod;
    pod->notify(kMsgSetMaxLife, 100, 0);
    pod->notify(kMsgSetLife, -1, 0);
    pod->notify(kMsgAddMaxEnergy, 100, 0);
    pod->notify(kMsgSetEnergy, -1, 0);
    return pod;
  }

  // Gives the pod a physical pod (a box) when its construction made none.
  TPhyPod* Physics(TEntityPod* pod) {
    if (!pod->phyObject) {
      const std::string col = pod->name + ".COL";
      dir_.Write(col, phyfixtures::ColFile({phyfixtures::ColPart::Box(pod->name, {-1, -2, -.5f}, {1, 2, .5f}, 0,
                                                                      kPodPartKind)}));
      TPhyPodParams records[kPodShapeRecords];
      for (TPhyPodParams& r : records) {
        r.object.Masse = 1;
        // As the entity gives it, so that contacts find the pod by its name.
        std::strncpy(r.object.name, pod->name.c_str(), sizeof r.object.name - 1);
        r.JumpTimeMax = 0.7f;
        r.JumpMasse = 1;
        r.ray.RayDirectionZ = -1;
        r.ray.LongueurRayons = 2;
        r.RessortRaideur = 10;
        r.RessortLongueur = 0.1f;
        r.working.VitesseMax = 300;
      }
      pod->phyObject = new TPhyPod(col.c_str(), records, gfx::IdentityMatrix(), gTPhyWorld, pod);
    }
    return pod->GetPhyPod();
  }

  // A running defence module in the pod's slot 1.
  TPodModule* Defence(TEntityPod* pod) {
    pod->modules[kModuleDefence] = new TPodModule("defence", pod);
    pod->modules[kModuleDefence]->active = 1;
    return pod->modules[kModuleDefence];
  }

  testsupport::FakeClock clock_{100000};
  testsupport::TempDir dir_;
  testsupport::ScopedCurrentDir cwd_;
  TEntityManager manager_;
  TTrack track_;
  std::vector<std::unique_ptr<TEntityPod>> pods_;
};

}  // namespace race_test
