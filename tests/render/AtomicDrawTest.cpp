#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "gfx/AnimHierarchy.h"
#include "gfx/Atomic.h"
#include "gfx/AtomicDraw.h"
#include "gfx/Clump.h"
#include "gfx/Engine.h"
#include "gfx/Frame.h"
#include "gfx/Geometry.h"
#include "gfx/KitPtr.h"
#include "gfx/Material.h"
#include "gfx/Morph.h"
#include "gfx/Plugin.h"
#include "gfx/Render.h"
#include "gfx/Skin.h"
#include "gfx/null/NullDevice.h"
#include "modelwriter/ModelWriter.h"

// A namespace of its own: the test programs are built as one unit.
namespace atomicdraw {

using namespace gfx;

const MemoryFunctions kHeap{std::malloc, std::free, std::realloc, std::calloc};

// The kit started on the null back end with the morph and skin plugins, inside a camera update.
class AtomicDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AnimHierarchyPluginAttach() && MorphDataPluginAttach() && SkinDataPluginAttach());
    SetDeviceFactory(null::CreateNullDevice);
    ASSERT_TRUE(EngineInit(&kHeap) && EngineOpen(nullptr) && EngineStart());
    ASSERT_TRUE(BeginCameraUpdate(CameraView{}));
  }
  void TearDown() override {
    EndCameraUpdate();
    EngineStop();
    EngineClose();
    EngineTerm();
    EXPECT_TRUE(ResetPlugins());
  }

  // The positions that the back end got for the atomic, drawn alone.
  static std::vector<V3d> Drawn(Atomic* atomic) {
    null::NullDevice* device = null::CurrentNullDevice();
    device->calls.clear();
    DrawAtomic(atomic);
    std::vector<V3d> positions;
    for (const null::Call& call : device->calls)
      if (call.kind == null::Call::Kind::kDraw)
        for (int i = 0; i < call.batch.vertexCount; ++i)
          positions.push_back({call.batch.vertices[i].x, call.batch.vertices[i].y, call.batch.vertices[i].z});
    return positions;
  }

  // A triangle of one plain material, its first corner at the origin.
  static Geometry* Triangle() {
    modelwriter::MeshSpec mesh;
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.triangles = {{{0, 1, 2}, 0}};
    Material* plain = modelwriter::BuildMaterial(nullptr, {200, 200, 200, 255});
    Geometry* g = modelwriter::BuildGeometry(mesh, {plain});
    Material::Destroy(plain);
    return g;
  }
};

// Most atomics neither morph nor have a skin; those that do are drawn as their blend or their
// bones' pose, never as the geometry's own vertices.
TEST_F(AtomicDraw, AnAtomicIsDrawnAsItsMorphsBlendOrItsBonesPoseElseAsItsGeometry) {
  KitPtr<Frame> frame(Frame::Create());
  Geometry* g = Triangle();
  KitPtr<Atomic> plain(Atomic::Create());
  plain->SetGeometry(g);
  plain->SetFrame(frame.get());
  const std::vector<V3d> own = Drawn(plain.get());
  ASSERT_EQ(own.size(), 3u);
  EXPECT_EQ(own[0].x, 0);

  // Half way through a blend that takes the first corner two units along x.
  g->AddMorphTargets(1);
  g->morphTargets[1].vertices[0] = {2, 0, 0};
  ASSERT_TRUE(MorphGeometryCreateInterpolators(g, 1) && MorphGeometrySetInterpolator(g, 0, 0, 1, 1));
  KitPtr<Atomic> morphing(Atomic::Create());
  morphing->SetGeometry(g);
  morphing->SetFrame(frame.get());
  Geometry::Destroy(g);
  ASSERT_TRUE(MorphAtomicSetCurrentInterpolator(morphing.get(), 0));
  MorphAtomicAddTime(morphing.get(), 0.5f);
  const std::vector<V3d> blend = Drawn(morphing.get());
  ASSERT_EQ(blend.size(), 3u);
  EXPECT_FLOAT_EQ(blend[0].x, 1);

  // Every vertex on the second of two bones, which stands a unit up from the first.
  KitPtr<Clump> clump(Clump::Create());
  Frame* root = Frame::Create();
  Frame* bone = Frame::Create();
  root->AddChild(bone);
  bone->Translate({0, 1, 0}, CombineOp::Replace);
  clump->SetFrame(root);
  FrameSetAnimNodeId(root, 1);
  FrameSetAnimNodeId(bone, 2);
  auto* hierarchy = new AnimHierarchy();
  hierarchy->nodes = {{1, 0, kAnimNodePush, nullptr}, {2, 1, kAnimNodePop, nullptr}};
  FrameSetAnimHierarchy(root, hierarchy);
  hierarchy->AttachFrames();
  Skin skin;
  skin.boneCount = 2;
  skin.maxWeightsPerVertex = 1;
  skin.usedBones = {0, 1};
  skin.boneIndices.assign(3, {1, 0, 0, 0});
  skin.boneWeights.assign(3, {1, 0, 0, 0});
  skin.inverseBoneMatrices = {IdentityMatrix(), IdentityMatrix()};
  Geometry* skinned = Triangle();
  ASSERT_TRUE(GeometrySetSkin(skinned, skin));
  Atomic* atomic = Atomic::Create();
  atomic->SetGeometry(skinned);
  Geometry::Destroy(skinned);
  atomic->SetFrame(root);
  clump->AddAtomic(atomic);
  ASSERT_TRUE(AtomicSetSkinHierarchy(atomic, FindAnimHierarchy(root)));
  const std::vector<V3d> posed = Drawn(atomic);
  ASSERT_EQ(posed.size(), 3u);
  EXPECT_FLOAT_EQ(posed[0].y, 1);
  EXPECT_FLOAT_EQ(posed[2].y, 2);
}

}  // namespace atomicdraw
