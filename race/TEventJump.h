#pragma once
#include "race/TEvent.h"

class TEntityPod;
class TPhyPod;

// A jump: pods inside its trigger fly under the jump's own gravity; a pod that leaves the trigger
// in the air has missed the jump and crashes, to respawn at the restart trigger.
class TEventJump : public TEvent {
 public:
  TEventJump(const char* name, TEntity* trigger, int32_t useDefaultJump, int32_t directionFlag, float gravity,
             const float direction[3], int32_t cameraSetting);
  ~TEventJump() override;

  void Start() override { started = 1; }
  void Stop() override { started = 0; }
  void Forget(TEntity* entity) override {
    if (const int32_t index = IndexOf(pods, entity); index >= 0) pods.erase(pods.begin() + index);
    if (restartTrigger == entity) restartTrigger = nullptr;
    if (restartTriggerIA == entity) restartTriggerIA = nullptr;
    TEvent::Forget(entity);
  }
  void ReInit() override {
    if (started) Stop();
  }
  // A pod enters the jump; anything else is ignored. Always 0.
  int InsertEntity(TEntity* entity);
  // The pod leaves the jump: 1, or 0 when it was not in it. Unless another live jump holds it, it is
  // out of every jump, and crashes when it leaves in the air.
  int RemoveEntity(TEntity* entity);

  TEntity* restartTrigger = nullptr;
  TEntity* restartTriggerIA = nullptr;
  std::vector<TEntity*> pods;
  int32_t useDefaultJump;
  int32_t directionFlag;
  float gravity;
  float direction[3];
  int32_t cameraSetting;
  int32_t started = 0;

 protected:
  // The pods are out of the jump, their own jump gravity back, unless another jump holds them.
  void LetGoOfKind() override;

 private:
  void TellCamera(TEntity* pod, int32_t setting) const;
  // The pod is out of the jump: its own jump gravity back, its airborne time counted from now,
  // the camera's jump setting off.
  void EndJump(TEntity* pod) const;
  void GiveGravity(TEntity* pod);
  // The pod leaves the jump's trigger in the air: it missed the jump.
  void Crash(TEntity* pod) const;
};
