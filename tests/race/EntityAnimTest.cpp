/*
 * Plays keyframed animations on a small two-node model and checks what loading prepares, when a
 * run ends and in which pose, how pace and pausing act, and how a skin and an entity's script
 * follow along. SetUp builds the model and writes slide.anm. A test then loads that file into a
 * TEntityAnim bound to the model, starts it by name and steps it in fixed frames. Results are read
 * back from the child frame's position and the atomic's morph blend. An animation has to be loaded
 * before it can be started, and TearDown frees the block before the model it points to.
 */
#include <filesystem>

extern "C" {
#include <lua.h>
}

#include "EntityFixture.h"
#include "core/FrameTime.h"
#include "gfx/AnimHierarchy.h"
#include "gfx/Animation.h"
#include "gfx/Geometry.h"
#include "gfx/Morph.h"
#include "gfx/Skin.h"
#include "gfx/Stream.h"

namespace {

// A model whose root frame carries a two-node hierarchy; the child node's atomic has three morph
// targets. The animation "slide" (2 s) moves the child from x 0 to x 2.
class EntityAnim : public EntityFixture {
 protected:
  void SetUp() override {
    EntityFixture::SetUp();
    std::filesystem::create_directories(dir.Path() / "OBJETS3D");
    clump = gfx::Clump::Create();
    gfx::Frame* root = gfx::Frame::Create();
    child = gfx::Frame::Create();
    root->AddChild(child);
    clump->SetFrame(root);
    gfx::FrameSetAnimNodeId(root, 1);
    gfx::FrameSetAnimNodeId(child, 2);
    auto* h = new gfx::AnimHierarchy();
    // The node ids 1 and 2 are the ones just given to the root and child frames; that is how a
    // node finds the frame it moves.
    h->nodes = {{1, 0, gfx::kAnimNodePush, nullptr}, {2, 1, gfx::kAnimNodePop, nullptr}};
    ASSERT_TRUE(gfx::FrameSetAnimHierarchy(root, h));
    gfx::Material* material = modelwriter::BuildMaterial("m", {255, 255, 255, 255});
    geometry = modelwriter::BuildGeometry(modelwriter::BoxMesh({-1, -1, -1}, {1, 1, 1}), {material});
    gfx::Material::Destroy(material);
    geometry->AddMorphTargets(2);
    atomic = modelwriter::AddAtomic(*clump, child, geometry, "body");
    // Gives up only the test's own hold: the atomic keeps the geometry alive, so the tests can
    // still look at its morph blends through this pointer.
    gfx::Geometry::Destroy(geometry);
    WriteAnimation("slide.anm", 2, 2);
    anim.clump = clump;
  }
  // The animation block goes first because it still points to the clump; the base fixture is torn
  // down last.
  void TearDown() override {
    anim.Free();
    gfx::Clump::Destroy(clump);
    EntityFixture::TearDown();
  }
  void WriteAnimation(const char* file, float duration, float distance) {
    gfx::Animation a;
    a.duration = duration;
    // Keys run in time order and, within one time, in node order: root and child at 0, then root
    // and child at the end. Only the child's end key has a translation, so the root stays put.
    a.keyFrames = {{0, {}, {}, 0}, {0, {}, {}, 0}, {duration, {}, {}, 0}, {duration, {}, {distance, 0, 0}, 1}};
    gfx::Stream* s = gfx::Stream::OpenFile((dir.Path() / file).string().c_str(), gfx::Stream::Access::Write);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(gfx::WriteAnimation(*s, a));
    gfx::Stream::Close(s);
  }
  // Frames of 0.1 s for that long; how many of them ended the animation.
  int Play(TEntityAnim& block, float seconds) {
    int ends = 0;
    // Adding 0.5 rounds to the nearest whole frame, so a product that falls just under a whole
    // number loses no frame: 2.5 s gives 25 updates.
    for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5f); ++i) ends += block.Update(0.1f);
    return ends;
  }
  float X() const { return child->GetMatrix().pos.x; }

  gfx::Clump* clump = nullptr;
  gfx::Frame* child = nullptr;
  gfx::Geometry* geometry = nullptr;
  gfx::Atomic* atomic = nullptr;
  TEntityAnim anim;
};

