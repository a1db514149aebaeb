// An animation of "SFX\" played on the mesh of its parent effect (TSFX_Anim).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "EffectScriptFixture.h"
#include "gfx/AnimHierarchy.h"
#include "gfx/Animation.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "gfx/Geometry.h"
#include "gfx/Material.h"
#include "gfx/Stream.h"
#include "render/RpAtomicExtInfos.h"
#include "script/ScriptFncSFX.h"
#include "sfx/TSFX_Anim.h"
#include "tools/modelwriter/ModelWriter.h"

namespace {

// A mesh whose root frame carries a two-node hierarchy; "SFX\slide.anm" (0.2 s, five effect
// frames) moves the child from x 0 to x 2.
class EffectAnimTest : public EffectScriptTest {
 protected:
  void SetUp() override {
    EffectScriptTest::SetUp();
    mesh = gfx::Clump::Create();
    gfx::Frame* root = gfx::Frame::Create();
    child = gfx::Frame::Create();
    root->AddChild(child);
    mesh->SetFrame(root);
    gfx::FrameSetAnimNodeId(root, 1);
    gfx::FrameSetAnimNodeId(child, 2);
    auto* h = new gfx::AnimHierarchy();
    // The ids 1 and 2 must match those given to the frames above, because they tie a node to the
    // frame it moves. Push and pop describe the tree: the second node is the child of the first.
    h->nodes = {{1, 0, gfx::kAnimNodePush, nullptr}, {2, 1, gfx::kAnimNodePop, nullptr}};
    ASSERT_TRUE(gfx::FrameSetAnimHierarchy(root, h));
    gfx::Material* material = modelwriter::BuildMaterial("m", {255, 255, 255, 255});
    gfx::Geometry* geometry = modelwriter::BuildGeometry(modelwriter::BoxMesh({-1, -1, -1}, {1, 1, 1}), {material});
    gfx::Material::Destroy(material);
    modelwriter::AddAtomic(*mesh, child, geometry, "body");
    gfx::Geometry::Destroy(geometry);
    gfx::Animation a;
    a.duration = 0.2f;
    // The first two keys are the start poses of root and child, the last two their poses at 0.2 s.
    // The last number links a later key to the earlier key of the same node: 0 for the root, 1 for
    // the child.
    a.keyFrames = {{0, {}, {}, 0}, {0, {}, {}, 0}, {0.2f, {}, {}, 0}, {0.2f, {}, {2, 0, 0}, 1}};
    gfx::Stream* s = gfx::Stream::OpenFile((dir.Path() / "SFX" / "slide.anm").string().c_str(),
                                           gfx::Stream::Access::Write);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(gfx::WriteAnimation(*s, a));
    gfx::Stream::Close(s);
  }
  void TearDown() override {
    // The effects still point to the mesh, so they go before it does.
    effects.clear();
    gfx::Clump::Destroy(mesh);
    EffectScriptTest::TearDown();
  }

  TSFX_Anim& Anim(const char* file, float speed, int32_t loop) {
    effects.push_back(std::make_unique<TSFX_Anim>(file, speed, loop));
    // The mesh must be set before Load, which disables an effect that has none. The vector holds
    // pointers, so a reference returned earlier stays valid when another effect is added.
    effects.back()->SetOwnClump(mesh);
    effects.back()->Load();
    return *effects.back();
  }
  // Effect frames until the animation reports its end, at most limit.
  static int FramesToEnd(TSFX_Anim& anim, int limit) {
    for (int i = 1; i <= limit; ++i)
      if (anim.Update(1) == 0) return i;
    // Minus one means the end did not come within the limit, which is what a looping animation
    // should give.
    return -1;
  }
  float X() const { return child->GetMatrix().pos.x; }

