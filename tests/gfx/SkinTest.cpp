#include <gtest/gtest.h>

#include <vector>

#include "gfx/AnimHierarchy.h"
#include "gfx/Atomic.h"
#include "gfx/Clump.h"
#include "gfx/ClumpStream.h"
#include "gfx/Frame.h"
#include "gfx/Geometry.h"
#include "gfx/KitPtr.h"
#include "gfx/Material.h"
#include "gfx/Plugin.h"
#include "gfx/Skin.h"
#include "gfx/Stream.h"
#include "modelwriter/ModelWriter.h"
#include "support/VectorExpect.h"

namespace {

using namespace gfx;
using testsupport::ExpectNear;

// Plugins are registered before any object exists and forgotten afterwards.
class SkinKit : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(AnimHierarchyPluginAttach() && SkinDataPluginAttach()); }
  void TearDown() override { EXPECT_TRUE(ResetPlugins()); }
};

// A strip of six vertices up a two-bone skeleton: the root bone holds the foot (y 0), the
// second bone, one unit up, holds the head (y 2), and the middle (y 1) follows both halves.
struct Model {
  KitPtr<Clump> clump;
  Frame* root = nullptr;
  Frame* bone = nullptr;
  Atomic* atomic = nullptr;
};

Skin StripSkin() {
  Skin skin;
  skin.boneCount = 2;
  skin.maxWeightsPerVertex = 2;
  skin.usedBones = {0, 1};
  skin.boneIndices = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}};
  skin.boneWeights = {{1, 0, 0, 0}, {1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}, {0.5f, 0.5f, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}};
  Matrix second = IdentityMatrix();
  second.pos = {0, -1, 0};  // the inverse of the second bone's place when modelled
  UpdateMatrixFlags(second);
  skin.inverseBoneMatrices = {IdentityMatrix(), second};
  return skin;
}

Model StripModel() {
  Model m;
  m.clump.reset(Clump::Create());
  m.root = Frame::Create();
  m.bone = Frame::Create();
  m.root->AddChild(m.bone);
  m.bone->Translate({0, 1, 0}, CombineOp::Replace);
  m.clump->SetFrame(m.root);
  FrameSetAnimNodeId(m.root, 1);
  FrameSetAnimNodeId(m.bone, 2);
  auto* h = new AnimHierarchy();
  h->nodes = {{1, 0, kAnimNodePush, nullptr}, {2, 1, kAnimNodePop, nullptr}};
  FrameSetAnimHierarchy(m.root, h);

  modelwriter::MeshSpec strip;
  strip.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 2, 0}, {1, 2, 0}};
  strip.triangles = {{{0, 1, 2}, 0}, {{1, 3, 2}, 0}, {{2, 3, 4}, 0}, {{3, 5, 4}, 0}};
  Material* plain = modelwriter::BuildMaterial(nullptr, {200, 200, 200, 255});
  Geometry* g = modelwriter::BuildGeometry(strip, {plain});
  Material::Destroy(plain);
  EXPECT_TRUE(GeometrySetSkin(g, StripSkin()));
  m.atomic = Atomic::Create();
  m.atomic->SetGeometry(g);
  Geometry::Destroy(g);
  m.atomic->SetFrame(m.root);
  m.clump->AddAtomic(m.atomic);
  return m;
}

std::vector<V3d> Skinned(const Atomic* atomic) {
  std::vector<V3d> positions, normals;
  EXPECT_TRUE(SkinAtomicVertices(atomic, &positions, &normals));
  return positions;
}

