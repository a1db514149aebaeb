#pragma once
#include <cstdint>
#include <vector>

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
  int32_t Build(int32_t first, int32_t count, std::vector<int32_t>& order, const std::vector<V3d>& centres);

  std::vector<Node> nodes_;
  std::vector<Tri> tris_;
};

}  // namespace gfx
