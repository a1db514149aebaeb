#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PodEntityFixture.h"
#include "gfx/Matrix.h"
#include "physics/TPhyMissileLink.h"
#include "physics/TPhyRaceLink.h"
#include "race/TEntityTrigger.h"
#include "race/TEvent.h"
#include "race/TRaceLink.h"

namespace race_test {

// Pods and objects of a race that the physics finds by name (the race world's links installed),
// each with a box for body, and triggers.
class RaceBodiesTest : public PodEntityTest {
 protected:
  RaceBodiesTest() { InstallRaceLink(); }
  ~RaceBodiesTest() override {
    DeleteEventsOf(&manager_);
    for (const std::string& name : racePods_) manager_.entities.Remove(NameHash64(name.c_str()));
    for (const std::string& name : made_) manager_.DeleteEntity(name.c_str());
    gTPhyRaceLink = nullptr;
    gTPhyMissileLink = nullptr;
  }

  // A pod of the race with collision damage 1.
  TEntityPod* RacePod(const char* name, uint16_t flags = 0) {
    TEntityPod* pod = Pod(name, flags);
    Physics(pod);
    pod->collisionDamageFactor = 1;
    manager_.entities.InsertUnique(NameHash64(name), pod);
    racePods_.push_back(name);
    return pod;
  }
  // An entity of the kind with a box of half size h for body, at the position, and damage values.
  TEntity* Block(const char* name, gfx::V3d at = {}, uint8_t kind = kEntityObject, float h = 1, float mass = 1) {
    TEntity* block = manager_.CreateEntity(kind, name, nullptr, nullptr, 0);
    const std::string col = std::string(name) + ".COL";
    dir_.Write(col, phyfixtures::ColFile({phyfixtures::ColPart::Box(name, {-h, -h, -h}, {h, h, h})}));
    TPhyObjectParams params;
    params.Masse = mass;
    std::strncpy(params.name, name, sizeof params.name - 1);
    block->phyObject = new TPhyObject(params, col.c_str(), gTPhyWorld, block);
    gfx::Matrix m = gfx::IdentityMatrix();
    m.pos = at;
    block->phyObject->SetMatrix(m);
    block->position[0] = at;
    made_.push_back(name);
    return block;
  }
  // An object of the race made from its model's name, whose collision file is a box of half size
  // h, placed at the position: as the placement files make them, so that copies can be made.
  TEntity* Object(const char* name, const char* model, gfx::V3d at, float h = 1) {
    const std::string stem = std::string(model).substr(0, std::strlen(model) - 4);
    dir_.Write("OBJETS3D/" + stem + ".COL", phyfixtures::ColFile({phyfixtures::ColPart::Box(stem, {-h, -h, -h}, {h, h, h})}));
    TEntity* object = manager_.CreateEntity(kEntityObject, name, model, nullptr, 0);
    EXPECT_NE(object->phyObject, nullptr) << name;
    gfx::Matrix m = gfx::IdentityMatrix();
    m.pos = at;
    PlaceEntity(object, m);
    made_.push_back(name);
    return object;
  }
  // A box trigger of edges size at the position.
  TEntityTrigger* Trigger(const char* name, gfx::V3d at, gfx::V3d size = {4, 4, 4}) {
    auto* trigger = static_cast<TEntityTrigger*>(manager_.CreateEntity(kEntityTrigger, name, nullptr, nullptr, 0));
    gfx::Matrix m = gfx::IdentityMatrix();
    m.pos = at;
    trigger->InitTrigger(kTriggerBox, size, &m);
    trigger->position[0] = at;
    made_.push_back(name);
    return trigger;
  }
  static phys::Body* BodyOf(TEntity* entity) { return entity->phyObject->parts.front(); }

  std::vector<std::string> racePods_;
  std::vector<std::string> made_;
};

}  // namespace race_test
