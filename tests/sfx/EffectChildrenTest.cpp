/*
 * Runs an effect script that schedules particle systems on a named atomic of a pod and follows one
 * of them until it is drawn. Loading creates the children, starting and updating the parent
 * switches them on at their frame, and a render of the world then collects the particle atomic for
 * the sorted pass. The null device records the draw calls, so the particles drawn can be counted.
 */
#include <gtest/gtest.h>

#include "EffectScriptFixture.h"
#include "gfx/Atomic.h"
#include "gfx/Camera.h"
#include "gfx/CameraRender.h"
#include "gfx/null/NullDevice.h"
#include "render/SortedPass.h"
#include "render/TSortedAtomics.h"
#include "gfx/Material.h"
#include "gfx/Particles.h"
#include "script/ScriptFncSFX.h"
#include "sfx/TSFX_ParticleSystem.h"
#include "tools/modelwriter/ModelWriter.h"

namespace {

// Child effects that effect scripts schedule on an entity with an exhaust atomic.
class EffectChildrenTest : public EffectScriptTest {
 protected:
  void SetUp() override {
    EffectScriptTest::SetUp();
    // The particle atomic joins the track world when its effect runs, so the world must be in
    // place before a script starts.
    engine->trackWorld = world;
    TEntity* pod = Entity("Pod1", {0, 0, 0});
    gfx::Material* m = modelwriter::BuildMaterial("hull", {255, 255, 255, 255});
    gfx::Geometry* g = modelwriter::BuildGeometry(modelwriter::BoxMesh({0, 0, 0}, {1, 1, 1}), {m});
    gfx::Material::Destroy(m);
    modelwriter::AddAtomic(*pod->clump, pod->clump->GetFrame(), g, "emitter_exhaust");
    gfx::Geometry::Destroy(g);
    dir.Write("SFX/smoke.ini",
              "kind 1\nvelocityK1 1\nloop -1\nmax_particles 50\nduration 25\nbegin_size 0.2\nend_size 1\n"
              "begin_color\t\"255,255,255,255\"\nend_color\t\"0,0,0,0\"\n");
  }
  void TearDown() override {
    engine->trackWorld = nullptr;
    EffectScriptTest::TearDown();
  }
};

TEST_F(EffectChildrenTest, ParticulesStartAtTheirFrameUnderTheNamedAtomic) {
  WriteEffectScript("sfx_exhaust", R"(
    particules(2, "emitter_exhaust", "smoke", 1)
    particules(0, "emitter_exhaust", "missing", 1)
    particules(0, "emitter_exhaust", "smoke", 0)
  )");
  // The last argument of particules is a detail level; with the manager at 1, the third line's
  // level 0 is dropped.
  manager.detailLevel = 1;
  ASSERT_NE(loadSFX("Pod1", "exhaust", "sfx_exhaust"), nullptr);
  // The missing file and the level below the manager's are not kept.
  auto* smoke = dynamic_cast<TSFX_ParticleSystem*>(manager.FindSFX("exhaust_emitter_exhaust_smoke.ini0"));
  ASSERT_NE(smoke, nullptr);
  // Two effects are the script itself and its one surviving child.
  EXPECT_EQ(manager.effects.count, 2);
  EXPECT_EQ(smoke->active, 0) << "loaded with its parent, started at its frame";
  startSFX("exhaust");
  // The child is due at frame 2, so six updates leave room without looping forever if it never
  // starts.
  for (int i = 0; i < 6 && !smoke->active; ++i) manager.Update();
  EXPECT_EQ(smoke->active, 1);
  EXPECT_GE(Effect("exhaust")->frameCount, 2.0f);
  EXPECT_EQ(smoke->particleAtomic->GetWorld(), world);
  // A third of a second on, the objects pass draws the particles among the sorted atomics.
  smoke->paused = 1;
  smoke->frozenTime = 300;
  manager.Update();
  gfx::Camera* camera = gfx::Camera::Create();
  camera->SetFrame(gfx::Frame::Create());
  camera->GetFrame()->Translate({0, 0, -10}, gfx::CombineOp::Replace);
  camera->raster = raster;
  gfx::null::NullDevice* device = gfx::null::CurrentNullDevice();
  ASSERT_TRUE(gfx::CameraBeginUpdate(camera));
  // Earlier calls are dropped so that the sum below covers this render alone.
  device->calls.clear();
  gSortedAtomics.Clear();
  // Rendering the world only gathers the sorted atomics; the next call draws them.
  world->Render();
  DrawSortedAtomics(SortedPassVariant::kObjects);
  gfx::CameraEndUpdate(camera);
  int quads = 0;  // one sprite a particle
  for (const auto& call : device->calls)
    if (call.kind == gfx::null::Call::Kind::kDraw) quads += call.batch.vertexCount;
  EXPECT_EQ(quads, gfx::ParticleAtomicGetCount(smoke->particleAtomic));
  EXPECT_GT(quads, 0);
  gSortedAtomics.Clear();
  // The frame is fetched while the camera still exists, because it is destroyed separately
  // afterwards.
  gfx::Frame* f = camera->GetFrame();
  gfx::Camera::Destroy(camera);
  gfx::Frame::Destroy(f);
  EXPECT_TRUE(log.Contains(" TSFX_ParticleSystem::TSFX_ParticleSystem() unable to load the file SFX\\missing.ini"));
}

}  // namespace
