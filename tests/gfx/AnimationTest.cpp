/*
 * Checks keyframe animation from the data up to the posed frames. Slide() builds the sample
 * animation, which Bytes() and Read() carry through a memory stream to test the chunk format and
 * its refusals. The fixture tests then play it on a frame hierarchy, send a hierarchy through a
 * clump's stream and clone, and run morph blends on an atomic. Those tests need the plugins
 * attached first, because node ids, hierarchies and blends are set on frames and geometries
 * through them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "gfx/AnimHierarchy.h"
#include "gfx/Animation.h"
#include "gfx/Atomic.h"
#include "gfx/Clump.h"
#include "gfx/ClumpStream.h"
#include "gfx/Frame.h"
#include "gfx/Geometry.h"
#include "gfx/KitPtr.h"
#include "gfx/Morph.h"
#include "gfx/Plugin.h"
#include "gfx/Stream.h"

namespace {

using namespace gfx;

// Two nodes over 2 s: the first stays, the second slides from x 0 to 2 and turns a quarter
// round z.
Animation Slide() {
  // The last value of a keyframe is the index of the one before it for the same node: keyframe 2
  // continues 0, and keyframe 3 continues 1. The two at time 0 start the nodes.
  Animation a;
  a.duration = 2;
  const Quat turned = QuatFromAxisAngle({0, 0, 1}, 90);
  a.keyFrames = {{0, {}, {0, 0, 0}, 0}, {0, {}, {0, 0, 0}, 0}, {2, {}, {0, 0, 0}, 0}, {2, turned, {2, 0, 0}, 1}};
  return a;
}

// The stream writes into the local vector, so it is closed before the vector is returned.
std::vector<uint8_t> Bytes(const Animation& a) {
  std::vector<uint8_t> bytes;
  Stream* w = Stream::OpenMemoryWrite(&bytes);
  EXPECT_TRUE(WriteAnimation(*w, a));
  Stream::Close(w);
  return bytes;
}

// Returns null both when no animation chunk is found and when the reader refuses it. The caller
// owns the result.
Animation* Read(const std::vector<uint8_t>& bytes) {
  Stream* r = Stream::OpenMemory(bytes.data(), bytes.size());
  ChunkHeader h;
  Animation* a = r->FindChunk(kChunkAnimation, &h) ? ReadAnimation(*r, h.size) : nullptr;
  Stream::Close(r);
  return a;
}

// Plugins are registered before any object exists and forgotten afterwards.
class AnimationKit : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(AnimHierarchyPluginAttach() && MorphDataPluginAttach()); }
  // Objects held by a test body's locals are gone by now, since the body ends before TearDown
  // runs.
  void TearDown() override { EXPECT_TRUE(ResetPlugins()); }
};

TEST(Animation, WrittenAndReadBack) {
  const Animation a = Slide();
  std::unique_ptr<Animation> b(Read(Bytes(a)));
  ASSERT_NE(b, nullptr);
  EXPECT_FLOAT_EQ(b->duration, 2);
  ASSERT_EQ(b->keyFrames.size(), 4u);
  EXPECT_EQ(b->keyFrames[3].previous, 1);
  EXPECT_FLOAT_EQ(b->keyFrames[3].translation.x, 2);
  EXPECT_FLOAT_EQ(b->keyFrames[3].rotation.real, a.keyFrames[3].rotation.real);
}

// The offsets count from the start of the chunk: its header takes 12 bytes, then come the version
// at 12, the keyframe type at 16 and the keyframe count at 20. One byte is changed at a time in a
// fresh copy, so each refusal has a single cause.
TEST(Animation, BadChunksAreRefused) {
  const std::vector<uint8_t> good = Bytes(Slide());
  struct Case {
    size_t offset;
    uint8_t value;
    const char* what;
  } const cases[] = {{12, 0x01, "version"}, {16, 2, "keyframe type"}, {20, 0, "no keyframes"},
                     {20, 200, "more keyframes than bytes"}};
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    bad[c.offset] = c.value;
    EXPECT_EQ(Read(bad), nullptr) << c.what;
  }
  // Ten bytes go from the last keyframe. With the header's size lowered to match, chunk and data
  // agree and it is the keyframe count that no longer fits.
  std::vector<uint8_t> cut(good.begin(), good.end() - 10);
  cut[4] = static_cast<uint8_t>(cut.size() - 12);  // the chunk's size follows the cut
  EXPECT_EQ(Read(cut), nullptr) << "truncated";
}

// Frames and nodes are matched by id: AttachFrames fills in the null frame pointers, so node 1
// with id 2 finds the child. The hierarchy is found on the frame it was set on, not from a child.
TEST_F(AnimationKit, HierarchyPosesItsFramesAndWraps) {
  std::unique_ptr<Frame, void (*)(Frame*)> root(Frame::Create(), Frame::DestroyHierarchy);
  Frame* child = Frame::Create();
  root->AddChild(child);
  FrameSetAnimNodeId(root.get(), 1);
  FrameSetAnimNodeId(child, 2);
  auto* h = new AnimHierarchy();
  h->nodes = {{1, 0, kAnimNodePush, nullptr}, {2, 1, kAnimNodePop, nullptr}};
  ASSERT_TRUE(FrameSetAnimHierarchy(root.get(), h));
  EXPECT_EQ(FindAnimHierarchy(root.get()), h);
  EXPECT_EQ(FindAnimHierarchy(child), nullptr);
  h->AttachFrames();
  EXPECT_EQ(h->nodes[1].frame, child);

  const Animation a = Slide();
  ASSERT_TRUE(h->SetCurrentAnim(&a));
  h->flags = kAnimHierarchyUpdateModellingMatrices;
  // One second is half of the 2 s slide, so the second node stands at x 1, turned 45 of its 90
  // degrees. UpdateMatrices must run before the child's matrix shows it.
  h->AddAnimTime(1);
  h->UpdateMatrices();
  EXPECT_NEAR(child->GetMatrix().pos.x, 1, 1e-5f);
  const Quat halfway = QuatFromAxisAngle({0, 0, 1}, 45);
  EXPECT_NEAR(QuatFromMatrix(child->GetMatrix()).real, halfway.real, 1e-4f);
  // 1 + 1.5 = 2.5, which wraps by the duration of 2 to 0.5. Setting the time outright does not
  // wrap: 7 is held at the end, 2.
  h->AddAnimTime(1.5f);  // past the end: from the start again
  EXPECT_NEAR(h->CurrentTime(), 0.5f, 1e-5f);
  h->SetCurrentTime(7);
  EXPECT_FLOAT_EQ(h->CurrentTime(), 2);

  // A keyframe must follow the latest one of its node.
  Animation broken = Slide();
  // The new keyframe names 1 as its predecessor, but keyframe 3 already continued 1 and is now
  // that node's latest. The refused animation also leaves the hierarchy with no current one.
  broken.keyFrames.push_back({3, {}, {}, 1});
  EXPECT_FALSE(h->Fits(broken));
  EXPECT_FALSE(h->SetCurrentAnim(&broken));
  EXPECT_EQ(h->CurrentAnim(), nullptr);
}

TEST_F(AnimationKit, NodeIdsAndHierarchyTravelWithTheClump) {
  KitPtr<Clump> clump(Clump::Create());
  Frame* root = Frame::Create();
  Frame* child = Frame::Create();
  root->AddChild(child);
  clump->SetFrame(root);
  FrameSetAnimNodeId(child, 7);
  auto* h = new AnimHierarchy();
  h->nodes = {{7, 0, kAnimNodePop, nullptr}};
  h->flags = 3;
  FrameSetAnimHierarchy(root, h);

  std::vector<uint8_t> bytes;
  Stream* w = Stream::OpenMemoryWrite(&bytes);
  ASSERT_TRUE(WriteClump(*w, *clump));
  Stream::Close(w);
  Stream* r = Stream::OpenMemory(bytes.data(), bytes.size());
  ChunkHeader header;
  ASSERT_TRUE(r->FindChunk(kChunkClump, &header));
  KitPtr<Clump> read(ReadClump(*r));
  Stream::Close(r);
  ASSERT_NE(read, nullptr);
  AnimHierarchy* copy = FindAnimHierarchy(read->GetFrame());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->parentFrame, read->GetFrame());
  ASSERT_EQ(copy->nodes.size(), 1u);
  EXPECT_EQ(copy->nodes[0].id, 7);
  EXPECT_EQ(copy->flags, 3);
  // Frame pointers mean nothing in a stream, so the node read back is tied to its frame again
  // through id 7.
  copy->AttachFrames();
  ASSERT_NE(copy->nodes[0].frame, nullptr);
  EXPECT_EQ(FrameGetAnimNodeId(copy->nodes[0].frame), 7);

  KitPtr<Clump> clone(read->Clone());
  AnimHierarchy* cloned = FindAnimHierarchy(clone->GetFrame());
  ASSERT_NE(cloned, nullptr);
  EXPECT_NE(cloned, copy);
  // The clone has a hierarchy of its own, and its node must resolve to the clone's child rather
  // than to the frame of the clump it was copied from.
  cloned->AttachFrames();
  EXPECT_EQ(cloned->nodes[0].frame, clone->GetFrame()->FirstChild());
}

TEST_F(AnimationKit, MorphAtomicsRunThroughTheirGeometrysBlends) {
  Geometry* g = Geometry::Create(3, 1, 0);
  g->AddMorphTargets(2);
  KitPtr<Atomic> atomic(Atomic::Create());
  atomic->SetGeometry(g);
  // Gives up the test's own reference. The atomic still holds the geometry, so g stays usable
  // below.
  Geometry::Destroy(g);
  EXPECT_EQ(MorphAtomicGetCurrentInterpolator(atomic.get()), -1) << "no blends yet";
  std::vector<V3d> unused;
  EXPECT_FALSE(MorphAtomicGetBlend(atomic.get(), &unused, &unused));
  ASSERT_TRUE(MorphGeometryCreateInterpolators(g, 3));
  // The arguments after the geometry are the blend's index, its start and end targets and its
  // duration. The three blends form a ring, 0 to 1 to 2 and back to 0, the last one nearly
  // instant.
  ASSERT_TRUE(MorphGeometrySetInterpolator(g, 0, 0, 1, 1));
  ASSERT_TRUE(MorphGeometrySetInterpolator(g, 1, 1, 2, 1));
  ASSERT_TRUE(MorphGeometrySetInterpolator(g, 2, 2, 0, 0.0001f));
  EXPECT_FALSE(MorphGeometrySetInterpolator(g, 0, 0, 3, 1)) << "no fourth target";
  ASSERT_TRUE(MorphAtomicSetCurrentInterpolator(atomic.get(), 0));
  g->morphTargets[1].vertices[0] = {2, 0, 0};
  g->morphTargets[2].vertices[0] = {2, 4, 0};
  MorphAtomicAddTime(atomic.get(), 0.5f);
  std::vector<V3d> positions, normals;
  ASSERT_TRUE(MorphAtomicGetBlend(atomic.get(), &positions, &normals));
  ASSERT_EQ(positions.size(), 3u);
  EXPECT_FLOAT_EQ(positions[0].x, 1) << "half way from target 0 to target 1";
  // Half a second finishes blend 0 and the other half goes into blend 1, midway between {2, 0, 0}
  // and {2, 4, 0}.
  MorphAtomicAddTime(atomic.get(), 1.0f);
  EXPECT_EQ(MorphAtomicGetCurrentInterpolator(atomic.get()), 1);
  EXPECT_NEAR(MorphAtomicGetTime(atomic.get()), 0.5f, 1e-5f);
  ASSERT_TRUE(MorphAtomicGetBlend(atomic.get(), &positions, &normals));
  EXPECT_FLOAT_EQ(positions[0].x, 2);
  EXPECT_FLOAT_EQ(positions[0].y, 2) << "half way from target 1 to target 2";
  // 0.5 s finishes blend 1 and 0.0001 s passes blend 2, which leaves about 0.1 s in blend 0.
  MorphAtomicAddTime(atomic.get(), 0.6f);  // through the last blend's instant and round again
  EXPECT_EQ(MorphAtomicGetCurrentInterpolator(atomic.get()), 0);
  // About 500 rounds of 2.0001 s in a single step; the test asks just that a valid blend is still
  // current.
  MorphAtomicAddTime(atomic.get(), 1000.25f);
  EXPECT_GE(MorphAtomicGetCurrentInterpolator(atomic.get()), 0);
  EXPECT_FALSE(MorphAtomicSetCurrentInterpolator(atomic.get(), 3));
  // A step of no size (an animation file's pace can make it infinite) ends, the blend at its start.
  for (const float step : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    // Starting from blend 1 tells staying in place apart from falling back to the first blend.
    ASSERT_TRUE(MorphAtomicSetCurrentInterpolator(atomic.get(), 1));
    MorphAtomicAddTime(atomic.get(), step);
    EXPECT_EQ(MorphAtomicGetCurrentInterpolator(atomic.get()), 1);
    EXPECT_EQ(MorphAtomicGetTime(atomic.get()), 0);
  }
}

}  // namespace
