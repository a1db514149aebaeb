#pragma once
#include <cstdint>
#include <vector>

#include "gfx/Vector.h"

namespace gfx {

class World;

// A bounding-volume tree over every triangle of a world's sectors, for line queries.
class WorldCollision {
 public:
  explicit WorldCollision(const World& world);

  struct Hit {
    float fraction;
    int32_t sector;
    int32_t triangle;
  };
  // Every triangle that the segment start + t * delta (0 <= t <= 1) meets, nearest first.
  void Query(V3d start, V3d delta, std::vector<Hit>& hits) const;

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
  int32_t Build(int32_t first, int32_t count, std::vector<int32_t>& order, const std::vector<V3d>& centres);

  std::vector<Node> nodes_;
  std::vector<Tri> tris_;
};

}  // namespace gfx
