#pragma once
#include <functional>
#include <map>

#include "gfx/Atomic.h"

// The tie offset of the distance-sorted pass: the render sets it to 0.01 before filling the pass.
extern float gSortBias;

// The atomics of the distance-sorted transparent pass, one per key (the camera distance).
class TSortedAtomics {
 public:
  void Clear() { atomics_.clear(); }
  // A key already taken puts the atomic at key + gSortBias instead, and gSortBias then grows by
  // 0.01; false when that key is taken too (the atomic is not drawn in this render).
  bool Insert(float key, gfx::Atomic* atomic);
  // Farthest first, as the pass draws them; or nearest first.
  void ForEachFarToNear(const std::function<void(float key, gfx::Atomic*)>& draw) const;
  void ForEachNearToFar(const std::function<void(float key, gfx::Atomic*)>& draw) const;
  size_t Count() const { return atomics_.size(); }

 private:
  std::map<float, gfx::Atomic*> atomics_;
};

// The render engine's one pass.
extern TSortedAtomics gSortedAtomics;
