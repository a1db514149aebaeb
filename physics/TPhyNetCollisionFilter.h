#pragma once
#include "phys/Listeners.h"

// The pair filter of network games: a pair is tested only when both bodies are physical parts
// and one of them belongs to a pod, so that each station simulates the contacts of pods only.
class TPhyNetCollisionFilter : public phys::PairFilter {
 public:
  bool ShouldCollide(const phys::Body& a, const phys::Body& b) const override;
};
