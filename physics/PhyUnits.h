#pragma once

// The parameter files give speeds in km/h and angles in degrees; the physics kit works in units (metres) per
// second and radians.
constexpr float kKmhToUnits = 0.2777778f;
constexpr float kDegreesPerRadian = 57.2957764f;
