/*
 * Keeps the sorted pass in a map ordered by key, so Insert does the sorting and the two walks just
 * follow the map, backwards for far to near.
 */
#include "render/TSortedAtomics.h"

float gSortBias = 0.01f;
TSortedAtomics gSortedAtomics;

bool TSortedAtomics::Insert(float key, gfx::Atomic* atomic) {
  if (atomics_.emplace(key, atomic).second) return true;
  // With the bias at 0.01, a second atomic at key 5 goes to 5.01; the bias is then 0.02, so a
  // third goes to 5.02.
  const bool inserted = atomics_.emplace(key + gSortBias, atomic).second;
  gSortBias += 0.01f;
  return inserted;
}

void TSortedAtomics::ForEachFarToNear(const std::function<void(float, gfx::Atomic*)>& draw) const {
  for (auto it = atomics_.rbegin(); it != atomics_.rend(); ++it) draw(it->first, it->second);
}

void TSortedAtomics::ForEachNearToFar(const std::function<void(float, gfx::Atomic*)>& draw) const {
  for (const auto& [key, atomic] : atomics_) draw(key, atomic);
}
