#pragma once
#include <cstdint>

#include "phys/Listeners.h"

// The game's contact handler: every physical part registers it with its body. Each contact
// tells both entities concerned who they touched (message 26, with the other entity as partner).
class TCollisionListener : public phys::CollisionListener {
 public:
  void OnCollision(const phys::Contact& contact) override;

  int32_t callbacks = 1;
  uint32_t player1Key[2] = {};  // name hash (low, high) of the first player's pod
  uint32_t player2Key[2] = {};  // name hash of the second local player's pod
};
