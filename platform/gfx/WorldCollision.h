#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "gfx/Intersect.h"
#include "gfx/Vector.h"

namespace gfx {

class World;

// A triangle that a line query met: where along the segment, and which triangle of which sector.
struct WorldCollisionHit {
  float fraction;
  int32_t sector;
  int32_t triangle;
};

// A bounding-volume tree over every triangle of a world's sectors, for line queries.
class WorldCollision {
 public:
  explicit WorldCollision(const World& world);

  using Hit = WorldCollisionHit;
  // Every triangle that the segment start + t * delta (0 <= t <= 1) meets, nearest first.
  void Query(V3d start, V3d delta, std::vector<Hit>& hits) const;
  // The nearest triangle that the segment meets: the segment shortens to each hit as the tree is
  // walked, nearer boxes first, so that only what lies nearer is looked at. False when it meets
  // none. The hint, when given, is a triangle of an earlier query tried first, and comes back as
  // the one met (-1 for none).
  bool Nearest(V3d start, V3d delta, Hit& nearest, int32_t* hint = nullptr) const;
  // The nearest triangles that segments from one start to each end meet, each as Nearest finds it
  // with its hint (the hints come back as the triangles met, -1 for none), in order; asked to,
  // it stops at the first segment that meets none, leaving the later hints as they were. A hint
  // that is met again cuts its segment short at its hit, and one walk of the tree gathers for all
  // those segments the leaves that lie as near.
  void NearestFromOnePoint(V3d start, std::span<const V3d> ends, std::span<int32_t> hints, std::span<Hit> nearest,
                           bool untilOneMeetsNone);

 private:
  struct Node {
    BBox box;
    int32_t first;  // leaf: first triangle; inner: index of the right child (left is next)
    int32_t count;  // 0 for inner nodes
  };
  struct Tri {
    V3d c0, c1, c2;
    int32_t sector;
    int32_t triangle;
  };
  // Whether the triangle meets the segment nearer than the nearest so far, which it then becomes
  // (found takes its number).
  bool Closer(int32_t index, V3d start, V3d delta, Hit& nearest, int32_t& found) const;
  // Whether the triangle, met at f, is nearer than the nearest so far, which it then becomes.
  bool Takes(int32_t index, float f, Hit& nearest, int32_t& found) const;
  static constexpr size_t kBatch = 64;
  // False when it stopped at a segment that meets none.
  bool NearestOfBatch(V3d start, std::span<const V3d> ends, std::span<int32_t> hints, std::span<Hit> nearest,
                      bool untilOneMeetsNone);
  int32_t Build(int32_t first, int32_t count, std::vector<int32_t>& order, const std::vector<V3d>& centres);

  std::vector<Node> nodes_;
  std::vector<Tri> tris_;
  std::vector<int32_t> gathered_;  // the leaves near enough for a batch of segments, kept for the next
  std::vector<TriangleFromOrigin> seen_;  // the triangles of those leaves, in their order, seen from the start
};

}  // namespace gfx
