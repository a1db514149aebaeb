#pragma once
#include <memory>

#include "PodFixture.h"
#include "physics/TPhyTrack.h"

namespace physics_test {

// Pods of box x [-2, 2], y [-3, 3], z [-1, 1] with handling values worked out in the tests,
// switched on as the pod entity does, in a world with gravity along -z.
class PodHandling : public PodTest {
 protected:
  PodHandling() { gTPhyWorld->SetGravity(0, 0, -10); }
  ~PodHandling() override {
    pods_.clear();
    track_.reset();
  }

  // Rays straight down; every value that a test checks is set here.
  static TPhyPodParams HandlingRecord() {
    TPhyPodParams r;
    r.object.Masse = 1;
    r.object.Friction = 0.5f;
    r.ray.RayDirectionZ = -1;
    r.ray.FlagPosOS = 1;
    r.ray.FlagDirOS = 1;
    r.ray.MaxForceRepulsive = 1e6f;
    r.ray.MaxForceAdhesive = 1e6f;
    r.ray.LongueurRayons = 4;
    r.ray.FacteurRaideur = 0.05f;
    r.ray.FacteurAmortissement = 0.1f;
    r.ray.EcartementRayons = 1;
    r.RessortRaideur = 50;
    r.RessortAmmortissement = 5;
    r.VitesseDeDerapage = 1000;
    r.CoeffDeGrip = 0.5f;
    r.CoeffDeDerapage = 0.5f;
    r.coefAccel = 0.002f;
    r.coefDecel = 0.004f;
    r.coefAccelHaut = 0.003f;
    r.coefDecelHaut = 0.005f;
    r.coefAccelBas = 0.006f;
    r.coefDecelBas = 0.007f;
    r.JumpCoefAccel = 0.01f;
    r.StopTurnMaxSpeed = 50;
    r.StopTurnMaxCoef = 0.3f;
    r.VitesseDeBloquageDAccel = 40;
    r.working.VitesseMax = 300;
    r.working.StrafeTourneCoef = 100;
    r.working.StrafeBasculeCoef = 8;
    r.working.FacteurMax = 0.5f;
    r.working.TempsMax = 1000;
    r.working.AerofreinCoteCoef = 10;
    r.working.AerofreinCoteFacteur = 1;
    r.working.AerofreinCoteTemps = 400;
    r.working.AerofreinCoef = 20;
    r.working.HautCoef = 6;
    r.working.BasCoef = 7;
    return r;
  }

  // A pod entity named name with the given flags at position, every record a copy of record.
  TPhyPod* Make(const char* name, int32_t flags, phys::Vec3 position = {},
                const TPhyPodParams& record = HandlingRecord()) {
    TPhyPodParams records[kPodShapeRecords];
    for (TPhyPodParams& r : records) {
      r = record;
      std::strncpy(r.object.name, name, sizeof r.object.name - 1);
    }
    TPhyPod* pod = Pod(name, flags, At(position.x, position.y, position.z), records, {-2, -3, -1}, {2, 3, 1});
    pod->EnableCollisions(1);
    pod->EnableSimulation(1);
    return pod;
  }

  // A wide flat road at z = 0 that the rays float on.
  void Road() {
    phyfixtures::ColPart part;
    part.name = "road";
    part.hoverFlag = 1;
    part.kind = -1;
    part.surface = phys::SerializeCompactSurface(phyfixtures::FloorSurface(800, 0));
    Write("road.COL", phyfixtures::ColFile({part}));
    TPhyTrackParams p = Params("road");
    p.FlagDImmobilite = 1;
    track_ = std::make_unique<TPhyTrack>(p, "road.COL", gTPhyWorld, nullptr);
  }

  std::unique_ptr<TPhyTrack> track_;
};

}  // namespace physics_test
