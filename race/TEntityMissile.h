#pragma once
#include <cstdint>
#include <string>

#include "core/TKeyedList.h"
#include "gfx/Matrix.h"
#include "race/TEntity.h"

class TPhyMissile;

// Where a locking missile looks for its target along the path.
enum : uint8_t {
  kMissileBackward = 0,
  kMissileForward = 1,
  kMissileDirectionToDecide = 0xFF,
  kMissileJustLaunched = 0xFE,
};

// The entity side of a pooled projectile (kind 6): launched from a launcher entity by the
// missile script functions, it chooses its target along the path network every frame while its
// physical missile flies.
class TEntityMissile : public TEntity {
 public:
  // Made by the entity manager only. The physical missile comes from "MISSILES\" + the model
  // name with "COL" and its parameter file with "INI"; it waits out of the simulation.
  TEntityMissile(uint8_t kind, const char* name, const char* modelFile, const char* scriptName, uint16_t flags);

  // Launches from the launcher (at its atom named atomName when it has one): 1, or 0 when the
  // missile has no physical missile, or the launcher has neither a body nor that atom.
  int32_t Launch(TEntity* launcher, const char* atomName);
  // The physical launch from the matrix along direction (world) at speed (km/h), hovering at
  // height; the result of TPhyMissile::Launch.
  int32_t StartFlight(const gfx::Matrix& matrix, gfx::V3d direction, float speed, float height);
  // The physical missile's frame, then the search for a target while a locking missile has none.
  void Update();
  // The physical missile lets go of a deleted entity as its owner, target or entity to hit.
  void ForgetEntity(const TEntity& gone) override;

  // The physical missile, or null.
  TPhyMissile* GetPhyMissile() const;

  uint8_t directionState = kMissileJustLaunched;
  std::string bonusName;  // the bonus the missile was fired for (StartBonusMissile)

 private:
  void DecideDirection();
  void TargetAlongPath(bool forward);
  void TargetNearest();
};

// The missiles launched by this station's entities, keyed by their name hash (value: the key
// again); the network game sends their states to the other stations.
extern TKeyedList<TNameKey> gLaunchedMissiles;

// Installs the race world's answers to the missiles' physics (once; later calls change nothing).
void InstallMissileLink();
