/*
 * Renders single atomics, outside any world, to check how the render mode of each decides between
 * drawing at once, waiting in the global sorted container and not drawing at all. The fixture
 * keeps one camera update open for the whole test, so Render() can draw directly and the sorted
 * passes can be called by hand. Tests usually add atomics, render them, clear the device's record,
 * run a pass and read depths or render states from the record. Further tests cover the modes given
 * to whole clumps and the redrawing of an edited geometry.
 */
#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

#include "NullEngineFixture.h"
#include "SquareAtomic.h"
#include "render/AtomicRenderModes.h"
#include "core/GameState.h"
#include "render/RpAtomicExtInfos.h"
#include "render/RpNamePlugins.h"
#include "render/SortedPass.h"
#include "render/TSortedAtomics.h"
#include "gfx/Atomic.h"
#include "gfx/Camera.h"
#include "gfx/CameraRender.h"
#include "gfx/Clump.h"
#include "gfx/Engine.h"
#include "gfx/Geometry.h"
#include "gfx/Light.h"
#include "gfx/Material.h"
#include "gfx/Raster.h"
#include "gfx/World.h"
#include "gfx/AtomicDraw.h"
#include "gfx/null/NullDevice.h"

namespace {

using Kind = gfx::null::Call::Kind;

// A started engine on the null back end, a camera at the origin looking along +z in its
// update, and atomics of one triangle placed along z.
class RenderModes : public NullEngineFixture {
 protected:
  // Opens the camera update that TearDown closes. The record is cleared last, so a test starts
  // without the calls made by the setup itself.
  void SetUp() override {
    NullEngineFixture::SetUp();
    raster = gfx::RasterCreate(64, 48, 32, gfx::RasterType::kCamera);
    camera = gfx::Camera::Create();
    camera->SetFrame(gfx::Frame::Create());
    camera->raster = raster;
    // Ties in depth raise the bias as they are sorted in, so it is set back for each test;
    // otherwise the sort keys would depend on the tests run before.
    gSortBias = 0.01f;
    gSortedAtomics.Clear();
    gGameState = 2;
    ASSERT_TRUE(gfx::CameraBeginUpdate(camera));
    device = gfx::null::CurrentNullDevice();
    device->calls.clear();
  }
  void TearDown() override {
    gfx::CameraEndUpdate(camera);
    // Emptied before the atomics are destroyed, so that the global container does not keep
    // pointers to them.
    gSortedAtomics.Clear();
    gGameState = 0;
    DestroyAtomicsWithFrames(atomics);
    gfx::Frame* f = camera->GetFrame();
    gfx::Camera::Destroy(camera);
    gfx::Frame::Destroy(f);
    gfx::RasterDestroy(raster);
    NullEngineFixture::TearDown();
  }

  // Makes an atomic with a frame of its own at depth z and leaves rendering it to the caller. Mode
  // 0 keeps the default callback. The fixture's list owns the atomic and frees it together with
  // its frame.
  gfx::Atomic* Add(float z, int32_t mode) {
    gfx::Geometry* g = gfx::Geometry::Create(3, 1, gfx::kGeometryPositions);
    g->morphTargets[0].vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    g->AddMaterial(gfx::Material::Create());
    gfx::Material::Destroy(g->Materials()[0]);
    gfx::Atomic* a = gfx::Atomic::Create();
    a->SetGeometry(g);
    gfx::Geometry::Destroy(g);
    a->SetFrame(gfx::Frame::Create());
    a->GetFrame()->Translate({0, 0, z}, gfx::CombineOp::Replace);
    if (mode) AtomicSetRenderMode(a, mode);
    atomics.push_back(a);
    return a;
  }

  // Depths of the atomics drawn since the last clear of the record, in drawing order.
  std::vector<float> DrawnDepths() const {
    std::vector<float> z;
    for (const auto& c : device->calls)
      if (c.kind == Kind::kDraw) z.push_back(c.batch.world.m[14]);
    return z;
  }
  // Searches from the back for the newest draw. Something must be on record: without a draw the
  // first call of another kind is returned. The reference points into the record, so it must not
  // be used after a clear.
  const gfx::null::Call& LastDraw() const {
    for (auto it = device->calls.rbegin(); it != device->calls.rend(); ++it)
      if (it->kind == Kind::kDraw) return *it;
    return device->calls.front();
  }

