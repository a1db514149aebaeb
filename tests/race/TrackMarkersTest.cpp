/*
 * Tests how a TTrack without a world reads its race layout from named triggers, start positions
 * and a path network. The fixture puts its own entity manager and path nodes behind the globals
 * the track code reads, and a test lays these out before calling FindCheckpoints, FindZones or
 * NumberPathProgress. Progress grows by 10 per link whatever the distance between nodes, and
 * gGameState decides which of several routes to a node counts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/TPathNode.h"
#include "core/GameState.h"
#include "gfx/Matrix.h"
#include "race/TEntity.h"
#include "race/TEntityManager.h"
#include "race/TTrack.h"

namespace {

// A track with no world, the race's manager holding its triggers, and a path network that the
// test lays out.
class TrackMarkers : public ::testing::Test {
 protected:
  void SetUp() override { gTEntityManager = &manager; }
  // The globals point at members of this fixture, so they are emptied before those members are
  // destroyed.
  void TearDown() override {
    gTEntityManager = nullptr;
    gPathNodes.Clear();
    gGameState = 0;
  }
  void Trigger(const char* name) { ASSERT_NE(manager.CreateEntity(kEntityTrigger, name, "", "", 4), nullptr); }
  // Expects a number not used before. The ASSERT leaves just this helper, so after a failure the
  // test itself runs on.
  void Start(int64_t number, gfx::V3d position) {
    gfx::Matrix m = gfx::IdentityMatrix();
    m.pos = position;
    ASSERT_EQ(track.AddStartPosition(number, m), 1);
  }
  // A chain of nodes along x, 10 apart, each the successor of the one before.
  std::vector<TPathNode*> Chain(int count) {
    // Nodes come from the pool of 16 without a bounds check, so the chains made since the last
    // ResetNetwork may not exceed 16 nodes together.
    std::vector<TPathNode*> chain;
    for (int i = 0; i < count; ++i) {
      TPathNode& n = nodes[used++];
      n.position[0] = 10.0f * static_cast<float>(i);
      if (!chain.empty()) {
        chain.back()->successors.Append(&n);
        n.predecessors.Append(chain.back());
      }
      chain.push_back(&n);
      gPathNodes.Append(&n);
    }
    return chain;
  }
  // No node in the network, every node unlinked and unnumbered.
  void ResetNetwork() {
    gPathNodes.Clear();
    used = 0;
    for (TPathNode& n : nodes) {
      n.successors.Clear();
      n.predecessors.Clear();
      // -1 marks a node that has not been numbered yet.
      n.progress = -1;
    }
  }
  std::vector<int16_t> CheckpointNumbers() const {
    std::vector<int16_t> numbers;
    for (auto* n = track.checkpoints.head; n; n = n->next) numbers.push_back(n->key);
    return numbers;
  }

  TEntityManager manager;
  TTrack track;
  TPathNode nodes[16];
  int used = 0;
};

TEST_F(TrackMarkers, AStartNumberIsKeptOnceAndFoundAgain) {
  Start(3, {1, 2, 3});
  gfx::Matrix other = gfx::IdentityMatrix();
  // A repeated number returns 0 and leaves the first matrix in place, which the position read back
  // below shows.
  EXPECT_EQ(track.AddStartPosition(3, other), 0);
  ASSERT_NE(track.GetStartPosition(3), nullptr);
  EXPECT_EQ(track.GetStartPosition(3)->pos, (gfx::V3d{1, 2, 3}));
  EXPECT_EQ(track.GetStartPosition(4), nullptr);
  Start(-1, {});
  EXPECT_NE(track.GetStartPosition(-1), nullptr);
}

TEST_F(TrackMarkers, CheckpointsAreNumberedFromTheSeventhCharacterWhereverTheMarkerStands) {
  // Case does not matter, but the underscore does: "zcheck" adds nothing. "CHECK_12_b" reads 12
  // and stops at the next underscore.
  for (const char* name : {"check_3", "Xcheck_5", "CHECK_12_b", "Check_3_again", "finish", "zcheck"}) Trigger(name);
  track.FindCheckpoints();
  // "Xcheck_5" reads its number from "_5": 0. The second "3" is not added again.
  EXPECT_EQ(CheckpointNumbers(), (std::vector<int16_t>{3, 0, 12}));
  EXPECT_EQ(track.checkpoints.Find(3)->value, manager.GetEntity("check_3"));
}

TEST_F(TrackMarkers, ProgressIsNumberedFromTheLowestStartAndGivesTheLapLength) {
  const std::vector<TPathNode*> chain = Chain(4);
  // This link spans 30 units, from x 30 back to x 0, but counts 10 like the others, so the lap is
  // 30 + 10 = 40.
  chain.back()->successors.Append(chain.front());  // the lap closes on the start node
  Start(2, {29, 0, 0});
  // Added second but numbered lowest, so this start decides, and the node nearest to x 1 is the
  // first of the chain.
  Start(1, {1, 0, 0});
  Start(100000, {-50, 0, 0});  // numbers from 100000 on mark no start
  track.FindCheckpoints();
  EXPECT_EQ(track.startNode, chain[0]);
  std::vector<int32_t> progress;
  for (TPathNode* n : chain) progress.push_back(n->progress);
  EXPECT_EQ(progress, (std::vector<int32_t>{0, 10, 20, 30}));
  EXPECT_EQ(track.lapLength, 40);
}

TEST_F(TrackMarkers, WithoutAStartBelow100000ThereIsNoStartNodeAndNoNumbering) {
  const std::vector<TPathNode*> chain = Chain(3);
  Start(100000, {});
  track.FindCheckpoints();
  EXPECT_EQ(track.startNode, nullptr);
  EXPECT_EQ(chain[1]->progress, -1);
  // With no node numbered, the lap length is still one step of 10.
  EXPECT_EQ(track.lapLength, 10);
}

TEST_F(TrackMarkers, TheLongestChainWinsExceptInCatastropheWhereTheFirstVisitStays) {
  for (int8_t state : {2, 3}) {
    ResetNetwork();
    // start -> a -> b -> join, and start -> join directly (listed first).
    const std::vector<TPathNode*> chain = Chain(4);
    // Relinks the start so that the direct way to the join is tried first and gives it 10. In
    // state 2 the longer way then raises it to 30; in state 3 the 10 stays.
    chain[0]->successors.Clear();
    chain[0]->successors.Append(chain[3]);
    chain[0]->successors.Append(chain[1]);
    gGameState = state;
    NumberPathProgress(chain[0], 0);
    EXPECT_EQ(chain[3]->progress, state == 3 ? 10 : 30) << "game state " << int(state);
  }
}

TEST_F(TrackMarkers, ALoopThatMissesTheStartIsNumberedOnceRound) {
  for (int8_t state : {2, 3}) {
    ResetNetwork();
    // start -> a -> b -> c -> a: the lap closes on a, never on the start.
    const std::vector<TPathNode*> chain = Chain(4);
    // Going round again would give the second node 40 in place of 10. The numbering has to notice
    // the loop and stop, even when longer routes win.
    chain[3]->successors.Append(chain[1]);
    chain[1]->predecessors.Append(chain[3]);
    gGameState = state;
    NumberPathProgress(chain[0], 0);
    std::vector<int32_t> progress;
    for (TPathNode* n : chain) progress.push_back(n->progress);
    EXPECT_EQ(progress, (std::vector<int32_t>{0, 10, 20, 30})) << "game state " << int(state);
  }
}

TEST_F(TrackMarkers, ANetworkLongerThanTheStackCanRecurseIsNumbered) {
  // The vector has its full size from the start, so the pointers between its nodes stay valid. The
  // last node links back to the second, which makes this a loop too, and it should end at 10 *
  // 199999 = 1999990.
  std::vector<TPathNode> line(200000);
  for (size_t i = 0; i + 1 < line.size(); ++i) line[i].successors.Append(&line[i + 1]);
  line.back().successors.Append(&line[1]);
  NumberPathProgress(&line[0], 0);
  EXPECT_EQ(line.back().progress, int32_t(10 * (line.size() - 1)));
}

TEST_F(TrackMarkers, ZonesGatherTheirTriggersAndATriggerMayBeInSeveral) {
  for (const char* name : {"End_Track_1", "zone_smoke_a", "Zone_Mine_end_track_2", "ZONE_MINE_x", "plain"}) Trigger(name);
  track.FindZones();
  auto names = [](const TList<TEntity*>& list) {
    std::vector<std::string> out;
    for (auto* n = list.head; n; n = n->next) out.push_back(n->value->name);
    return out;
  };
  // The marker may stand anywhere in the name and in any case, so "Zone_Mine_end_track_2" lands in
  // two lists. Each list keeps the order in which the triggers were created.
  EXPECT_EQ(names(track.finishTriggers), (std::vector<std::string>{"End_Track_1", "Zone_Mine_end_track_2"}));
  EXPECT_EQ(names(track.smokeZones), (std::vector<std::string>{"zone_smoke_a"}));
  EXPECT_EQ(names(track.mineZones), (std::vector<std::string>{"Zone_Mine_end_track_2", "ZONE_MINE_x"}));
}

}  // namespace
