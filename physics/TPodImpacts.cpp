/*
 * Charges a pod for an impact by its strongest contact.
 */
#include "physics/TPodImpacts.h"

#include <algorithm>

int32_t TPodImpacts::Charge(uint64_t party, double time, int32_t damage) {
  if (damage <= 0) return damage;
  for (Impact& impact : impacts_) {
    if (impact.party != party || time - impact.last > kImpactGap) continue;
    impact.last = time;
    // Contacts of 10, 6 and 15 within the gap charge 10, 0 and 5.
    const int32_t extra = std::max(damage - impact.cost, 0);
    impact.cost += extra;
    return extra;
  }
  // Unused slots carry the oldest time, so they fill first.
  auto oldest = std::min_element(impacts_.begin(), impacts_.end(),
                                 [](const Impact& a, const Impact& b) { return a.last < b.last; });
  *oldest = {party, time, damage};
  return damage;
}
