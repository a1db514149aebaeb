#pragma once
#include "gfx/Matrix.h"

#include <cstdint>
#include <vector>

#include "gfx/Device.h"

// One immediate-mode batch of lines (vertex pairs by index) inside a camera update; false when
// the renderer refuses the vertices.
bool DrawLines(const std::vector<gfx::Vertex>& vertices, const std::vector<uint32_t>& indices, const gfx::Matrix* m);

// Debug wireframes drawn as immediate-mode line lists inside a camera update, in yellow.
// 1 when drawn; 0 for a null argument or a refused transform.
int BBoxDrawWire(const gfx::BBox* box, const gfx::Matrix* matrix);
// Rings and segments below 4 are refused.
int SphereDrawWire(const gfx::Sphere* sphere, int rings, int segments, const gfx::Matrix* matrix);
