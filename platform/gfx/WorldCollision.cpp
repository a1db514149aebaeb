#include "gfx/WorldCollision.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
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

namespace {

// A segment start + t * delta, 0 <= t <= reach, with what its box tests need ready.
struct Segment {
  Segment(V3d s, V3d d) : start(s), inverse{1 / d.x, 1 / d.y, 1 / d.z}, flat{d.x == 0, d.y == 0, d.z == 0} {}
  V3d start, inverse;
  bool flat[3];
};

// Where the segment enters the box before reach; false when it misses it there.
bool EntersBox(const BBox& box, const Segment& segment, float reach, float& entry) {
  float t0 = 0, t1 = reach;
  for (int axis = 0; axis < 3; ++axis) {
    const float s = AxisValue(segment.start, axis);
    const float lo = AxisValue(box.inf, axis), hi = AxisValue(box.sup, axis);
    if (segment.flat[axis]) {
      if (s < lo || s > hi) return false;
      continue;
    }
    const float inverse = AxisValue(segment.inverse, axis);
    float a = (lo - s) * inverse, b = (hi - s) * inverse;
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return false;
  }
  entry = t0;
  return true;
}

}  // namespace

bool WorldCollision::Closer(int32_t index, V3d start, V3d delta, Hit& nearest, int32_t& found) const {
  const Tri& t = tris_[static_cast<size_t>(index)];
  float f;
  return IntersectLineTriangle(start, delta, t.c0, t.c1, t.c2, 1e-20f, f) && Takes(index, f, nearest, found);
}

bool WorldCollision::Takes(int32_t index, float f, Hit& nearest, int32_t& found) const {
  if (f < 0 || f > nearest.fraction) return false;
  if (found >= 0 && f >= nearest.fraction) return false;
  const Tri& t = tris_[static_cast<size_t>(index)];
  nearest = {f, t.sector, t.triangle};
  found = index;
  return true;
}

namespace {

// Whether a box lies beyond the other on some axis; false for a box of no number.
bool Apart(const BBox& a, const BBox& b) {
  return a.inf.x > b.sup.x || b.inf.x > a.sup.x || a.inf.y > b.sup.y || b.inf.y > a.sup.y || a.inf.z > b.sup.z ||
         b.inf.z > a.sup.z;
}

bool BoxesMeet(const BBox& a, const BBox& b) {
  return a.inf.x <= b.sup.x && b.inf.x <= a.sup.x && a.inf.y <= b.sup.y && b.inf.y <= a.sup.y &&
         a.inf.z <= b.sup.z && b.inf.z <= a.sup.z;
}

}  // namespace

void WorldCollision::NearestFromOnePoint(V3d start, std::span<const V3d> ends, std::span<int32_t> hints,
                                         std::span<Hit> nearest, bool untilOneMeetsNone) {
  const size_t count = std::min({ends.size(), hints.size(), nearest.size()});
  for (size_t first = 0; first < count; first += kBatch) {
    const size_t n = std::min(kBatch, count - first);
    if (!NearestOfBatch(start, ends.subspan(first, n), hints.subspan(first, n), nearest.subspan(first, n),
                        untilOneMeetsNone))
      return;
  }
}

