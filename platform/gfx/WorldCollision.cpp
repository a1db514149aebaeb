#include "gfx/WorldCollision.h"

#include <algorithm>
#include <cfloat>
#include <numeric>

#include "gfx/Intersect.h"
#include "gfx/World.h"

namespace gfx {
namespace {

constexpr int32_t kLeafSize = 4;

BBox EmptyBox() { return {{-FLT_MAX, -FLT_MAX, -FLT_MAX}, {FLT_MAX, FLT_MAX, FLT_MAX}}; }

}  // namespace

WorldCollision::WorldCollision(const World& world) {
  for (const WorldSector* s : world.Sectors())
    for (size_t i = 0; i < s->triangles.size(); ++i) {
      const Triangle& t = s->triangles[i];
      tris_.push_back({s->vertices[t.vertex[0]], s->vertices[t.vertex[1]], s->vertices[t.vertex[2]], s->Index(),
                       static_cast<int32_t>(i)});
    }
  if (tris_.empty()) return;
  std::vector<V3d> centres;
  centres.reserve(tris_.size());
  for (const Tri& t : tris_) centres.push_back((t.c0 + t.c1 + t.c2) * (1.0f / 3));
  // The tree is built over a permutation of the triangles, which then puts them in leaf order.
  std::vector<int32_t> order(tris_.size());
  std::iota(order.begin(), order.end(), 0);
  nodes_.reserve(tris_.size() / 2 + 1);
  Build(0, static_cast<int32_t>(tris_.size()), order, centres);
  std::vector<Tri> sorted;
  sorted.reserve(tris_.size());
  for (int32_t i : order) sorted.push_back(tris_[static_cast<size_t>(i)]);
  tris_ = std::move(sorted);
}

int32_t WorldCollision::Build(int32_t first, int32_t count, std::vector<int32_t>& order,
                              const std::vector<V3d>& centres) {
  const auto index = static_cast<int32_t>(nodes_.size());
  nodes_.push_back({EmptyBox(), first, count});
  BBox box = EmptyBox(), centreBox = EmptyBox();
  for (int32_t i = first; i < first + count; ++i) {
    const auto k = static_cast<size_t>(order[static_cast<size_t>(i)]);
    const Tri& t = tris_[k];
    BBoxAddPoint(box, t.c0);
    BBoxAddPoint(box, t.c1);
    BBoxAddPoint(box, t.c2);
    BBoxAddPoint(centreBox, centres[k]);
  }
  nodes_[static_cast<size_t>(index)].box = box;
  if (count <= kLeafSize) return index;
  // Split at the median centre along the widest spread of centres.
  const V3d extent = centreBox.sup - centreBox.inf;
  const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : extent.y >= extent.z ? 1 : 2;
  const auto begin = order.begin() + first;
  const int32_t half = count / 2;
  std::nth_element(begin, begin + half, begin + count, [&](int32_t a, int32_t b) {
    return AxisValue(centres[static_cast<size_t>(a)], axis) < AxisValue(centres[static_cast<size_t>(b)], axis);
  });
  Build(first, half, order, centres);
  const int32_t right = Build(first + half, count - half, order, centres);
  nodes_[static_cast<size_t>(index)].first = right;
  nodes_[static_cast<size_t>(index)].count = 0;
  return index;
}

void WorldCollision::Query(V3d start, V3d delta, std::vector<Hit>& hits) const {
  hits.clear();
  if (nodes_.empty() || IsZero(delta)) return;
  int32_t stack[128];
  int depth = 0;
  stack[depth++] = 0;
  while (depth > 0) {
    const Node& n = nodes_[static_cast<size_t>(stack[--depth])];
    if (!SegmentHitsBox(n.box, start, delta)) continue;
    if (n.count > 0) {
      for (int32_t i = n.first; i < n.first + n.count; ++i) {
        const Tri& t = tris_[static_cast<size_t>(i)];
        float f;
        if (IntersectLineTriangle(start, delta, t.c0, t.c1, t.c2, 1e-20f, f) && f >= 0 && f <= 1)
          hits.push_back({f, t.sector, t.triangle});
      }
      continue;
    }
    const auto self = static_cast<int32_t>(&n - nodes_.data());
    stack[depth++] = n.first;
    stack[depth++] = self + 1;
  }
  std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.fraction < b.fraction; });
}

}  // namespace gfx