  gfx::Clump* mesh = nullptr;
  gfx::Frame* child = nullptr;
  std::vector<std::unique_ptr<TSFX_Anim>> effects;
};

TEST_F(EffectAnimTest, PlaysOnceToItsEndOrLoopsAndStartsAgainFromTheBeginning) {
  TSFX_Anim& once = Anim("slide.anm", 1, 0);
  ASSERT_EQ(once.enabled, 1);
  const int frames = FramesToEnd(once, 20);
  EXPECT_GE(frames, 5) << "0.2 s of 0.04 s frames";
  // One frame more than 0.2 / 0.04 = 5 is allowed, as the summed frame times may fall just short
  // of the duration.
  EXPECT_LE(frames, 6);
  EXPECT_GT(X(), 1.5f) << "moved along its keys";
  EXPECT_EQ(once.finished, 1);
  once.Start();
  EXPECT_EQ(once.finished, 0);
  // Without the reset in Start the first update would report the end again.
  EXPECT_EQ(once.Update(1), 1) << "started again";
  EXPECT_GT(FramesToEnd(once, 20), 0);

  TSFX_Anim& twice = Anim("slide", 0.5f, 0);  // the start value is the speed; ".anm" may be left out
  ASSERT_EQ(twice.enabled, 1);
  const int slower = FramesToEnd(twice, 20);
  // Half the speed stretches 0.2 s to 0.4 s, which makes 10 frames, again with one to spare.
  EXPECT_GE(slower, 10);
  EXPECT_LE(slower, 11);

  TSFX_Anim& endless = Anim("slide.anm", 1, 1);
  // Forty frames are 1.6 s, eight times the length of the animation.
  EXPECT_EQ(FramesToEnd(endless, 40), -1);
  const float x = X();
  endless.Stop();
  endless.Update(1);
  EXPECT_FLOAT_EQ(X(), x) << "stopped where it was";
}

// Loading marks every atomic of the mesh it plays on with the extension flag value 8, keeping the
// flags each already has.
TEST_F(EffectAnimTest, LoadingMarksEveryAtomicOfTheMeshWithValue8) {
  gfx::Material* material = modelwriter::BuildMaterial("g", {255, 255, 255, 255});
  gfx::Geometry* geometry = modelwriter::BuildGeometry(modelwriter::BoxMesh({-1, -1, -1}, {1, 1, 1}), {material});
  gfx::Material::Destroy(material);
  gfx::Atomic* glow = modelwriter::AddAtomic(*mesh, mesh->GetFrame(), geometry, "glow");
  gfx::Geometry::Destroy(geometry);
  // Clearing the sorted flag gives the two atomics different flags, so the test can tell adding
  // the value 8 from overwriting what was there.
  ASSERT_NE(RpAtomicExtInfosSetSorted(glow, 0), nullptr);
  ASSERT_EQ(mesh->Atomics().size(), 2u);
  for (gfx::Atomic* atomic : mesh->Atomics()) ASSERT_EQ(RpAtomicExtInfosGetFlags(atomic) & 8, 0);
  ASSERT_EQ(Anim("slide.anm", 1, 0).enabled, 1);
  EXPECT_EQ(RpAtomicExtInfosGetFlags(mesh->Atomics()[0]), kExtInfosSorted | 8);
  EXPECT_EQ(RpAtomicExtInfosGetFlags(glow), 8);
}

TEST_F(EffectAnimTest, AnAnimationThatCannotBeReadDisablesTheEffect) {
  struct Case {
    const char* file;
    bool withMesh;
    const char* message;
  };
  // The last case names a file that does exist; without a mesh it fails with the same message as a
  // missing one. The path in the message is the given name behind "SFX\".
  const Case cases[] = {
      {"missing.anm", true, "File SFX\\missing.anm not loaded !"},
      {"..\\slide.anm", true, "File SFX\\..\\slide.anm not loaded !"},
      {"slide.anm", false, "File SFX\\slide.anm not loaded !"},
  };
  for (const Case& c : cases) {
    // Clearing the log ties the message checked below to this case alone.
    log.Clear();
    auto anim = std::make_unique<TSFX_Anim>(c.file, 1.0f, 0);
    if (c.withMesh) anim->SetOwnClump(mesh);
    anim->Load();
    EXPECT_EQ(anim->enabled, 0) << c.file;
    EXPECT_EQ(anim->active, 0) << c.file;
    EXPECT_TRUE(log.Contains(c.message)) << c.message;
  }
}

// The effect script's playAnim schedules it on the effect's own mesh.
TEST_F(EffectAnimTest, PlayAnimAddsTheAnimationAsAChildOfTheEffect) {
  Entity("Pod1", {0, 0, 0});
  WriteEffectScript("sfx_anim", R"(
    mesh("spawn_ring.dff")
    playAnim(1, "missing.anm", 1, 0)
  )");
  const char* name = loadSFX("Pod1", "animated", "sfx_anim");
  // The script effect itself loads although its child fails, and the name is still returned.
  ASSERT_NE(name, nullptr);
  // No update has run yet, so the child is loaded together with its parent and not when its frame
  // 1 comes.
  EXPECT_TRUE(log.Contains("File SFX\\missing.anm not loaded !")) << "loaded with its parent on the parent's mesh";
  EXPECT_EQ(manager.effects.count, 1) << "a child that cannot load is not kept";
}

}  // namespace
