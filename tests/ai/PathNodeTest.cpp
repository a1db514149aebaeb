/*
 * Lays out small path networks in code and checks the operations on them: creating and linking
 * nodes, searching for the nearest, telling whether a point is past a node, and removing nodes.
 * The nodes live in one global list, which the fixture clears after each test, so the raw pointers
 * held by a test are good only until a node is removed or the network is cleared. Since results
 * often depend on order, the tests compare lists of ids in the order in which nodes and links were
 * added.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PathNodeIds.h"
#include "ai/TPathNode.h"
#include "race/TTrack.h"

namespace {

// A network that the test lays out node by node.
class PathNetwork : public ::testing::Test {
 protected:
  void TearDown() override { ClearPathNetwork(); }
  static TPathNode* Add(int32_t id, gfx::V3d position) {
    TPathNode* node = CreatePathNode(id, position, {0, 1, 0}, 0, nullptr);
    EXPECT_NE(node, nullptr);
    return node;
  }
  // Nodes 1 to count along x, 10 apart, each leading to the next; closed into a ring on request.
  static std::vector<TPathNode*> Chain(int32_t count, bool ring) {
    std::vector<TPathNode*> chain;
    for (int32_t i = 0; i < count; ++i) {
      chain.push_back(Add(i + 1, {10.0f * static_cast<float>(i), 0, 0}));
      if (i > 0) LinkPathNodes(chain[i - 1], chain[i]);
    }
    if (ring) LinkPathNodes(chain.back(), chain.front());
    return chain;
  }
};

TEST_F(PathNetwork, AnIdIsTakenOnceAndLinksAreKeptOnceAndNeverToItself) {
  TPathNode* a = Add(1, {});
  TPathNode* b = Add(2, {});
  // A taken id yields null and not the existing node, so callers have to check the result.
  EXPECT_EQ(CreatePathNode(1, {}, {}, 0, nullptr), nullptr);
  EXPECT_EQ(FindPathNode(2), b);
  EXPECT_EQ(FindPathNode(3), nullptr);
  LinkPathNodes(a, b);
  LinkPathNodes(a, b);
  LinkPathNodes(a, a);
  EXPECT_EQ(Ids(a->successors), (std::vector<int32_t>{2}));
  EXPECT_EQ(Ids(b->predecessors), (std::vector<int32_t>{1}));
  EXPECT_TRUE(a->predecessors.head == nullptr);
}

TEST_F(PathNetwork, NearestNodeBySquaredDistanceTheFirstNodeStandingWhenNoneIsNear) {
  EXPECT_EQ(FindNearestPathNode({1, 2, 3}), nullptr) << "empty network";
  TPathNode* a = Add(1, {0, 0, 0});
  TPathNode* b = Add(2, {10, 0, 0});
  Add(3, {-10, 0, 0});
  // Squared distances are 16 + 1 = 17 to node 2 and 36 + 1 = 37 to node 1.
  EXPECT_EQ(FindNearestPathNode({6, 1, 0}), b);
  EXPECT_EQ(FindNearestPathNode({-1, 0, 0}), a);
  // Both nodes are at squared distance 25, so the one created earlier wins.
  EXPECT_EQ(FindNearestPathNode({5, 0, 0}), a) << "only a strictly nearer node replaces the one kept";
  EXPECT_EQ(FindNearestPathNode({0, 20000, 0}), a) << "beyond the search radius: the first node";
}

TEST_F(PathNetwork, LinkedSearchLooksWithinDepthAndDirectionAndNotAtItsStart) {
  // The searches below start from c[3], which is node 4 at x = 30. Direction 1 follows successors,
  // -1 predecessors and 0 both, and depth limits the number of links followed.
  const std::vector<TPathNode*> c = Chain(7, false);  // x = 0, 10, ... 60
  const struct {
    gfx::V3d point;
    int32_t depth, direction;
    int32_t expected;  // node id
  } rows[] = {
      {{60, 0, 0}, 3, 1, 7},   // ahead within reach
      {{60, 0, 0}, 2, 1, 6},   // the nearest within two links
      {{60, 0, 0}, 3, -1, 3},  // backward only: the nearest of 3, 2 and 1
      {{0, 0, 0}, 3, -1, 1},
      {{0, 0, 0}, 1, 0, 3},  // both ways, one link: nodes 3 and 5
      {{41, 0, 0}, 2, 0, 5},
      {{30, 0, 0}, 3, 0, 3},  // the start itself is no candidate: 3 and 5 tie, 3 came first
  };
  for (const auto& row : rows) {
    const TPathNode* found = FindNearestLinkedPathNode(row.point, c[3], row.depth, row.direction);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->identifier, row.expected) << row.point.x << " " << row.depth << " " << row.direction;
  }
  EXPECT_EQ(FindNearestLinkedPathNode({60, 0, 0}, nullptr, 3, 1), c[6]) << "no start: whole network";
  // Node 7 ends the chain, so a forward search has no candidates. It falls back to the whole
  // network, where the start itself may be returned.
  EXPECT_EQ(FindNearestLinkedPathNode({60, 0, 0}, c[6], 3, 1), c[6]) << "nothing ahead: whole network";
}

TEST_F(PathNetwork, APointIsPastANodeWhenItLiesAheadTowardAnySuccessor) {
  TPathNode* a = Add(1, {0, 0, 0});
  EXPECT_FALSE(IsPastPathNode(a, {5, 0, 0})) << "no successor";
  LinkPathNodes(a, Add(2, {10, 0, 0}));
  // Being far to the side does not matter, only being ahead along the link: x = 1 is past the
  // node, while x = 0 is level with it and is not.
  EXPECT_TRUE(IsPastPathNode(a, {1, 9, 0}));
  EXPECT_FALSE(IsPastPathNode(a, {0, 9, 0}));
  EXPECT_FALSE(IsPastPathNode(a, {-1, 0, 0}));
  LinkPathNodes(a, Add(3, {0, 0, 10}));
  // This point lies behind with regard to node 2 but ahead toward node 3, and one successor is
  // enough.
  EXPECT_TRUE(IsPastPathNode(a, {-1, 0, 1}));
}

TEST_F(PathNetwork, ARemovedNodeLetsItsNeighboursLinkAcrossIt) {
  const std::vector<TPathNode*> c = Chain(3, false);
  TPathNode* side = Add(9, {10, 10, 0});
  LinkPathNodes(c[0], side);
  LinkPathNodes(side, c[2]);
  RemovePathNode(c[1]);
  EXPECT_EQ(Ids(gPathNodes), (std::vector<int32_t>{1, 3, 9}));
  // Removing node 2 joins 1 to 3 directly. The new link is appended, so 3 comes after 9, which was
  // linked earlier.
  EXPECT_EQ(Ids(c[0]->successors), (std::vector<int32_t>{9, 3})) << "3 once, though two ways lead there";
  EXPECT_EQ(Ids(c[2]->predecessors), (std::vector<int32_t>{9, 1}));
}

TEST_F(PathNetwork, DeadEndsGoNodeByNodeButNotOnAPointToPointTrack) {
  const std::vector<TPathNode*> ring = Chain(4, true);
  TPathNode* spur1 = Add(11, {0, 10, 0});
  TPathNode* spur2 = Add(12, {0, 20, 0});
  LinkPathNodes(ring[1], spur1);
  LinkPathNodes(spur1, spur2);

  TTrack track;
  gTrack = &track;
  // The entry is null because it only has to make the list non-empty, which is what marks the
  // track as having an end.
  track.finishTriggers.Append(nullptr);
  RemoveDeadEndNodes();
  EXPECT_EQ(gPathNodes.count, 6) << "a track with an end keeps its ends";
  track.finishTriggers.Clear();
  gTrack = nullptr;

  // Node 12 has no successor and goes first; that leaves 11 without one, so it goes too. The ring
  // has no dead end, and there the removal stops.
  RemoveDeadEndNodes();
  EXPECT_EQ(Ids(gPathNodes), (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(Ids(ring[1]->successors), (std::vector<int32_t>{3})) << "nothing bridged across the spur";
}

}  // namespace
