#pragma once
// Point sprites are clipped by their centres: a point whose centre lies outside the clip volume
// is not drawn at all, however wide. Dropping such points before the draw leaves the picture as
// it was, and keeps a software rasteriser on its fast path, which a single point outside the
// view otherwise leaves for the whole batch (more than twice the cost of ten thousand points).
#include <vector>

#include "gfx/Device.h"

namespace gfx::gl {

// The points whose centres lie inside the clip volume of world, view and projection, in their
// order: the points themselves when none is dropped, else a copy of the kept ones in *kept.
// *keptCount receives how many there are.
const Vertex* PointsInView(const Vertex* points, int count, const Mat4& world, const Mat4& view,
                           const Mat4& projection, std::vector<Vertex>* kept, int* keptCount);

}  // namespace gfx::gl