TEST_F(SkinKit, TheBonesPoseDeformTheMeshInTheAtomicsOwnSpace) {
  Model m = StripModel();
  std::vector<V3d> unused;
  EXPECT_FALSE(SkinAtomicVertices(m.atomic, &unused, nullptr)) << "not bound to a skeleton yet";
  AnimHierarchy* h = FindAnimHierarchy(m.root);
  ASSERT_TRUE(AtomicSetSkinHierarchy(m.atomic, h));
  EXPECT_FALSE(SkinAtomicVertices(m.atomic, &unused, nullptr)) << "the bones have no frames yet";
  h->AttachFrames();

  // In the modelled pose the mesh is as made.
  std::vector<V3d> rest = Skinned(m.atomic);
  ASSERT_EQ(rest.size(), 6u);
  ExpectNear(rest[5], {1, 2, 0});

  // The second bone half turned about z at its joint: the head swings down through the joint,
  // the foot stays, the middle goes half way between where each bone would take it.
  m.bone->Rotate({0, 0, 1}, 180, CombineOp::Replace);
  m.bone->Translate({0, 1, 0}, CombineOp::Postcombine);
  std::vector<V3d> turned = Skinned(m.atomic);
  ExpectNear(turned[0], {0, 0, 0});
  ExpectNear(turned[1], {1, 0, 0});
  ExpectNear(turned[4], {0, 0, 0});
  ExpectNear(turned[5], {-1, 0, 0});
  ExpectNear(turned[3], {0, 1, 0});  // (1, 1) by the root, (-1, 1) by the second bone

  // Moving the whole model leaves its shape in its own space alone.
  m.root->Translate({5, 0, 3}, CombineOp::Postcombine);
  std::vector<V3d> moved = Skinned(m.atomic);
  for (size_t v = 0; v < moved.size(); ++v) ExpectNear(moved[v], turned[v]);
}

TEST_F(SkinKit, ASkinThatDoesNotFitItsGeometryIsRefused) {
  Model m = StripModel();
  Geometry* g = m.atomic->GetGeometry();
  Skin outOfRange = StripSkin();
  outOfRange.boneIndices[4][0] = 2;
  Skin short1 = StripSkin();
  short1.boneWeights.pop_back();
  Skin noMatrix = StripSkin();
  noMatrix.inverseBoneMatrices.pop_back();
  for (const Skin* bad : {&outOfRange, &short1, &noMatrix}) EXPECT_FALSE(GeometrySetSkin(g, *bad));
  EXPECT_EQ(GeometryGetSkin(g)->boneIndices[4][0], 1) << "the skin it had stays";
}

std::vector<uint8_t> Bytes(const Clump& clump) {
  std::vector<uint8_t> bytes;
  Stream* w = Stream::OpenMemoryWrite(&bytes);
  EXPECT_TRUE(WriteClump(*w, clump));
  Stream::Close(w);
  return bytes;
}

KitPtr<Clump> ReadBack(const std::vector<uint8_t>& bytes) {
  Stream* r = Stream::OpenMemory(bytes.data(), bytes.size());
  ChunkHeader header;
  KitPtr<Clump> read;
  if (r->FindChunk(kChunkClump, &header)) read.reset(ReadClump(*r));
  Stream::Close(r);
  return read;
}

// Where the skin chunk's first byte (the bone count) lies.
size_t SkinChunkData(const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i + 12 <= bytes.size(); ++i)
    if (bytes[i] == 0x16 && bytes[i + 1] == 0x01 && bytes[i + 2] == 0 && bytes[i + 3] == 0) return i + 12;
  return 0;
}

TEST_F(SkinKit, TheSkinTravelsWithTheModelAndABadOneIsRefused) {
  Model m = StripModel();
  const std::vector<uint8_t> bytes = Bytes(*m.clump);
  KitPtr<Clump> read = ReadBack(bytes);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->Atomics().size(), 1u);
  const Skin* skin = GeometryGetSkin(read->Atomics()[0]->GetGeometry());
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin->boneCount, 2);
  EXPECT_EQ(skin->boneIndices[3][1], 1);
  EXPECT_FLOAT_EQ(skin->boneWeights[2][1], 0.5f);
  EXPECT_FLOAT_EQ(skin->inverseBoneMatrices[1].pos.y, -1);

  const size_t at = SkinChunkData(bytes);
  ASSERT_GT(at, 0u);
  std::vector<uint8_t> moreBones = bytes;
  moreBones[at] = 9;  // more bones than matrices
  EXPECT_EQ(ReadBack(moreBones), nullptr);
  std::vector<uint8_t> badIndex = bytes;
  badIndex[at + 4 + 2 + 4 * 4] = 7;  // the head's bone
  EXPECT_EQ(ReadBack(badIndex), nullptr);
}

}  // namespace
