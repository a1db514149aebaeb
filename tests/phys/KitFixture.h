#pragma once
#include <memory>

#include "phys/Body.h"
#include "phys/Environment.h"
#include "tools/phyfixtures/PhyFixtures.h"

namespace physkit_test {

inline phys::BodySettings At(phys::Vec3 position, float mass = 1.0f, const char* name = "") {
  phys::BodySettings s;
  s.name = name;
  s.pose.position = position;
  s.mass = mass;
  return s;
}

// A unit cube (half size 0.5) of the given mass.
inline phys::Body* Cube(phys::Environment& env, phys::Vec3 position, float mass = 1.0f, const char* name = "") {
  return env.CreatePolygonBody(At(position, mass, name), phyfixtures::BoxSurface({-.5f, -.5f, -.5f}, {.5f, .5f, .5f}),
                               phys::ShapeKind::ConvexHulls);
}

// A 100 x 100 floor at height 0, as a triangle mesh.
inline phys::Body* Floor(phys::Environment& env, const char* name = "floor") {
  phys::BodySettings s = At({});
  s.name = name;
  return env.CreatePolygonBody(s, phyfixtures::FloorSurface(50, 0), phys::ShapeKind::TriangleMesh);
}

}  // namespace physkit_test