bool WorldCollision::NearestOfBatch(V3d start, std::span<const V3d> ends, std::span<int32_t> hints,
                                    std::span<Hit> nearest, bool untilOneMeetsNone) {
  // A triangle nearer than a hint's hit meets the segment before that hit, inside the box of the
  // shortened segments; the box is widened a little for the rounding of the hits.
  constexpr float kRounding = 0.01f;
  constexpr float kClear = 0.01f;
  BBox reach = EmptyBox();
  uint64_t met = 0;  // the segments whose hints were met again
  for (size_t i = 0; i < ends.size(); ++i) {
    const V3d delta = ends[i] - start;
    const int32_t hint = hints[i];
    int32_t found = -1;
    nearest[i].fraction = 1;
    if (nodes_.empty() || IsZero(delta) || hint < 0 || static_cast<size_t>(hint) >= tris_.size() ||
        !Closer(hint, start, delta, nearest[i], found))
      continue;
    met |= uint64_t{1} << i;
    BBoxAddPoint(reach, start);
    BBoxAddPoint(reach, start + delta * nearest[i].fraction);
  }
  gathered_.clear();
  if (met) {
    reach.inf -= V3d{kRounding, kRounding, kRounding};
    reach.sup += V3d{kRounding, kRounding, kRounding};
    int32_t stack[128];
    int depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
      const Node& n = nodes_[static_cast<size_t>(stack[--depth])];
      if (!BoxesMeet(n.box, reach)) continue;
      const auto index = static_cast<int32_t>(&n - nodes_.data());
      if (n.count > 0) {
        gathered_.push_back(index);
        continue;
      }
      stack[depth++] = n.first;
      stack[depth++] = index + 1;
    }
  }
  // Every segment starts at the same point, so what a triangle's test needs of that point alone
  // is worked out once for the batch.
  seen_.clear();
  for (int32_t leaf : gathered_) {
    const Node& n = nodes_[static_cast<size_t>(leaf)];
    for (int32_t t = n.first; t < n.first + n.count; ++t) {
      const Tri& tri = tris_[static_cast<size_t>(t)];
      seen_.push_back(SeeTriangle(start, tri.c0, tri.c1, tri.c2));
    }
  }
  for (size_t i = 0; i < ends.size(); ++i) {
    const V3d delta = ends[i] - start;
    if ((met >> i) & 1) {
      // The hint is the nearest so far and would only be met again where it was.
      const int32_t hint = hints[i];
      const Segment segment(start, delta);
      // A leaf clear of the shortened segment's box by more than the rounding of the slab test
      // is one that the segment does not enter, known at less cost.
      const V3d end = start + delta * nearest[i].fraction;
      const bool finite = std::isfinite(start.x) && std::isfinite(start.y) && std::isfinite(start.z) &&
                          std::isfinite(end.x) && std::isfinite(end.y) && std::isfinite(end.z);
      BBox around{{FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}};  // apart from nothing
      if (finite) {
        around.sup = {std::max(start.x, end.x) + kClear, std::max(start.y, end.y) + kClear,
                      std::max(start.z, end.z) + kClear};
        around.inf = {std::min(start.x, end.x) - kClear, std::min(start.y, end.y) - kClear,
                      std::min(start.z, end.z) - kClear};
      }
      float entry = 0;
      size_t seen = 0;
      for (int32_t leaf : gathered_) {
        const Node& n = nodes_[static_cast<size_t>(leaf)];
        const size_t first = seen;
        seen += static_cast<size_t>(n.count);
        if (Apart(n.box, around) || !EntersBox(n.box, segment, nearest[i].fraction, entry)) continue;
        for (int32_t t = n.first; t < n.first + n.count; ++t) {
          float f;
          if (t != hint &&
              IntersectLineTriangle(seen_[first + static_cast<size_t>(t - n.first)], delta, 1e-20f, f))
            Takes(t, f, nearest[i], hints[i]);
        }
      }
    } else if (!Nearest(start, delta, nearest[i], &hints[i])) {
      hints[i] = -1;
      if (untilOneMeetsNone) return false;
    }
  }
  return true;
}

bool WorldCollision::Nearest(V3d start, V3d delta, Hit& nearest, int32_t* hint) const {
  if (nodes_.empty() || IsZero(delta)) return false;
  nearest.fraction = 1;  // the fraction of the segment still worth walking
  int32_t found = -1;
  // The triangle the caller met last time is most often met again: with its hit first, only
  // what lies nearer is walked.
  if (hint && *hint >= 0 && static_cast<size_t>(*hint) < tris_.size()) Closer(*hint, start, delta, nearest, found);
  struct Pending {
    int32_t node;
    float entry;
  };
  Pending stack[128];
  int depth = 0;
  float entry = 0;
  const Segment segment(start, delta);
  if (EntersBox(nodes_[0].box, segment, nearest.fraction, entry)) stack[depth++] = {0, entry};
  while (depth > 0) {
    const Pending p = stack[--depth];
    if (p.entry > nearest.fraction) continue;
    const Node& n = nodes_[static_cast<size_t>(p.node)];
    if (n.count > 0) {
      for (int32_t i = n.first; i < n.first + n.count; ++i) Closer(i, start, delta, nearest, found);
      continue;
    }
    // The nearer child is walked first, so that its hits cut the farther one short.
    const int32_t children[2] = {p.node + 1, n.first};
    Pending in[2];
    int entered = 0;
    for (int32_t child : children)
      if (EntersBox(nodes_[static_cast<size_t>(child)].box, segment, nearest.fraction, entry))
        in[entered++] = {child, entry};
    if (entered == 2 && in[0].entry < in[1].entry) std::swap(in[0], in[1]);
    for (int k = 0; k < entered; ++k) stack[depth++] = in[k];
  }
  if (hint) *hint = found;
  return found >= 0;
}

}  // namespace gfx
