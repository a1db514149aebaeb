#include <gtest/gtest.h>

#include "ai/TPathNode.h"

namespace {

class PathNetwork : public ::testing::Test {
 protected:
  void TearDown() override { gPathNodes.Clear(); }
  TPathNode* Add(float x, float y, float z) {
    TPathNode& n = nodes[used++];
    n.position[0] = x;
    n.position[1] = y;
    n.position[2] = z;
    gPathNodes.Append(&n);
    return &n;
  }
  TPathNode nodes[4];
  int used = 0;
};

TEST_F(PathNetwork, EmptyNetworkHasNoNearestNode) { EXPECT_EQ(FindNearestPathNode({1, 2, 3}), nullptr); }

TEST_F(PathNetwork, NearestNodeBySquaredDistanceFirstOfEqualsKept) {
  TPathNode* a = Add(0, 0, 0);
  TPathNode* b = Add(10, 0, 0);
  Add(-10, 0, 0);
  EXPECT_EQ(FindNearestPathNode({6, 1, 0}), b);
  EXPECT_EQ(FindNearestPathNode({-1, 0, 0}), a);
  // Equally far from a and b: only a strictly nearer node replaces the one kept.
  EXPECT_EQ(FindNearestPathNode({5, 0, 0}), a);
}

TEST_F(PathNetwork, NodesBeyondTheSearchRadiusAreNotFound) {
  Add(20000, 0, 0);  // 4e8 squared: farther than the search starts from
  EXPECT_EQ(FindNearestPathNode({0, 0, 0}), nullptr);
}

}  // namespace
