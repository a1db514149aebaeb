#pragma once
#include <cstdint>
#include <vector>

#include "gfx/Vector.h"

class TEntity;
class TPhyObject;

// What a missile needs to know of an entity it may hit or blast.
struct TPhyMissileCandidate {
  TEntity* entity = nullptr;
  TPhyObject* body = nullptr;  // the entity's physical object, or null
  gfx::V3d position;           // the entity's position now
  int32_t active = 0;          // shown in its world
  int32_t dead = 0;
  int32_t invisible = 0;       // a pod that missiles do not see
};

// The race lists a missile goes through.
enum class TPhyMissileList { Pods, Missiles, Objects };

// The race world's answers to its missiles, installed with the race link (TPhyRaceLink.h); the
// race world sits above the physics. Without it a missile flies but hits and blasts nothing.
class TPhyMissileLink {
 public:
  virtual ~TPhyMissileLink() = default;
  // The entities of one of the race's lists, in list order.
  virtual void GetCandidates(TPhyMissileList list, std::vector<TPhyMissileCandidate>* out) = 0;
  // The entity as a candidate of its list.
  virtual TPhyMissileCandidate Describe(TEntity* entity) = 0;
  virtual const char* GetScriptName(TEntity* entity) = 0;
  // The damage value the missile entity was started with.
  virtual int32_t GetDamage(TEntity* entity) = 0;
  // The entity a missile hit directly, kept in the missile entity.
  virtual TEntity* GetEntityHit(TEntity* missile) = 0;
  virtual void SetEntityHit(TEntity* missile, TEntity* hit) = 0;
  virtual void SetHitSide(TEntity* pod, int32_t side) = 0;
  // 1 when the entity hangs on a falling-objects track event that reports missile hits.
  virtual int ReportsMissileHits(TEntity* entity) = 0;
  // The entity's script Fnc1 with the entity as CURRENT.
  virtual void CallScriptFnc1(TEntity* entity) = 0;
  // Takes the missile out of the list of launched missiles that the network game sends.
  virtual void RemoveLaunchedMissile(TEntity* missile) = 0;
};

extern TPhyMissileLink* gTPhyMissileLink;
