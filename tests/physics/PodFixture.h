#pragma once
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FakeRaceLink.h"
#include "PhysicsFixture.h"
#include "physics/TPhyPod.h"

namespace physics_test {

// Pods built from a box .COL file and seven records, as entities of a fake race, in a world
// without gravity and without track.
class PodTest : public PhysicsTest {
 protected:
  PodTest() { gTPhyWorld->SetGravity(0, 0, 0); }
  ~PodTest() override { pods_.clear(); }

  // A record with handling values that tell the records apart: shape record n has VitesseMax
  // 300 + 10 n.
  static TPhyPodParams Record(const char* name, int shapeRecord = 0) {
    TPhyPodParams r;
    r.object.Masse = 1;
    r.object.Friction = 0.5f;
    std::strncpy(r.object.name, name, sizeof r.object.name - 1);
    r.JumpTimeMax = 0.7f;
    r.JumpMasse = 1;
    r.jumpGravityOwnDirection = 1;
    r.ray.RayDirectionZ = -1;
    r.ray.FlagPosOS = 1;
    r.ray.FlagDirOS = 1;
    r.ray.LongueurRayons = 2;
    r.ray.EcartementRayons = 0.5f;
    r.VitesseDeDerapage = 100;
    r.CoeffDeGrip = 0.9f;
    r.CoeffDeDerapage = 0.95f;
    r.coefAccel = 0.002f;
    r.coefDecel = 0.004f;
    r.RessortRaideur = 10;
    r.RessortLongueur = 0.1f;
    r.RessortAmmortissement = 1;
    r.LifeDamageVibrationIntensity = 2;
    r.LifeDamageVibrationFrequency = 5;
    r.LifeDamageVibrationDuration = 1000;
    r.LifeDamageTurn = 1;
    r.StopTurnMaxSpeed = 20;
    r.working.VitesseMax = 300.0f + 10.0f * float(shapeRecord);
    r.working.AerofreinCoef = 2;
    r.working.AerofreinCoteCoef = 1.5f;
    r.working.HautCoef = 4;
    r.working.BasCoef = 3;
    r.working.TempsMax = 1000;
    r.working.FacteurMax = 0.5f;
    r.working.AerofreinCoteTemps = 400;
    return r;
  }

  // A pod entity named name with the given entity flags, its box x [-1, 1], y [-2, 2], z [-0.5, 0.5]
  // placed by frame.
  TPhyPod* Pod(const char* name, int32_t flags = 0, const gfx::Matrix& frame = gfx::IdentityMatrix()) {
    TPhyPodParams records[kPodShapeRecords];
    for (int i = 0; i < kPodShapeRecords; ++i) records[i] = Record(name, i);
    return Pod(name, flags, frame, records, {-1, -2, -.5f}, {1, 2, .5f});
  }

  // The same with the given records and box.
  TPhyPod* Pod(const char* name, int32_t flags, const gfx::Matrix& frame,
               const TPhyPodParams records[kPodShapeRecords], phys::Vec3 min, phys::Vec3 max) {
    const std::string col = std::string(name) + ".COL";
    Write(col, phyfixtures::ColFile({phyfixtures::ColPart::Box(name, min, max, 0, kPodPartKind)}));
    entities_.push_back(std::make_unique<FakeEntity>());
    FakeEntity* e = entities_.back().get();
    e->name = name;
    e->flags = flags;
    race.byName[name] = e;
    race.pods.push_back(e);
    pods_.push_back(std::make_unique<TPhyPod>(col.c_str(), records, frame, gTPhyWorld, AsEntity(e)));
    e->object = pods_.back().get();
    return pods_.back().get();
  }

  static gfx::Matrix At(float x, float y, float z) {
    gfx::Matrix m = gfx::IdentityMatrix();
    m.pos = {x, y, z};
    return m;
  }

  FakeRace race;
  std::vector<std::unique_ptr<FakeEntity>> entities_;
  std::vector<std::unique_ptr<TPhyPod>> pods_;
};

}  // namespace physics_test
