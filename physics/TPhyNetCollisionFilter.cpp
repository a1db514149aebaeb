/*
 * Decides from the part record each body carries as client data; a body without one is never
 * tested against anything.
 */
#include "physics/TPhyNetCollisionFilter.h"

#include "phys/Body.h"
#include "physics/TPhyObject.h"

bool TPhyNetCollisionFilter::ShouldCollide(const phys::Body& a, const phys::Body& b) const {
  const auto* ra = static_cast<const TPhyPartRecord*>(a.ClientData());
  const auto* rb = static_cast<const TPhyPartRecord*>(b.ClientData());
  if (&a == &b || !ra || !rb) return false;
  return ra->kind == kPodPartKind || rb->kind == kPodPartKind;
}
