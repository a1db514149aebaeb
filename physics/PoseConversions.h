#pragma once
#include "gfx/Matrix.h"
#include "phys/Math.h"

// The graphics kit and the rigid-body kit share their axes and units: between them only the
// types change.
inline gfx::V3d ToGfx(phys::Vec3 v) { return {v.x, v.y, v.z}; }
inline phys::Vec3 ToPhys(const gfx::V3d& v) { return {v.x, v.y, v.z}; }

// The orientation of a matrix's three axes, and its whole pose.
inline phys::Quat OrientationOf(const gfx::Matrix& m) {
  return phys::QuatFromAxes(ToPhys(m.right), ToPhys(m.up), ToPhys(m.at));
}
inline phys::Transform PoseOf(const gfx::Matrix& m) { return {ToPhys(m.pos), OrientationOf(m)}; }