  gfx::Raster* raster = nullptr;
  gfx::Camera* camera = nullptr;
  gfx::null::NullDevice* device = nullptr;
  std::vector<gfx::Atomic*> atomics;
};

TEST_F(RenderModes, FirstModeInstallsTheCallbackAndModeSixteenMarksNoDepthWrite) {
  gfx::Atomic* a = Add(5, 0);
  const gfx::AtomicRenderCallback original = a->GetRenderCallback();
  AtomicSetRenderMode(a, kRenderModeOpaque);
  EXPECT_EQ(a->GetRenderCallback(), &AtomicRenderCallBack);
  EXPECT_EQ(RpAtomicExtInfosGetData(a)->savedRenderCallback, original);
  EXPECT_EQ(RpAtomicExtInfosGetFlags(a) & kExtInfosNoDepthWrite, 0);
  // The second mode must not save the callback again: by now AtomicRenderCallBack is installed,
  // and saving it would lose the original one.
  AtomicSetRenderMode(a, kRenderModeTransparent);
  EXPECT_EQ(RpAtomicExtInfosGetData(a)->savedRenderCallback, original) << "saved once";
  EXPECT_NE(RpAtomicExtInfosGetFlags(a) & kExtInfosNoDepthWrite, 0);
}

TEST_F(RenderModes, OpaqueDrawsAtOnceSortedWaitsAndUnknownModesDrawNothing) {
  Add(5, kRenderModeOpaque)->Render();
  EXPECT_EQ(DrawnDepths(), std::vector<float>{5});
  Add(6, kRenderModeTransparent)->Render();
  // Mode 3 is neither drawn nor queued: the depths stay at {5}, and the container's single entry
  // is the transparent atomic at 6.
  Add(7, 3)->Render();
  EXPECT_EQ(DrawnDepths(), std::vector<float>{5});
  EXPECT_EQ(gSortedAtomics.Count(), 1u);
  EXPECT_EQ(gRenderCounters[0], gRenderCounters[1]);
}

TEST_F(RenderModes, PodsDrawWithTheirLightOnlyWhileSorted) {
  gfx::Atomic* pod = Add(5, kRenderModePod);
  gfx::Light* light = gfx::Light::Create(gfx::Light::Type::Point);
  // For a pod the owner field holds its light, which is on just for the length of the draw.
  RpAtomicExtInfosSetOwner(pod, light);
  pod->Render();
  EXPECT_EQ(DrawnDepths().size(), 1u);
  EXPECT_EQ(light->flags, 4) << "switched off again after the draw";
  // With the sorted mark taken away the same pod draws nothing. The record is cleared first, so
  // the earlier draw does not count.
  RpAtomicExtInfosSetSorted(pod, 0);
  device->calls.clear();
  pod->Render();
  EXPECT_TRUE(DrawnDepths().empty());
  gfx::Light::Destroy(light);
}

TEST_F(RenderModes, SortedPassDrawsFarthestFirstWithTiesRaisedByTheBias) {
  gfx::Atomic* near = Add(5, kRenderModeTransparent);
  gfx::Atomic* first = Add(10, kRenderModeTransparent);
  gfx::Atomic* second = Add(10, kRenderModeTransparent);
  for (gfx::Atomic* a : {near, first, second}) a->Render();
  // The first atomic at 10 gets the key 10. The second finds it taken and gets 10 + 0.01, and the
  // bias grows to 0.02 for the next tie.
  EXPECT_FLOAT_EQ(gSortBias, 0.02f);
  device->calls.clear();
  DrawSortedAtomics(SortedPassVariant::kMenu);
  ASSERT_EQ(DrawnDepths().size(), 3u);
  // The tie went in at 10.01, so it is drawn first; the nearest last.
  std::vector<const gfx::Atomic*> order;
  // The pass leaves the container filled, so the order can still be read after drawing. It is
  // needed because the depths alone, 10, 10 and 5, cannot tell the two tied atomics apart: the
  // bias changes the key, not the place.
  gSortedAtomics.ForEachFarToNear([&](float, gfx::Atomic* a) { order.push_back(a); });
  EXPECT_EQ(order, (std::vector<const gfx::Atomic*>{second, first, near}));
  EXPECT_EQ(DrawnDepths(), (std::vector<float>{10, 10, 5}));
}

TEST_F(RenderModes, BlendsByTheAlphaField) {
  struct Case {
    int32_t alpha;
    bool noDepthWrite;
    uint32_t src, dest, zWrite;
  };
  // The first two rows differ only in the no-depth-write mark, which decides about depth writing
  // when alpha is 0. The other rows write no depth even without the mark, and a value with no
  // blend of its own, such as 9, is blended like 2.
  const Case cases[] = {
      {0, false, gfx::kBlendSrcAlpha, gfx::kBlendInvSrcAlpha, 1},
      {0, true, gfx::kBlendSrcAlpha, gfx::kBlendInvSrcAlpha, 0},
      {1, false, gfx::kBlendOne, gfx::kBlendOne, 0},
      {2, false, gfx::kBlendSrcAlpha, gfx::kBlendInvSrcAlpha, 0},
      {3, false, gfx::kBlendZero, gfx::kBlendSrcColor, 0},  // multiplies what is behind
      {4, false, gfx::kBlendOne, gfx::kBlendOne, 0},
      {9, false, gfx::kBlendSrcAlpha, gfx::kBlendInvSrcAlpha, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alpha);
    // The pass does not empty the container, so the atomic of the previous case would be drawn
    // again and could be the one LastDraw() finds.
    gSortedAtomics.Clear();
    // The mode is chosen for its side effect: the transparent mode sets the no-depth-write mark,
    // the interface mode does not.
    gfx::Atomic* a = Add(5, c.noDepthWrite ? kRenderModeTransparent : kRenderModeInterface);
    RpAtomicExtInfosSetAlpha(a, c.alpha);
    a->Render();
    device->calls.clear();
    DrawSortedAtomics(SortedPassVariant::kMenu);
    const gfx::RenderStates& s = LastDraw().states;
    EXPECT_EQ(s.value[gfx::kRenderStateSrcBlend], c.src);
    EXPECT_EQ(s.value[gfx::kRenderStateDestBlend], c.dest);
    EXPECT_EQ(s.value[gfx::kRenderStateZWriteEnable], c.zWrite);
    EXPECT_EQ(s.value[gfx::kRenderStateZTestEnable], 1u);
    EXPECT_EQ(s.value[gfx::kRenderStateVertexAlphaEnable], 1u);
  }
}

TEST_F(RenderModes, ColourScalesTheDrawAndIsUndoneAfterIt) {
  gfx::Atomic* a = Add(5, kRenderModeTransparent);
  // The three colour values act as scale factors along the axes: 2, 4 and 0.5 turn up on the
  // diagonal of the drawn matrix, in elements 0, 5 and 10.
  RpAtomicExtInfosSetColor(a, 2, 4, 0.5f);
  a->Render();
  DrawSortedAtomics(SortedPassVariant::kMenu);
  EXPECT_FLOAT_EQ(LastDraw().batch.world.m[0], 2);
  EXPECT_FLOAT_EQ(LastDraw().batch.world.m[5], 4);
  EXPECT_FLOAT_EQ(LastDraw().batch.world.m[10], 0.5f);
  // The frame must be back at unit scale, or a second draw would scale the scaled matrix again,
  // giving 4 instead of 2 along the first axis.
  const gfx::Matrix& after = a->GetFrame()->GetLTM();
  EXPECT_NEAR(after.right.x, 1, 1e-6);
  EXPECT_NEAR(after.up.y, 1, 1e-6);
  EXPECT_NEAR(after.at.z, 1, 1e-6);
}

TEST_F(RenderModes, BillboardsFaceTheCameraHalfAUnitFurther) {
  gSFXFacingMatrix.up = {0, 0, -1};
  gfx::Atomic* bonus = Add(5, kRenderModeBillboard);
  // Turns the atomic by 40 degrees without moving it, so that the axes checked below can only be
  // right if rendering replaced them.
  bonus->GetFrame()->Rotate({0, 1, 0}, 40, gfx::CombineOp::Precombine);
  bonus->Render();
  float key = 0;
  gSortedAtomics.ForEachFarToNear([&](float k, gfx::Atomic*) { key = k; });
  // 5 from the camera plus the half unit. That half unit goes into the sort key alone: the
  // position checked at the end is still 5.
  EXPECT_FLOAT_EQ(key, 5.5f);
  const gfx::Matrix& m = bonus->GetFrame()->GetLTM();
  EXPECT_NEAR(m.right.x, 1, 1e-5);  // the camera's right
  EXPECT_NEAR(m.at.y, 1, 1e-5);     // the camera's up
  EXPECT_NEAR(m.up.z, -1, 1e-5);    // the effects' facing up
  EXPECT_NEAR(m.pos.z, 5, 1e-5);
}

TEST_F(RenderModes, MenusDrawTheBackgroundAtOnceAndSortTheirPlainObjects) {
  gGameState = 1;
  gfx::Atomic* background = Add(50, kRenderModeTransparent);
  // In the menus this name overrules the transparent mode: the atomic is drawn straight away and
  // is not queued, so the one entry left in the container is the plain object.
  RpAtomicSetName(background, "Fond");
  gfx::Atomic* plain = Add(5, kRenderModeOpaque);
  background->Render();
  plain->Render();
  EXPECT_EQ(DrawnDepths(), std::vector<float>{50});
  EXPECT_EQ(RpAtomicExtInfosGetData(plain)->renderMode, kRenderModeInterface) << "for good";
  EXPECT_EQ(gSortedAtomics.Count(), 1u);
}

TEST_F(RenderModes, RaceObjectsPassLeavesInterfaceAtomicsToTheInterfacePass) {
  gfx::Atomic* object = Add(20, kRenderModeTransparent);
  gfx::Atomic* far = Add(10, kRenderModeInterface);
  gfx::Atomic* near = Add(5, kRenderModeInterface);
  for (gfx::Atomic* a : {object, far, near}) a->Render();
  device->calls.clear();
  // The three atomics wait in the same container. This pass takes the object at 20 and skips the
  // two interface ones, which the interface pass then draws in the opposite direction, 5 before
  // 10.
  DrawSortedAtomics(SortedPassVariant::kObjects);
  EXPECT_EQ(DrawnDepths(), std::vector<float>{20});
  device->calls.clear();
  DrawSortedInterfaceAtomics();
  EXPECT_EQ(DrawnDepths(), (std::vector<float>{5, 10})) << "nearest first";
}

}  // namespace

