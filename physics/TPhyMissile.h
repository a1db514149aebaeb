#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/Matrix.h"
#include "physics/TPhyObject.h"
#include "physics/TPhyParams.h"

namespace gfx {
class Atomic;
}
namespace phys {
class Body;
class ControlValue;
class ForceActuator;
}  // namespace phys
class TPhyDragController;
class TPhyNetController;
class TPhyPropulsionController;
class TPhyTrackSegmentTester;

// Missile states.
enum : int32_t { kMissileIdle = 0, kMissileHovering = 1, kMissileFlying = 2, kMissileEnding = 3 };
// Bits of a missile's type flags.
enum : int32_t { kMissileFloat = 0x1, kMissileLock = 0x2, kMissileMine = 0x4 };
constexpr int32_t kMissileRayCount = 4;
// Entity messages a missile sends.
enum : int32_t {
  kMissileBlastMessage = 5,     // life change by the blast
  kMissileShotMessage = 14,     // a pod is shot: damage, side
  kMissileHitMessage = 24,      // an entity is hit: damage
  kMissileShooterMessage = 30,  // the partner becomes the pod's last attacker
};

// The body of a missile, a mine or any other projectile: pooled, so launched and ended many
// times. Body axes: -y is the flight direction, x the right-left axis, -z points down.
class TPhyMissile : public TPhyObject {
 public:
  TPhyMissile(const char* colPath, TPhyMissileParams params, TPhyWorld* world, TEntity* entity, TEntity* owner);
  ~TPhyMissile() override;

  int IsMissile() override { return 1; }
  int StartNetworkControl(float time) override;
  int StopNetworkControl() override;
  int ApplyNetworkState(const float* state) override;

  // Launches from the launcher matrix with the record's launch direction and speed; 1.
  int Launch(TPhyMissileParams launchParams, const gfx::Matrix& launcher);
  // The missile's frame: flight, homing, hit tests and end; 0 under network control, when a
  // state change reported 0 or the homing failed, else 1.
  int Update();
  // 1 when range, lifetime or a collision ends the flight (collided is then cleared).
  int IsFinished();
  // 1 for states 1 and 2; 0 for 3 (the flight ends) and any other value.
  int ChangeState(int32_t newState);
  // Pushes and damages the pods within the blast radius, except the one hit directly.
  void Blast();

  // Homing toward the target: 1 when steered, no turn needed or target passed; 0 without a
  // usable target or with a degenerate projection.
  int Guide();
  // The entity hit along this frame's path (with a physical object), or null.
  TEntity* SweepHitTest();
  // The entity that set the mine off (with a physical object), or null.
  TEntity* MineHitTest();

  // The graphics atomics of other entities that missiles can hit, managed by scripts.
  void InsertAtomicHit(TEntity* hitEntity, gfx::Atomic* atomic);
  void RemoveAtomicHit(TEntity* hitEntity, gfx::Atomic* atomic);
  void ActivateAtomicHit(TEntity* hitEntity, gfx::Atomic* atomic, int32_t flag);
  // An entity that is deleted is no longer the owner or the target, and its atomics are no
  // longer hit: the missile flies on as if launched by none, and a locking one looks for
  // another target.
  void ForgetEntity(const TEntity* gone);

  int CreateSteeringController();
  int DeleteSteeringController();

  int IsMine() const { return typeFlags & kMissileMine ? 1 : 0; }
  int IsLock() const { return typeFlags & kMissileLock ? 1 : 0; }
  int IsFloat() const { return typeFlags & kMissileFloat ? 1 : 0; }

  struct HitRecord {
    gfx::V3d normal;
    phys::Body* body = nullptr;
    float distance = 0;
  };
  struct AtomicHit {
    TEntity* entity;
    gfx::Atomic* atomic;
    int32_t active;
  };

  TPhyMissileParams missileParams;
  int32_t typeFlags = 0;
  uint16_t typeValue = 0;      // the scripts' type flags (SetMissileType)
  TEntity* owner = nullptr;    // the launcher, set at each launch
  TEntity* target = nullptr;
  int32_t state = kMissileIdle;
  int32_t collided = 0;
  int32_t passedTarget = 0;
  int32_t allRaysFree = 0;
  float now = 0;               // s: frame time summed since construction
  float launchTime = 0, lockStart = 0;
  gfx::V3d launchPosition;     // the reference point of the range
  float previousPosition[4] = {};
  float currentPosition[4] = {};
  phys::ControlValue* accelerate = nullptr;
  phys::ControlValue* strafeLeft = nullptr;
  phys::ControlValue* strafeRight = nullptr;
  phys::ControlValue* reactLeft = nullptr;
  phys::ControlValue* reactRight = nullptr;
  std::vector<std::unique_ptr<phys::ForceActuator>> thrusters;
  std::unique_ptr<TPhyRayController> rays[kMissileRayCount];
  std::unique_ptr<TPhyPropulsionController> propulsion;
  std::unique_ptr<TPhyForceController> force;
  std::unique_ptr<TPhyDragController> drag;
  std::unique_ptr<TPhyMotionController> steering;
  std::unique_ptr<TPhyNetController> network;
  std::unique_ptr<TPhyTrackSegmentTester> trackTester;  // only over a track's collision world
  HitRecord hitRecord;  // the static hit of the last sweep
  std::vector<AtomicHit> atomicHits;

 private:
  void InitPhysics();
  int CreateControlValues();
  void EnableRays(int32_t flag);
  void SetAccelerate(float value);
  void EndFlight();
  // The pod hit: its side, the shooter, the shot, then the shooter cleared.
  void SendHitMessages(TEntity* pod, const float point[4]);
  // The body a sweep never stops on: the owner pod's hover body, or the owner's first part.
  phys::Body* OwnerBody() const;
  // A static hit along the path from previousPosition; 1 when the hit record was filled.
  int FindStaticHit(const float dir[3], float length);
};
