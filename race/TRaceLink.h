#pragma once
#include "physics/TPhyRaceLink.h"

// The race world's answers to the physics: the race's entities, their flags, messages and race
// events. Every lookup goes through the race's entity manager and track as they are at the time
// of the call, so the link may stay installed between races.
class TRaceLink : public TPhyRaceLink {
 public:
  TEntity* GetEntity(const char* name) override;
  TEntity* GetEntityByKey(uint32_t low, uint32_t high) override;
  TPhyObject* GetPhysicalObject(TEntity* entity) override;
  void GetPods(std::vector<TEntity*>* pods) override;
  int NotifyWithPartner(TEntity* entity, TEntity* partner, int32_t id, int32_t value, int32_t extra) override;
  const char* GetAlternateCollisionEventName(TEntity* entity) override;
  void NotifyRaceEvent(int32_t kind, const char* name) override;
  int32_t GetEntityFlags(TEntity* entity) override;
  const char* GetEntityName(TEntity* entity) override;
  int IsWrongWayBlocked(TEntity* entity) override;
  void ClearHitSide(TEntity* pod) override;
  int GetCrashStage(TEntity* pod) override;
  int GetPathAngle(TEntity* pod, float* angle) override;
  void NotifyCrash(TEntity* pod, const gfx::Matrix* pose) override;
  int32_t GetEntityKind(TEntity* entity) override;
  void GetContactDamage(TEntity* entity, int32_t* damage, int32_t* multiplier) override;
  void StopModuleInAction(TEntity* pod) override;
  int ReenterJump(TEntity* pod) override;
  int TouchFallingObject(TEntity* entity) override;
};

// Installs the race world's link for the physics (once; later calls change nothing).
void InstallRaceLink();