TEST_F(EntityAnim, LoadingReadsTheFileOnceAndPreparesTheMorphBlends) {
  // The file is deleted between the two loads, so the second can succeed only from what the block
  // already holds, and the count shows it added no second entry.
  ASSERT_EQ(anim.Load("slide", "slide", 0), 1);
  std::filesystem::remove(dir.Path() / "slide.anm");
  EXPECT_EQ(anim.Load("slide", "slide", 0), 1) << "already loaded";
  EXPECT_EQ(anim.animations.count, 1);
  ASSERT_NE(anim.hierarchy, nullptr);
  EXPECT_TRUE(anim.hierarchy->flags & gfx::kAnimHierarchyUpdateModellingMatrices);
  EXPECT_EQ(anim.morph, 1);
  // Three targets give three blends in a ring: 0 to 1, 1 to 2 and 2 back to 0. The first lasts 1
  // s, half of the slide's 2 s, while the way back takes almost no time, so the shape jumps to its
  // start instead of melting into it.
  ASSERT_EQ(gfx::MorphGeometryGetInterpolatorCount(geometry), 3);
  const gfx::MorphInterpolator* blends[3];
  for (int i = 0; i < 3; ++i) blends[i] = gfx::MorphGeometryGetInterpolator(geometry, i);
  EXPECT_EQ(blends[0]->startTarget, 0);
  EXPECT_EQ(blends[0]->endTarget, 1);
  EXPECT_FLOAT_EQ(blends[0]->time, 1);
  EXPECT_EQ(blends[1]->endTarget, 2);
  EXPECT_EQ(blends[2]->endTarget, 0);
  EXPECT_FLOAT_EQ(blends[2]->time, 0.0001f);
  EXPECT_EQ(gfx::MorphAtomicGetCurrentInterpolator(atomic), 0);
}

TEST_F(EntityAnim, FailuresLoadNothing) {
  dir.Write("bad.anm", "no animation in here");
  EXPECT_EQ(anim.Load("none", "missing", 0), 0);
  EXPECT_EQ(anim.Load("bad", "bad", 0), 0);
  TEntityAnim bare;
  gfx::Clump* plain = gfx::Clump::Create();
  plain->SetFrame(gfx::Frame::Create());
  bare.clump = plain;
  // slide.anm itself is good, so the missing hierarchy is the only thing that can fail this load.
  EXPECT_EQ(bare.Load("slide", "slide", 0), 0) << "no hierarchy";
  gfx::Clump::Destroy(plain);
  EXPECT_EQ(anim.animations.count, 0);
  EXPECT_TRUE(log.Contains("ERROR in TEntityAnim::Load(bad): no animation for this model in bad.anm"));
}

TEST_F(EntityAnim, TheLastLoopEndsOnceOnTheFinishModesPose) {
  ASSERT_EQ(anim.Load("slide", "slide", 0), 1);
  // Mode 0 leaves the model in the end pose, x 2 on the last blend; mode 1 puts it back to the
  // start, x 0 on the first. The 2.5 s played run past the 2 s loop, yet the end is reported once.
  for (int32_t mode : {0, 1}) {
    anim.SetFinishMode(mode);
    anim.Start("slide", 1, 1);
    EXPECT_EQ(Play(anim, 2.5f), 1) << mode;
    EXPECT_NEAR(X(), mode ? 0 : 2, 1e-5f) << mode;
    EXPECT_EQ(gfx::MorphAtomicGetCurrentInterpolator(atomic), mode ? 0 : 2) << mode;
    EXPECT_EQ(anim.current, nullptr);
    EXPECT_EQ(Play(anim, 1), 0) << "stopped";
  }
  // Two loops take 4 s: nothing ends within the first 3 s, and the next 1.5 s pass the mark.
  anim.Start("slide", 1, 2);
  EXPECT_EQ(Play(anim, 3), 0);
  EXPECT_EQ(Play(anim, 1.5f), 1);
  anim.Start("slide", 1, -1);
  EXPECT_EQ(Play(anim, 10), 0) << "endless";
  EXPECT_NE(anim.current, nullptr);
}

TEST_F(EntityAnim, TimedPausedAndUnknownAnimations) {
  ASSERT_EQ(anim.Load("slide", "slide", 0), 1);
  anim.StartTimed("slide", 0, 1);
  EXPECT_FLOAT_EQ(anim.speed, 1) << "a loop of no time keeps the animation's pace";
  // Stretching 2 s over 4 s halves the speed, so 2 s of play cover 1 s of the animation and bring
  // the child to x 1.
  anim.StartTimed("slide", 4, 1);
  EXPECT_FLOAT_EQ(anim.speed, 0.5f);
  Play(anim, 2);
  EXPECT_NEAR(X(), 1, 1e-4f);
  anim.Pause();
  EXPECT_EQ(Play(anim, 5), 0);
  EXPECT_NEAR(X(), 1, 1e-4f) << "paused";
  anim.Resume();
  // Had the paused 5 s counted, the run would be over by now. Instead 2 s were played before the
  // pause, and these 2.5 s carry it past 4 s.
  EXPECT_EQ(Play(anim, 2.5f), 1);
  anim.Start("slide", 1, 1);
  // Asking for an unknown name does not leave the earlier animation running: it clears the current
  // one, and updates then report no end.
  anim.Start("nothing", 1, 1);
  EXPECT_EQ(anim.current, nullptr);
  EXPECT_EQ(anim.Update(0.1f), 0);
  anim.Start("slide", 1, 1);
  anim.Stop();
  EXPECT_EQ(Play(anim, 3), 0);
}