namespace {

TEST_F(RenderModes, ClumpModesFollowTheMaterialsTransparency) {
  struct Case {
    int8_t state;
    int32_t requested;
    int32_t previous;  // 0: the atomics have no mode yet
    int32_t transparent, opaque;
  };
  // An opaque request is split by material: the see-through atomic becomes transparent, the solid
  // one stays opaque. An interface request is split like that in state 1 but given to both in
  // state 2. Billboard and pod requests go to both, except that atomics which are already pods
  // stay pods.
  const Case cases[] = {
      {2, kRenderModeOpaque, 0, kRenderModeTransparent, kRenderModeOpaque},
      {1, kRenderModeInterface, 0, kRenderModeInterface, kRenderModeOpaque},
      {2, kRenderModeInterface, 0, kRenderModeInterface, kRenderModeInterface},
      {2, kRenderModeBillboard, 0, kRenderModeBillboard, kRenderModeBillboard},
      {2, kRenderModeBillboard, kRenderModePod, kRenderModePod, kRenderModePod},
      {2, kRenderModePod, 0, kRenderModePod, kRenderModePod},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    gGameState = c.state;
    gfx::Clump* clump = gfx::Clump::Create();
    gfx::Atomic* clear = Add(5, c.previous);
    gfx::Atomic* solid = Add(6, c.previous);
    // An alpha below 255 makes this atomic the transparent one of the pair; the other keeps its
    // material as created.
    clear->GetGeometry()->Materials()[0]->color.alpha = 200;
    clump->AddAtomic(clear);
    clump->AddAtomic(solid);
    ClumpSetRenderMode(clump, c.requested);
    EXPECT_EQ(RpAtomicExtInfosGetData(clear)->renderMode, c.transparent);
    EXPECT_EQ(RpAtomicExtInfosGetData(solid)->renderMode, c.opaque);
    if (c.requested != kRenderModePod) {
      EXPECT_NE(RpAtomicExtInfosGetFlags(clear) & kExtInfosNoDepthWrite, 0);
      EXPECT_EQ(RpAtomicExtInfosGetFlags(solid) & kExtInfosNoDepthWrite, 0);
    }
    EXPECT_EQ(solid->GetRenderCallback(), &AtomicRenderCallBack);
    // The atomics are taken out before the clump is destroyed, because the fixture's list owns
    // them and frees them in TearDown.
    clump->RemoveAtomic(clear);
    clump->RemoveAtomic(solid);
    gfx::Clump::Destroy(clump);
  }
  // A null clump must be accepted and simply do nothing.
  ClumpSetRenderMode(nullptr, kRenderModeOpaque);
}

// A geometry drawn again after the game's effects edit it (vertices, colours, texture
// coordinates, triangles) between its draws.
using AtomicDraw = RenderModes;

// Edits one square step by step, each time between Lock and Unlock with flags naming the parts
// touched, and compares what the next draw sends. The edits build on each other, so every step
// also shows that earlier ones survive. The fixture is the one above under a second name.
TEST_F(AtomicDraw, EachLockedEditOfAGeometryIsDrawnAtItsNextDraw) {
  gfx::Atomic* square =
      CreateSquareAtomic(2, 0.5f, gfx::kGeometryPrelit | gfx::kGeometryTextured, gfx::Material::Create());
  atomics.push_back(square);
  gfx::Geometry* geometry = square->GetGeometry();
  // Clears the record, draws once and copies vertices and indices out of the batch, as the next
  // call clears the record its pointers were read from.
  const auto draw = [&] {
    device->calls.clear();
    gfx::DrawAtomic(square);
    const gfx::DrawBatch& b = LastDraw().batch;
    return std::pair{std::vector<gfx::Vertex>(b.vertices, b.vertices + b.vertexCount),
                     std::vector<uint32_t>(b.indices, b.indices + b.indexCount)};
  };
  auto [vertices, indices] = draw();
  ASSERT_EQ(vertices.size(), 4u);
  EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));

  geometry->Lock(gfx::kLockVertices);
  geometry->morphTargets[0].vertices[1].x = 3;
  geometry->Unlock();
  std::tie(vertices, indices) = draw();
  // Four vertices again: the changed data replaces the old and is not appended to it.
  ASSERT_EQ(vertices.size(), 4u);
  EXPECT_EQ(vertices[1].x, 3) << "moved vertices";
  EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));

  geometry->Lock(gfx::kLockPrelight | gfx::kLockTexCoords);
  geometry->prelit[2] = {10, 20, 30, 40};
  geometry->texCoords[0][3] = {0.25f, 0.75f};
  geometry->Unlock();
  std::tie(vertices, indices) = draw();
  ASSERT_EQ(vertices.size(), 4u);
  EXPECT_EQ(vertices[2].color, (gfx::Rgba{10, 20, 30, 40})) << "new colours";
  EXPECT_EQ(vertices[3].u, 0.25f) << "new texture coordinates";
  EXPECT_EQ(vertices[3].v, 0.75f);

  geometry->Lock(gfx::kLockPolygons);
  // Only the second triangle changes, so the first three indices stay 0, 1, 2 and the last three
  // become 3, 1, 0.
  geometry->triangles[1] = {{3, 1, 0}, 0};
  geometry->Unlock();
  std::tie(vertices, indices) = draw();
  EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1, 2, 3, 1, 0})) << "new triangles";
  ASSERT_EQ(vertices.size(), 4u);
  EXPECT_EQ(vertices[1].x, 3) << "the vertices kept";
}

}  // namespace
