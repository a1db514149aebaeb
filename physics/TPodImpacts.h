#pragma once
#include <array>
#include <cstdint>
#include <utility>

// What the impacts a pod is in have cost. A pod meets another party through several bodies (its
// hover body, its hull, the first player's ball), and a contact that breaks and forms again as the
// pod bounces off or grinds along the party is still the one impact: each contact with the party
// that follows the last within kImpactGap seconds belongs to it. An impact costs the damage of its
// strongest contact, once.
class TPodImpacts {
 public:
  static constexpr double kImpactGap = 0.3;

  // The damage that a contact with the party (a key naming it) at that time adds to its impact:
  // all of it for a new impact, else only what it exceeds the impact's cost by. Damage of 0 or
  // less passes as it is.
  int32_t Charge(uint64_t party, double time, int32_t damage);
  // The whole damage of the contact whose charge the pod is being told, for the sound of the blow:
  // told by the collision listener, taken (and forgotten) by the pod as it hears of the impact.
  void TellBlow(int32_t damage) { blow_ = damage; }
  int32_t TakeBlow() { return std::exchange(blow_, 0); }

 private:
  int32_t blow_ = 0;
  struct Impact {
    uint64_t party = 0;
    double last = -1e9;  // time of the party's last contact; long ago for a slot never used
    int32_t cost = 0;    // the damage charged so far
  };
  // A pod is rarely in more impacts at once than this; the oldest gives way.
  std::array<Impact, 4> impacts_;
};
