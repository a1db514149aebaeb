#pragma once
#include <cstdint>

#include "phys/Listeners.h"

class TEntity;
class TPhyPod;

// The game's contact handler: every physical part registers it with its body. Each contact
// tells both entities concerned who they touched (message 26, with the other entity as partner),
// shakes the race camera when the first player's pod is in it, damages a pod by the impact speed
// and the other party's damage values, crashes a pod that hits the track in the air, hands the
// flag over in network FLAG and FOX games, and tells missiles and falling objects they touched.
class TCollisionListener : public phys::CollisionListener {
 public:
  void OnCollision(const phys::Contact& contact) override;

  int32_t callbacks = 1;
  uint32_t player1Key[2] = {};  // name hash (low, high) of the first player's pod
  uint32_t player2Key[2] = {};  // name hash of the second local player's pod

 private:
  struct Party {
    TEntity* entity;
    const phys::Body* body;
  };
  // The damaged pod P against the other party; exchangeFlag only when P is the contact's first body.
  void DamagePod(TEntity* pod, TPhyPod& phyPod, const Party& other, const phys::Contact& contact, float impact,
                 bool exchangeFlag);
  bool HasPlayer1Key(const phys::Body* body) const;
};
