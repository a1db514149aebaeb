#pragma once
#include "gfx/Matrix.h"

// Debug wireframes drawn as immediate-mode line lists inside a camera update, in yellow.
// 1 when drawn; 0 for a null argument or a refused transform.
int BBoxDrawWire(const gfx::BBox* box, const gfx::Matrix* matrix);
// Rings and segments below 4 are refused.
int SphereDrawWire(const gfx::Sphere* sphere, int rings, int segments, const gfx::Matrix* matrix);
