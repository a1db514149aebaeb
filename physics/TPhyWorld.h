#pragma once
#include <memory>

#include "gfx/Vector.h"

namespace phys {
class Environment;
}
class TCollisionListener;
class TPhyTrack;

// The physics simulation of a race: the kit environment, its clock and the contact handler.
class TPhyWorld {
 public:
  TPhyWorld();
  ~TPhyWorld();
  TPhyWorld(const TPhyWorld&) = delete;
  TPhyWorld& operator=(const TPhyWorld&) = delete;

  // 0 when an environment exists already (nothing changes). networkGame chooses the pair filter
  // of network games; the caller asks the network manager, which sits above the physics.
  int CreateEnvironment(float x, float y, float z, bool networkGame = false);
  void SetGravity(float x, float y, float z);
  float AdvanceTime(float dt);
  float GetTime() const { return time; }
  void SetTime(float t) { time = t; }
  // Runs the environment up to the clock; the track body gets its turn first.
  void Simulate();

  std::unique_ptr<phys::Environment> environment;
  float time = 0;
  std::unique_ptr<TCollisionListener> collisionListener;
  // The loaded track's body, which registers itself here (not owned).
  TPhyTrack* track = nullptr;
  // Origin of the race's graphics world: every part is placed relative to it.
  gfx::V3d worldOrigin;
};

extern TPhyWorld* gTPhyWorld;