TEST_F(EntityAnim, AnEntitysAnimationEndBecomesItsMessage) {
  ASSERT_TRUE(modelwriter::WriteClumpFile((dir.Path() / "OBJETS3D/walker.dff").string().c_str(), *clump));
  // The file moves beside the model because the entity's load below names it with that folder in
  // front.
  std::filesystem::rename(dir.Path() / "slide.anm", dir.Path() / "OBJETS3D/slide.anm");
  dir.Write("SCRIPTS/Walker.lua", "notes = ''\nWalker = {Notify = function(self, c) notes = notes .. c .. ';' end}");
  gTScriptManager = new TScriptManager;
  TEntity* walker = Create(kEntityObject, "Walker", "walker.dff", "Walker");
  ASSERT_NE(walker->clump, nullptr);
  walker->anim.clump = walker->clump;
  ASSERT_EQ(walker->anim.Load("slide", "OBJETS3D\\slide", 0), 1);
  walker->anim.Start("slide", 1, 1);
  walker->animFinished = 0;
  gFrameTime = 0.5f;
  // Three frames of 0.5 s make 1.5 s, short of the 2 s loop. The two updates after them reach 2.5
  // s, and the script must hear of the end once, not once per frame.
  for (int i = 0; i < 3; ++i) walker->UpdateAnim();
  EXPECT_EQ(walker->animFinished, 0);
  walker->UpdateAnim();
  walker->UpdateAnim();
  EXPECT_EQ(walker->animFinished, 1);
  lua_getglobal(gTScriptManager->State(), "notes");
  EXPECT_STREQ(lua_tostring(gTScriptManager->State(), -1), "1;");
  lua_pop(gTScriptManager->State(), 1);
  // The frame time is a global, so it is put back for the tests that follow.
  gFrameTime = 0;
}

}  // namespace

namespace {

// A skinned plate on the root frame: its vertices at x 1 follow the sliding node, those at x -1
// the root, and the middle ones both halves.
TEST_F(EntityAnim, ASkinnedPartBendsWithTheAnimatedBones) {
  modelwriter::MeshSpec plate;
  plate.vertices = {{-1, 0, 0}, {-1, 1, 0}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}};
  plate.triangles = {{{0, 2, 1}, 0}, {{1, 2, 3}, 0}, {{2, 4, 3}, 0}, {{3, 4, 5}, 0}};
  gfx::Material* material = modelwriter::BuildMaterial("m", {255, 255, 255, 255});
  gfx::Geometry* g = modelwriter::BuildGeometry(plate, {material});
  gfx::Material::Destroy(material);
  gfx::Skin skin;
  skin.boneCount = 2;
  skin.usedBones = {0, 1};
  for (const gfx::V3d& v : plate.vertices) {
    // Maps x from -1..1 to a weight from 0 to 1: x -1 gives 0, x 0 gives 0.5 and x 1 gives 1. The
    // root gets the rest, so the weights of a vertex add up to 1.
    const float second = (v.x + 1) * 0.5f;  // 0 at the root's edge, 1 at the sliding one's
    skin.boneIndices.push_back({0, 1, 0, 0});
    skin.boneWeights.push_back({1 - second, second, 0, 0});
  }
  // With identity matrices here, a vertex moves by just the weighted motion of its bones.
  skin.inverseBoneMatrices = {gfx::IdentityMatrix(), gfx::IdentityMatrix()};
  ASSERT_TRUE(gfx::GeometrySetSkin(g, skin));
  // The skinned atomic must be on the clump before the load, since the load is what binds it to
  // the hierarchy.
  gfx::Atomic* skinned = modelwriter::AddAtomic(*clump, clump->GetFrame(), g, "skin");
  gfx::Geometry::Destroy(g);

  ASSERT_EQ(anim.Load("slide", "slide", 0), 1);
  EXPECT_EQ(gfx::AtomicGetSkinHierarchy(skinned), anim.hierarchy) << "bound by the load";
  EXPECT_EQ(gfx::AtomicGetSkinHierarchy(atomic), nullptr) << "an unskinned part is not";
  anim.Start("slide", 1, 1);
  Play(anim, 1);  // the sliding node is half way, at x 1
  std::vector<gfx::V3d> bent, normals;
  ASSERT_TRUE(gfx::SkinAtomicVertices(skinned, &bent, &normals));
  EXPECT_NEAR(bent[0].x, -1, 1e-4f) << "the root's edge stays";
  // Half of the root's 0 plus half of the sliding node's 1 moves the middle from x 0 to 0.5.
  EXPECT_NEAR(bent[2].x, 0.5f, 1e-4f) << "the middle moves half as far";
  EXPECT_NEAR(bent[5].x, 2, 1e-4f) << "the sliding edge moves with its node";
  EXPECT_NEAR(bent[5].y, 1, 1e-4f);
}

}  // namespace
