/*
 * Draws rectangles in screen space as textured or coloured batches. Path2dFill and Path2dStroke
 * both build four corners from a path and a brush, place them at the shared layer depth and submit
 * them through DrawCorners, differing in primitive and indices. Both need a camera from
 * CurrentCamera; the frame buffer given to Open2d or Set2dCamera serves only Get2dClipSize.
 */
#include "gfx/Toolkit2d.h"

#include <algorithm>
#include <new>

#include "gfx/Projection.h"
#include "gfx/Raster.h"
#include "gfx/Render.h"

namespace gfx {
namespace {

const Raster* g2dCamera = nullptr;
float gLayerDepth = 1.0f;

float LayerZ(const CameraView& camera) {
  // The clamp holds z within -1 to 1, whatever layer depth was set.
  return std::clamp(DepthAtDistance(camera.projection, gLayerDepth), -1.0f, 1.0f);
}

void Corners(const Path2d& p, const Brush2d& b, float z, Vertex out[4]) {
  // Corners follow the brush's order, so index i picks matching position, colour and uv: x = 10
  // with width 20 gives 10, 30, 30, 10.
  const float xs[4] = {p.x, p.x + p.width, p.x + p.width, p.x};
  const float ys[4] = {p.y, p.y, p.y + p.height, p.y + p.height};
  for (int i = 0; i < 4; ++i) {
    out[i] = Vertex{};
    out[i].x = xs[i];
    out[i].y = ys[i];
    out[i].z = z;
    out[i].color = b.colors[i];
    out[i].u = b.uv[i][0];
    out[i].v = b.uv[i][1];
  }
}

void DrawCorners(const Brush2d& brush, const Vertex corners[4], Primitive primitive, const uint32_t* indices,
                 int indexCount) {
  DrawBatch batch;
  batch.screenSpace = true;
  batch.texture = brush.texture;
  batch.primitive = primitive;
  // The batch points at the caller's corners and indices, which must stay alive until Draw
  // returns.
  batch.vertices = corners;
  batch.vertexCount = 4;
  batch.indices = indices;
  batch.indexCount = indexCount;
  Draw(batch);
}

}  // namespace

bool Open2d(const Raster* frameBuffer) {
  g2dCamera = frameBuffer;
  return frameBuffer != nullptr;
}

void Close2d() { g2dCamera = nullptr; }

void Set2dCamera(const Raster* frameBuffer) { g2dCamera = frameBuffer; }

void Get2dClipSize(float* width, float* height) {
  if (width) *width = g2dCamera ? static_cast<float>(g2dCamera->width) : 0.0f;
  if (height) *height = g2dCamera ? static_cast<float>(g2dCamera->height) : 0.0f;
}

void Set2dLayerDepth(float depth) { gLayerDepth = depth; }
float Get2dLayerDepth() { return gLayerDepth; }

// Returns null when memory runs out; the draw calls answer a null brush or path with false.
Brush2d* Brush2dCreate() { return new (std::nothrow) Brush2d; }
void Brush2dDestroy(Brush2d* brush) { delete brush; }
Path2d* Path2dCreate() { return new (std::nothrow) Path2d; }
void Path2dDestroy(Path2d* path) { delete path; }

void Path2dRect(Path2d* path, float x, float y, float width, float height) {
  if (!path) return;
  *path = Path2d{false, x, y, width, height};
}

bool Path2dFill(const Path2d* path, const Brush2d* brush) {
  const CameraView* camera = CurrentCamera();
  if (!path || !brush || !camera || path->empty) return false;
  Vertex v[4];
  Corners(*path, *brush, LayerZ(*camera), v);
  // Two triangles sharing the diagonal from corner 0 to corner 2.
  static const uint32_t kIndices[6] = {0, 1, 2, 0, 2, 3};
  DrawCorners(*brush, v, Primitive::kTriList, kIndices, 6);
  return true;
}

bool Path2dStroke(const Path2d* path, const Brush2d* brush) {
  const CameraView* camera = CurrentCamera();
  if (!path || !brush || !camera || path->empty) return false;
  Vertex v[4];
  Corners(*path, *brush, LayerZ(*camera), v);
  // Lines run through pixel centres so that the outline lands on the rectangle's border pixels.
  for (Vertex& vertex : v) {
    // Moves each corner half a pixel inwards: x = 10 with width 20 puts the vertical lines at 10.5
    // and 29.5.
    vertex.x += vertex.x <= path->x ? 0.5f : -0.5f;
    vertex.y += vertex.y <= path->y ? 0.5f : -0.5f;
  }
  // Each pair is one edge; the last, 3 to 0, closes the outline.
  static const uint32_t kIndices[8] = {0, 1, 1, 2, 2, 3, 3, 0};
  DrawCorners(*brush, v, Primitive::kLineList, kIndices, 8);
  return true;
}

}  // namespace gfx
