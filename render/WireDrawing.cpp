/*
 * Draws boxes and spheres as yellow wire frames with immediate-mode line lists. Both shapes build
 * their vertices with At and hand them to DrawLines, which transforms, renders and closes one
 * batch. A box is a single batch, while a sphere takes one for each triangle or quad of its
 * surface. A failed transform ends the drawing with 0, and the batches already drawn stay.
 */
#include "render/WireDrawing.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "gfx/Im3d.h"

namespace {

constexpr gfx::Rgba kWireColour{255, 255, 0, 255};

gfx::Vertex At(gfx::V3d p) {
  gfx::Vertex v;
  v.x = p.x;
  v.y = p.y;
  v.z = p.z;
  v.color = kWireColour;
  return v;
}

}  // namespace

// One immediate-mode batch of lines.
bool DrawLines(const std::vector<gfx::Vertex>& vertices, const std::vector<uint32_t>& indices,
               const gfx::Matrix* m) {
  if (!gfx::Im3dTransform(vertices.data(), static_cast<int>(vertices.size()), m)) return false;
  gfx::Im3dRenderIndexedPrimitive(gfx::Primitive::kLineList, indices.data(), static_cast<int>(indices.size()));
  gfx::Im3dEnd();
  return true;
}

int BBoxDrawWire(const gfx::BBox* box, const gfx::Matrix* matrix) {
  if (!box) return 0;
  std::vector<gfx::Vertex> corners;
  // The bits of i choose the corner: 1 for x, 2 for y, 4 for z, set meaning sup. Corner 5 is
  // therefore sup.x, inf.y, sup.z.
  for (int i = 0; i < 8; ++i)
    corners.push_back(At({(i & 1) ? box->sup.x : box->inf.x, (i & 2) ? box->sup.y : box->inf.y,
                          (i & 4) ? box->sup.z : box->inf.z}));
  // Pairs of corners that differ in one bit: four edges where z is inf, four where it is sup, then
  // the four joining them. Another corner numbering would need another table.
  static const std::vector<uint32_t> kEdges = {0, 1, 1, 3, 3, 2, 2, 0, 4, 5, 5, 7, 7, 6, 6, 4, 0, 4, 1, 5, 2, 6, 3, 7};
  return DrawLines(corners, kEdges, matrix) ? 1 : 0;
}

int SphereDrawWire(const gfx::Sphere* sphere, int rings, int segments, const gfx::Matrix* matrix) {
  if (!sphere || rings < 4 || segments < 4) return 0;
  const gfx::V3d c = sphere->center;
  const float r = sphere->radius;
  const float step = 2 * r / static_cast<float>(rings);
  // rings - 1 circles from r - step down to -r + step.
  std::vector<std::vector<gfx::V3d>> circles;
  // The poles are left out, as their circles would be points. With a radius of 2 and 4 rings the
  // step is 1, and the circles lie at heights 1, 0 and -1.
  for (int k = 0; k < rings - 1; ++k) {
    const float h = r - step * static_cast<float>(k + 1);
    // Pythagoras gives the circle's radius: at height 1 in a sphere of radius 2 it is the root of
    // 3. The fmax keeps a rounding error from putting a negative number under the root.
    const float ringRadius = std::sqrt(std::fmax(0.0f, r * r - h * h));
    std::vector<gfx::V3d> circle;
    for (int j = 0; j < segments; ++j) {
      const double angle = 2 * std::numbers::pi * j / segments;
      circle.push_back({c.x + static_cast<float>(std::sin(angle)) * ringRadius, c.y + h,
                        c.z + static_cast<float>(std::cos(angle)) * ringRadius});
    }
    circles.push_back(std::move(circle));
  }
  const gfx::Matrix* m = matrix;
  // A line list reads the indices two by two, so this is 0-1, 2-0 and 2-1, the three sides; kQuad
  // likewise gives the four sides without a diagonal.
  static const std::vector<uint32_t> kTriangle = {0, 1, 2, 0, 2, 1};
  static const std::vector<uint32_t> kQuad = {0, 1, 2, 3, 0, 3, 2, 1};
  // Wraps the last segment back to point 0, which closes each circle.
  const auto next = [segments](int j) { return (j + 1) % segments; };
  // The upper cap joins the pole to each pair of neighbours on the first circle.
  for (int j = 0; j < segments; ++j) {
    if (!DrawLines({At(c + gfx::V3d{0, r, 0}), At(circles.front()[j]), At(circles.front()[next(j)])}, kTriangle, m))
      return 0;
  }
  // Each band joins a circle to the one below it. Quads side by side share an edge, which is thus
  // drawn twice.
  for (size_t k = 0; k + 1 < circles.size(); ++k)
    for (int j = 0; j < segments; ++j) {
      if (!DrawLines({At(circles[k][j]), At(circles[k][next(j)]), At(circles[k + 1][next(j)]), At(circles[k + 1][j])},
                     kQuad, m))
        return 0;
    }
  // The lower cap does the same with the bottom pole and the last circle.
  for (int j = 0; j < segments; ++j) {
    if (!DrawLines({At(c - gfx::V3d{0, r, 0}), At(circles.back()[j]), At(circles.back()[next(j)])}, kTriangle, m))
      return 0;
  }
  return 1;
}
