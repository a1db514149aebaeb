#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "phys/Body.h"
#include "phys/Environment.h"
#include "physics/TPhyObject.h"
#include "physics/TPhyWorld.h"
#include "support/TempDir.h"
#include "tools/phyfixtures/PhyFixtures.h"

namespace physics_test {

// A data folder to write files into, entered as the current folder, and a fresh physics world.
class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() : cwd_(dir_.Path()) {
    gTPhyWorld = new TPhyWorld;
    gTPhyWorld->CreateEnvironment(0, 0, -10);
  }
  ~PhysicsTest() override {
    objects_.clear();
    delete gTPhyWorld;
    gTPhyWorld = nullptr;
  }

  void Write(const std::string& path, const std::string& bytes) { dir_.Write(path, bytes); }

  static TPhyObjectParams Params(const char* name, float mass = 1.0f) {
    TPhyObjectParams p;
    p.Masse = mass;
    p.Friction = 0.5f;
    std::strncpy(p.name, name, sizeof p.name - 1);
    return p;
  }

  // Writes a .COL file and builds a plain object (without entity) from it.
  TPhyObject* Object(const std::string& path, const std::vector<phyfixtures::ColPart>& parts,
                     TPhyObjectParams params = Params("obj")) {
    Write(path, phyfixtures::ColFile(parts));
    objects_.push_back(std::make_unique<TPhyObject>(params, path.c_str(), gTPhyWorld, nullptr));
    return objects_.back().get();
  }

  // A unit cube object centred at position.
  TPhyObject* Cube(const char* name, phys::Vec3 position, float mass = 1.0f) {
    auto part = phyfixtures::ColPart::Box(name, {-.5f, -.5f, -.5f}, {.5f, .5f, .5f});
    part.position = position;
    return Object(std::string(name) + ".COL", {part}, Params(name, mass));
  }

  void Run(float seconds) {
    gTPhyWorld->AdvanceTime(seconds);
    gTPhyWorld->Simulate();
  }

  testsupport::TempDir dir_;
  testsupport::ScopedCurrentDir cwd_;
  std::vector<std::unique_ptr<TPhyObject>> objects_;
};

}  // namespace physics_test
