#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "PathNodeIds.h"
#include "ai/AiServices.h"
#include "ai/PathRecording.h"
#include "ai/TPathNode.h"
#include "render/FrameHelpers.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "race/TGameMode.h"
#include "race/TTrack.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

// The first player drives round circles on a track without segments, in a game mode whose
// track name says where the network is written.
class PathRecording : public ::testing::Test {
 protected:
  PathRecording() {
    gTEntityManager = &manager;
    gTrack = &track;
    gTGameMode = &mode;
    mode.SetTrackName("Ring");
    player.clump = gfx::Clump::Create();
    player.clump->SetFrame(gfx::Frame::Create());
    manager.player1 = &player;
    StartPathRecording();
  }
  ~PathRecording() override {
    gfx::Clump::Destroy(player.clump);
    player.clump = nullptr;
    gTGameMode = nullptr;
    gTrack = nullptr;
    gTEntityManager = nullptr;
    ClearPathNetwork();
  }

  // Round a circle of the radius about (0, 0, radius) from the origin, in steps of about 2 units,
  // a recording step each.
  void DriveCircle(float radius, float turns) {
    const int steps = static_cast<int>(turns * 2 * std::numbers::pi_v<float> * radius / 2);
    for (int i = 0; i <= steps; ++i) {
      const float a = 2 * std::numbers::pi_v<float> * turns * static_cast<float>(i) / static_cast<float>(steps);
      gfx::Matrix m = gfx::IdentityMatrix();
      m.pos = {radius * std::sin(a), 0, radius - radius * std::cos(a)};
      FrameSetWorldMatrix(player.clump->GetFrame(), &m);
      RecordPathNetwork();
    }
  }

  testsupport::TempDir dir;
  testsupport::ScopedCurrentDir cd{dir.Path()};
  testsupport::LogCapture log;
  TEntityManager manager;
  TTrack track;
  TGameMode mode{2};
  TEntityPod player{kEntityPod, "Player1", nullptr, "", kEntityPlayer1};
};

TEST_F(PathRecording, ALoopOfTenOrMoreSamplesJoinsWhereItCameBackAndIsWritten) {
  dir.Write("CIRCUITS/Ring/Track.ini", "");  // the track's folder
  DriveCircle(40, 1);  // 251 units: a sample every 10 and a little
  EXPECT_TRUE(log.Contains("On raccorde"));
  // The last node joined on to the node after the first; writing the network dropped the first
  // node, which only led into the ring.
  ASSERT_GE(gPathNodes.count, 10);
  EXPECT_EQ(FindPathNode(1), nullptr);
  const TPathNode* last = gPathNodes.tail->value;
  EXPECT_EQ(Ids(last->successors), (std::vector<int32_t>{2}));
  EXPECT_EQ(Ids(FindPathNode(2)->predecessors), (std::vector<int32_t>{last->identifier}));
  for (auto* n = gPathNodes.head; n; n = n->next) {
    EXPECT_EQ(n->value->successors.count, 1) << n->value->identifier;
    EXPECT_EQ(n->value->predecessors.count, 1) << n->value->identifier;
  }
  // The ring went to the track's path file.
  const int32_t recorded = gPathNodes.count;
  ClearPathNetwork();
  ASSERT_EQ(LoadPath("Ring\\Ringche"), 1);
  EXPECT_EQ(gPathNodes.count, recorded);
}

TEST_F(PathRecording, AShortLoopIsTakenAwayAgain) {
  DriveCircle(12, 1.2f);  // 90 units: eight samples, the last back near the first
  EXPECT_TRUE(log.Contains("On vire ce raccord car trop court"));
  EXPECT_EQ(gPathNodes.head, nullptr);
}

// Leaving a place with few nodes starts a branch from the nearest known node, with the recent
// samples from the one nearest to it.
TEST_F(PathRecording, LeavingTheKnownNodesStartsABranch) {
  TPathNode* previous = nullptr;
  for (int32_t i = 0; i < 5; ++i) {
    TPathNode* node = CreatePathNode(i + 1, {10.0f * static_cast<float>(i), 0, 0}, {0, 1, 0}, 0, nullptr);
    LinkPathNodes(previous, node);
    previous = node;
  }
  const auto sampleAt = [&](gfx::V3d position) {
    gfx::Matrix m = gfx::IdentityMatrix();
    m.pos = position;
    FrameSetWorldMatrix(player.clump->GetFrame(), &m);
    RecordPathNetwork();
  };
  sampleAt({-100, 0, 0});  // a sample far away, so that the next one is taken
  ASSERT_EQ(gPathNodes.count, 6);
  sampleAt({0, 0, 5});  // known ground: the branch begun at the start ends there, too short
  EXPECT_TRUE(log.Contains("On vire ce raccord car trop court"));
  ASSERT_EQ(gPathNodes.count, 5);
  sampleAt({0, 0, 16});
  EXPECT_TRUE(log.Contains("Nouvel embranchement"));
  const TPathNode* first = FindPathNode(1);
  ASSERT_EQ(first->successors.count, 2);
  const TPathNode* branch = first->successors.tail->value;
  EXPECT_EQ(branch->Position(), (gfx::V3d{0, 0, 5}));
  ASSERT_EQ(branch->successors.count, 1);
  EXPECT_EQ(branch->successors.head->value->Position(), (gfx::V3d{0, 0, 16}));
  EXPECT_EQ(gPathNodes.count, 7);
}

TEST_F(PathRecording, TheSwitchSetsTheFlagAtEachRaceStart) {
  gCreatPathIA = 1;
  StartPathRecording();
  EXPECT_EQ(gPathRecording, 1);
  gCreatPathIA = 0;
  StartPathRecording();
  EXPECT_EQ(gPathRecording, 0);
}

}  // namespace
