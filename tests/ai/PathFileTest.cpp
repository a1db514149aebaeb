/*
 * Builds path files byte by byte with a writer, loads them with LoadPath and inspects the global
 * node list that results. Good files must give nodes linked in both directions; damaged ones must
 * clear the network and log the fault, while a missing file leaves it alone. Further tests cover
 * finding each node's track segment and saving a network and reading it back. The network and the
 * segment-check flag are globals, so the fixture resets them after every test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PathNodeIds.h"
#include "ai/AiServices.h"
#include "ai/PathDebugLines.h"
#include "ai/TPathNode.h"
#include "pathwriter/PathWriter.h"
#include "race/TTrack.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using pathwriter::PathFile;
using pathwriter::PathNodeRecord;
using testsupport::LogCapture;
using testsupport::ScopedCurrentDir;
using testsupport::TempDir;

// LoadPath takes the name without folder root or extension and with a backslash; kFile is the
// place where the tests put the file it then opens.
constexpr char kName[] = "Ring\\Ringche";
constexpr char kFile[] = "CIRCUITS/Ring/Ringche.che";

PathNodeRecord Node(int32_t id, float x, std::vector<int32_t> predecessors, std::vector<int32_t> successors) {
  PathNodeRecord r;
  r.id = id;
  r.position = {x, 1, 2};
  r.up = {0, 3, 0};
  // The speed follows from the id, so a loaded value shows which record it came from: node 2 must
  // read back 102.
  r.speed = static_cast<int16_t>(100 + id);
  r.predecessors = std::move(predecessors);
  r.successors = std::move(successors);
  return r;
}

// Three nodes in a ring, 1 -> 2 -> 3 -> 1, each link written from both of its ends.
std::vector<PathNodeRecord> Ring() { return {Node(1, 0, {3}, {2}), Node(2, 10, {1}, {3}), Node(3, 20, {2}, {1})}; }

class PathFileTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ClearPathNetwork();
    gCheckPPInSegments = 0;
  }
  void Write(const std::string& bytes) { dir.Write(kFile, bytes); }

  TempDir dir;
  ScopedCurrentDir cd{dir.Path()};
};

TEST_F(PathFileTest, NodesAndLinksAreReadEachLinkOnce) {
  Write(PathFile(Ring()));
  ASSERT_EQ(LoadPath(kName), 1);
  EXPECT_EQ(Ids(gPathNodes), (std::vector<int32_t>{1, 2, 3}));
  const TPathNode* second = FindPathNode(2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Position(), (gfx::V3d{10, 1, 2}));
  EXPECT_EQ(second->Offset(), (gfx::V3d{0, 3, 0}));
  EXPECT_EQ(second->value, 102);
  EXPECT_EQ(second->progress, -1);
  EXPECT_EQ(second->segment, nullptr);
  for (auto* n = gPathNodes.head; n; n = n->next) {
    const int32_t id = n->value->identifier;
    // In the ring the successor of 1, 2, 3 is 2, 3, 1, and the predecessor is 3, 1, 2. For id 3, 3
    // % 3 + 1 = 1 and (3 + 1) % 3 + 1 = 2.
    EXPECT_EQ(Ids(n->value->successors), (std::vector<int32_t>{id % 3 + 1})) << id;
    EXPECT_EQ(Ids(n->value->predecessors), (std::vector<int32_t>{(id + 1) % 3 + 1})) << id;
  }
  // The three links appear six times in the file, once from each end, so a count of 6 would mean
  // that duplicates were kept.
  EXPECT_EQ(PathDebugLinkCount(), 3) << "one debug line a link";
  ClearPathNetwork();
  EXPECT_EQ(PathDebugLinkCount(), 0) << "no lines of a network that is gone";
}

TEST_F(PathFileTest, RepeatedNodesUnknownIdsAndSelfLinksAreLeftOut) {
  // Node 1 names itself and the unknown 9 as predecessors and names 2 twice as successor; node 2
  // leads to the unknown 7. The third record repeats id 1 at another position.
  std::vector<PathNodeRecord> nodes = {Node(1, 0, {1, 9}, {2, 2}), Node(2, 10, {1}, {7}), Node(1, 50, {}, {})};
  Write(PathFile(nodes));
  ASSERT_EQ(LoadPath(kName), 1);
  EXPECT_EQ(Ids(gPathNodes), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(FindPathNode(1)->Position().x, 0) << "the first record of an id is kept";
  EXPECT_EQ(Ids(FindPathNode(1)->successors), (std::vector<int32_t>{2}));
  EXPECT_TRUE(Ids(FindPathNode(1)->predecessors).empty());
  EXPECT_EQ(Ids(FindPathNode(2)->predecessors), (std::vector<int32_t>{1}));
  EXPECT_TRUE(Ids(FindPathNode(2)->successors).empty());
}

TEST_F(PathFileTest, TheTrailerMustHoldItsText) {
  const struct {
    const char* trailer;
    bool good;
  } rows[] = {{"Chunk de test", true}, {"xx Chunk de test yy", true}, {"Chunk de tes", false}, {"", false}};
  for (const auto& row : rows) {
    // The nodes are valid in every row, so only the trailer decides. The text may stand anywhere
    // within it, but a bad trailer costs the whole network.
    Write(PathFile(Ring(), 3, row.trailer));
    LogCapture log;
    EXPECT_EQ(LoadPath(kName), row.good ? 1 : 0) << row.trailer;
    EXPECT_EQ(gPathNodes.count, row.good ? 3 : 0) << row.trailer;
    EXPECT_EQ(log.Contains("Pb dans fichier seg: Erreur dans le fichier de chemin : Ring\\Ringche "), !row.good)
        << row.trailer;
  }
}

TEST_F(PathFileTest, AnEmptyNetworkIsAGoodFile) {
  Write(PathFile({}));
  // A count of zero is a success, so callers cannot take a result of 1 to mean that there is at
  // least one node.
  EXPECT_EQ(LoadPath(kName), 1);
  EXPECT_EQ(gPathNodes.head, nullptr);
}

// A file whose records do not fit leaves no network at all, and says what is wrong.
TEST_F(PathFileTest, BadRecordsAreRefusedWithNothingKept) {
  const std::string good = PathFile(Ring());
  // The link records begin after the 4-byte node count and the three fixed-size node records.
  const size_t links = 4 + 3 * pathwriter::kNodeRecordSize;
  std::string negativeLinks = good;
  negativeLinks[links + 4] = '\xFF';  // node 1's predecessor count, -1 with the next bytes
  negativeLinks[links + 5] = negativeLinks[links + 6] = negativeLinks[links + 7] = '\xFF';
  std::vector<PathNodeRecord> tooMany = Ring();
  // Four links in a network of three nodes: the count itself is refused, although each id exists
  // and repeats would otherwise just be left out.
  tooMany[1].successors = {1, 3, 1, 3};  // more links than nodes
  const struct {
    const char* what;
    std::string bytes;
    const char* fault;
  } rows[] = {
      {"empty file", "", "no node count"},
      {"negative count", PathFile(Ring(), -1, "Chunk de test"), "bad node count"},
      {"count beyond the nodes", PathFile(Ring(), 40, "Chunk de test"), "bad node count"},
      {"cut in the nodes", good.substr(0, 4 + 2 * pathwriter::kNodeRecordSize), "bad node count"},
      {"cut in the links", good.substr(0, links + 10), "bad link count"},
      {"cut before a link record", good.substr(0, links), "truncated link records"},
      {"negative link count", negativeLinks, "bad link count"},
      {"link count beyond the nodes", PathFile(tooMany), "bad link count"},
  };
  for (const auto& row : rows) {
    // A good network is loaded first, so an empty list afterwards proves that the failed load
    // cleared it and not that nothing was ever there.
    Write(PathFile(Ring()));
    ASSERT_EQ(LoadPath(kName), 1);
    Write(row.bytes);
    LogCapture log;
    EXPECT_EQ(LoadPath(kName), 0) << row.what;
    EXPECT_EQ(gPathNodes.head, nullptr) << row.what;
    EXPECT_TRUE(log.Contains(std::string("ERROR in LoadPath(Ring\\Ringche): ") + row.fault + ", no path network"))
        << row.what;
  }
}

TEST_F(PathFileTest, AMissingFileLeavesTheNetworkAsItWas) {
  Write(PathFile(Ring()));
  ASSERT_EQ(LoadPath(kName), 1);
  EXPECT_EQ(LoadPath("Other\\Otherche"), 0);
  // Unlike a damaged file, one that cannot be found does not clear the nodes already loaded.
  EXPECT_EQ(gPathNodes.count, 3);
}

TEST_F(PathFileTest, NodesFindTheirSegmentByKeyUnlessSegmentsAreCheckedByPlace) {
  TTrack track;
  // The global points at a local, and the graph holds the addresses of two more. Both are undone
  // at the end of the test so that nothing refers to them after they go out of scope.
  gTrack = &track;
  TTrackSegment road;
  road.key = {0x1234, 0x5678};
  TTrackSegmentNode graphNode;
  graphNode.key = road.key;
  graphNode.segment = &road;
  track.segmentGraph.InsertUnique(road.key, &graphNode);
  std::vector<PathNodeRecord> nodes = Ring();
  nodes[0].segmentLow = 0x1234;
  nodes[0].segmentHigh = 0x5678;
  // Only the low half matches the road's key; both halves have to agree for a node to get the
  // segment.
  nodes[1].segmentLow = 0x1234;  // no such segment
  Write(PathFile(nodes));

  ASSERT_EQ(LoadPath(kName), 1);
  EXPECT_EQ(FindPathNode(1)->segment, &road);
  EXPECT_EQ(FindPathNode(2)->segment, nullptr);
  // Checked by place, the keys count for nothing: no segment here has a mesh to hold a node.
  gCheckPPInSegments = 1;
  ASSERT_EQ(LoadPath(kName), 1);
  EXPECT_EQ(FindPathNode(1)->segment, nullptr);
  track.segmentGraph.Clear();
  gTrack = nullptr;
}

TEST_F(PathFileTest, ASavedNetworkReadsBackWithoutItsDeadEnds) {
  // A ring with a spur 4 -> 5 off node 2.
  std::vector<PathNodeRecord> nodes = Ring();
  nodes[1].successors.push_back(4);
  nodes.push_back(Node(4, 30, {2}, {5}));
  nodes.push_back(Node(5, 40, {4}, {}));
  Write(PathFile(nodes));
  ASSERT_EQ(LoadPath(kName), 1);
  // The save is what drops the spur, since loading keeps nodes without successors. Node 5 leads
  // nowhere and goes first, which makes 4 a dead end in its turn.
  ASSERT_EQ(SavePath("Ring"), 1);
  // Emptied before loading again, so that the nodes checked below can only have come from the
  // saved file.
  ClearPathNetwork();
  ASSERT_EQ(LoadPath(kName), 1);
  EXPECT_EQ(Ids(gPathNodes), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(Ids(FindPathNode(2)->successors), (std::vector<int32_t>{3}));
  EXPECT_EQ(FindPathNode(3)->value, 103);
  EXPECT_EQ(FindPathNode(3)->Offset(), (gfx::V3d{0, 3, 0}));
}

}  // namespace
