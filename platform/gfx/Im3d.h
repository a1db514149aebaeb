#pragma once
#include <cstdint>

#include "gfx/Device.h"
#include "gfx/Matrix.h"

namespace gfx {

// Immediate-mode 3D: vertices are taken with a model matrix (null: the identity), then drawn
// as indexed primitives inside a camera update until Im3dEnd.
bool Im3dTransform(const Vertex* vertices, int count, const Matrix* matrix);
bool Im3dRenderIndexedPrimitive(Primitive primitive, const uint32_t* indices, int count);
bool Im3dEnd();

}  // namespace gfx
