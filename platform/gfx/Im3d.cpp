/*
 * Keeps one copied vertex set and matrix between calls, so Im3dTransform must come first, any
 * number of indexed draws may follow, and Im3dEnd closes the set.
 */
#include "gfx/Im3d.h"

#include <vector>

#include "gfx/Projection.h"
#include "gfx/Render.h"

namespace gfx {
namespace {

std::vector<Vertex> gVertices;
Mat4 gMatrix;
bool gOpen = false;

}  // namespace

bool Im3dTransform(const Vertex* vertices, int count, const Matrix* matrix) {
  if (!vertices || count <= 0 || !CurrentCamera()) return false;
  gVertices.assign(vertices, vertices + count);
  gMatrix = matrix ? ToMat4(*matrix) : Mat4{};
  gOpen = true;
  return true;
}

bool Im3dRenderIndexedPrimitive(Primitive primitive, const uint32_t* indices, int count) {
  if (!gOpen || !indices || count <= 0) return false;
  // One index out of range drops the whole batch before Draw sees it.
  for (int i = 0; i < count; ++i)
    if (indices[i] >= gVertices.size()) return false;
  DrawBatch batch;
  batch.primitive = primitive;
  batch.vertices = gVertices.data();
  batch.vertexCount = static_cast<int>(gVertices.size());
  batch.indices = indices;
  batch.indexCount = count;
  batch.world = gMatrix;
  Draw(batch);
  return true;
}

bool Im3dEnd() {
  const bool wasOpen = gOpen;
  gOpen = false;
  // clear keeps the capacity for the next set.
  gVertices.clear();
  return wasOpen;
}

}  // namespace gfx
