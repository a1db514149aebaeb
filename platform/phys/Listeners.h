#pragma once
#include "phys/Math.h"

namespace phys {

class Body;

// A contact between two bodies that began touching in the last step.
struct Contact {
  Vec3 normal;            // unit surface normal, pointing from b toward a
  Vec3 relativeVelocity;  // velocity of a's contact point minus b's
  Vec3 point;             // contact point in world coordinates
  Body* a = nullptr;
  Body* b = nullptr;
};

// Told about every contact of the bodies it is registered with, after the step that made it.
class CollisionListener {
 public:
  virtual ~CollisionListener() = default;
  virtual void OnCollision(const Contact& contact) = 0;
};

// Told when a body enters or leaves a phantom; the phantom's intruder list already holds
// the entering body and no longer holds the leaving one.
class PhantomListener {
 public:
  virtual ~PhantomListener() = default;
  virtual void OnEnter(Body& phantom, Body& intruder) = 0;
  virtual void OnLeave(Body& phantom, Body& intruder) { (void)phantom, (void)intruder; }
};

// Decides which pairs of bodies are tested against each other. It is asked only about pairs
// in which both bodies have collision detection on and neither is a phantom.
class PairFilter {
 public:
  virtual ~PairFilter() = default;
  virtual bool ShouldCollide(const Body& a, const Body& b) const = 0;
};

// The default filter: two bodies whose collision-group names are both non-empty and equal in
// their first 8 characters are never tested; all other pairs are.
class CollisionGroupFilter : public PairFilter {
 public:
  bool ShouldCollide(const Body& a, const Body& b) const override;
};

}  // namespace phys
