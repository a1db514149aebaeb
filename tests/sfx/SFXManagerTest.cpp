/*
 * Checks how TSFXManager takes effects in, steps them, draws them and deletes them, using
 * TestEffect objects that record what was done to them. An effect enters through Add, AddAndStart
 * or AddShadow. Update then measures its distance to a camera and steps it, and Render draws it by
 * the state that step left, so Update has to come first. The tests share globals with the manager:
 * gTrack, the engine's two camera pointers and gSFXFacingMatrix.
 */
#include <gtest/gtest.h>

#include <memory>

#include "SfxFixture.h"
#include "TestEffect.h"
#include "render/AtomicRenderModes.h"
#include "gfx/Camera.h"
#include "race/TTrack.h"
#include "sfx/TCamera.h"
#include "sfx/TSFXManager.h"
#include "support/VectorExpect.h"

namespace {

using testsupport::ExpectNear;

// A manager with the interface camera at (0, 0, -10) and the objects camera at (0, 50, 0),
// both turned so that their axes differ from the world's.
class SFXManagerTest : public SfxFixture {
 protected:
  // The base SetUp must run first, because the camera is built from the world and rasters it
  // creates.
  void SetUp() override {
    SfxFixture::SetUp();
    interfaceCamera = std::make_unique<TCamera>(world, raster, zRaster);
    gfx::Frame* f = interfaceCamera->GetFrame();
    // Replace discards the frame's old transform. The translation is then applied after the
    // rotation, so the camera sits at exactly (0, 0, -10) and its position is not turned by the 90
    // degrees.
    f->Rotate({0, 1, 0}, 90, gfx::CombineOp::Replace);
    f->Translate({0, 0, -10}, gfx::CombineOp::Postcombine);
    engine->interfaceCamera = interfaceCamera.get();

    objectsCamera = gfx::Camera::Create();
    objectsCamera->SetFrame(gfx::Frame::Create());
    objectsCamera->GetFrame()->Rotate({1, 0, 0}, 90, gfx::CombineOp::Replace);
    objectsCamera->GetFrame()->Translate({0, 50, 0}, gfx::CombineOp::Postcombine);
    engine->objectsCamera = objectsCamera;
  }
  // The manager goes first, while the cameras and the world its effects may refer to still exist.
  // The engine's pointers are cleared before the cameras they point to are destroyed.
  void TearDown() override {
    gTrack = nullptr;
    manager.reset();
    engine->interfaceCamera = nullptr;
    engine->objectsCamera = nullptr;
    interfaceCamera->Destroy();
    // The frame is read out beforehand because it can't be asked of a destroyed camera, and it is
    // destroyed separately.
    gfx::Frame* f = objectsCamera->GetFrame();
    gfx::Camera::Destroy(objectsCamera);
    gfx::Frame::Destroy(f);
    SfxFixture::TearDown();
  }

  // The effect is on the heap because a manager that accepts it later deletes it. The returned
  // pointer is therefore only borrowed, and is dead after DeleteAll or a reset of the manager.
  TestEffect* Add(const char* name, gfx::V3d position, int32_t active = 1) {
    auto* effect = new TestEffect(name, &deletions);
    effect->position = position;
    effect->active = active;
    EXPECT_EQ(manager->Add(effect), 1);
    return effect;
  }

  std::unique_ptr<TSFXManager> manager = std::make_unique<TSFXManager>();
  std::unique_ptr<TCamera> interfaceCamera;
  gfx::Camera* objectsCamera = nullptr;
  int deletions = 0;
};

TEST_F(SFXManagerTest, EffectsAreTakenAndFoundByNameAndDeletedByTheManager) {
  TestEffect* first = Add("Water", {});
  Add("Rain", {});
  EXPECT_EQ(manager->FindSFX("Water"), first);
  EXPECT_EQ(manager->FindSFX("Acid"), nullptr);
  EXPECT_EQ(manager->FindSFX(nullptr), nullptr);
  EXPECT_EQ(manager->Add(nullptr), 0);

  // On the stack, since a refused effect stays the caller's and the manager must not delete it.
  TestEffect second("Water");
  EXPECT_EQ(manager->Add(&second), 0) << "a name in use is refused";
  EXPECT_EQ(manager->FindSFX("Water"), first);
  EXPECT_TRUE(manager->Owns(first));
  EXPECT_FALSE(manager->Owns(&second));

  manager->DeleteAll();
  EXPECT_EQ(deletions, 2);
  EXPECT_EQ(manager->FindSFX("Water"), nullptr);
  EXPECT_EQ(manager->effects.count, 0);

  Add("Hyper", {});
  manager.reset();
  EXPECT_EQ(deletions, 3) << "the destructor deletes what is left";
}

TEST_F(SFXManagerTest, MenuUpdateMeasuresFromTheInterfaceCameraAndEndsFinishedEffects) {
  // From z = -10 to z = -7 is 3 units. The objects camera is about 50 away, so the distance also
  // shows which camera was used.
  TestEffect* near = Add("near", {0, 0, -7});
  TestEffect* ending = Add("ending", {0, 4, -10});
  // The second step reports the end, so the third Update skips this effect: it counts 2 updates
  // where "near" counts 3.
  ending->lifetime = 2;
  TestEffect* idle = Add("idle", {0, 0, 0}, 0);

  manager->Update();
  EXPECT_FLOAT_EQ(near->cameraDistance, 3);
  EXPECT_FLOAT_EQ(ending->cameraDistance, 4);
  EXPECT_EQ(idle->updates, 0) << "inactive effects are not stepped";
  EXPECT_EQ(ending->active, 1);

  manager->Update();
  EXPECT_EQ(ending->active, 0) << "its step reported the end";
  manager->Update();
  EXPECT_EQ(ending->updates, 2);
  EXPECT_EQ(near->updates, 3);

  // The menus' billboard rows: the camera's right, its reversed at and its up.
  const gfx::Matrix& view = interfaceCamera->GetFrame()->GetLTM();
  ExpectNear(gSFXFacingMatrix.right, view.right);
  ExpectNear(gSFXFacingMatrix.up, -view.at);
  ExpectNear(gSFXFacingMatrix.at, view.up);
}

TEST_F(SFXManagerTest, RaceUpdateMeasuresFromTheObjectsCameraAndFacesAwayFromIt) {
  TTrack track;
  gTrack = &track;
  TestEffect* effect = Add("spark", {0, 44, 0});
  manager->Update();
  // 50 - 44 = 6 from the objects camera; the interface camera would give about 45.
  EXPECT_FLOAT_EQ(effect->cameraDistance, 6);
  // All three rows get this same vector, so in a race the matrix is not a rotation.
  const gfx::V3d away = -objectsCamera->GetFrame()->GetLTM().at;
  ExpectNear(gSFXFacingMatrix.right, away);
  ExpectNear(gSFXFacingMatrix.up, away);
  ExpectNear(gSFXFacingMatrix.at, away);
}

TEST_F(SFXManagerTest, RenderDrawsActiveVisibleEffectsWithinTheirClipDistance) {
  // The limit is inclusive: distance 10 with clip distance 10 is drawn. Without the clip test an
  // effect is drawn even when its step was told it is not near. A hidden effect is still stepped,
  // while an inactive one is not, so its lastNear stays -1.
  struct Case {
    const char* name;
    int32_t active, visible, clipTest;
    float clipDistance;
    int renders;
    int32_t near;  // as the step was told
  };
  // Every effect lies 10 units from the interface camera.
  const Case cases[] = {
      {"drawn", 1, 1, 1, 20, 1, 1},      {"at the limit", 1, 1, 1, 10, 1, 1}, {"too far", 1, 1, 1, 9, 0, 0},
      {"no clip test", 1, 1, 0, 5, 1, 0}, {"inactive", 0, 1, 1, 20, 0, -1},   {"hidden", 1, 0, 1, 20, 0, 1},
  };
  std::vector<TestEffect*> effects;
  for (const Case& c : cases) {
    TestEffect* e = Add(c.name, {0, 0, 0}, c.active);
    e->visible = c.visible;
    e->clipTest = c.clipTest;
    e->clipDistance = c.clipDistance;
    effects.push_back(e);
  }
  manager->Update();
  manager->Render(interfaceCamera->GetFrame());
  for (size_t i = 0; i < effects.size(); ++i) {
    EXPECT_EQ(effects[i]->renders, cases[i].renders) << cases[i].name;
    EXPECT_EQ(effects[i]->lastNear, cases[i].near) << cases[i].name;
  }
  ExpectNear(manager->cameraPosition, {0, 0, -10});
}

TEST_F(SFXManagerTest, AnEffectStartsAtTheClipDistanceOfARaceAndFarAwayWithoutAClump) {
  TSFX plain("plain");
  EXPECT_FLOAT_EQ(plain.clipDistance, 500.0f);
  ExpectNear(plain.GetPosition(), {100000, 100000, 100000});
}

TEST_F(SFXManagerTest, RegistrationCountsLoadsAndOwnsOnlyWhatLoaded) {
  TestEffect* kept = Add("kept", {});
  EXPECT_EQ(kept->owned, 1);
  EXPECT_EQ(manager->registeredCount, 1);
  TestEffect failing("failing");
  failing.failLoad = true;
  EXPECT_EQ(manager->Add(&failing), 0);
  EXPECT_EQ(failing.owned, 0);
  EXPECT_EQ(manager->registeredCount, 1) << "a failed load is taken back";
  EXPECT_EQ(manager->FindSFX("failing"), nullptr);
}

// What the script functions make and start: a taken effect runs; a refused one, and one whose
// name another effect has already, is deleted rather than left running unowned.
TEST_F(SFXManagerTest, AddAndStartStartsWhatItTakesAndDeletesWhatNobodyWouldOwn) {
  int deletions = 0;
  auto* first = new TestEffect("marker", &deletions);
  EXPECT_TRUE(manager->AddAndStart(first));
  EXPECT_EQ(first->active, 1);
  EXPECT_FALSE(manager->AddAndStart(new TestEffect("marker", &deletions))) << "the name is another's";
  EXPECT_EQ(deletions, 1) << "the second of the name is not kept";
  EXPECT_EQ(manager->FindSFX("marker"), first);
  auto* failing = new TestEffect("failing", &deletions);
  failing->failLoad = true;
  EXPECT_FALSE(manager->AddAndStart(failing));
  // The refused effect has already been deleted here, so its pointer must not be used again.
  EXPECT_EQ(deletions, 2);
}

TEST_F(SFXManagerTest, ShadowsHaveATableOfEightSteppedAndDrawnWithTheEffects) {
  std::vector<TestEffect*> shadows;
  for (int i = 0; i < TSFXManager::kMaxShadows; ++i) {
    auto* shadow = new TestEffect("shadow", &deletions);
    shadow->active = 1;
    // ASSERT ends the test on a refusal, before the indexing of shadows[7] below could run past
    // the vector.
    ASSERT_EQ(manager->AddShadow(("Pod" + std::to_string(i) + "_shadow").c_str(), shadow), 1);
    shadows.push_back(shadow);
  }
  TestEffect ninth("ninth");
  EXPECT_EQ(manager->AddShadow("Pod9_shadow", &ninth), 0) << "the table is full";
  // Shadows count in the same total as named effects, and the refused ninth adds nothing.
  EXPECT_EQ(manager->registeredCount, 8);
  manager->Update();
  manager->Render(interfaceCamera->GetFrame());
  EXPECT_EQ(shadows[0]->updates, 1);
  EXPECT_EQ(shadows[7]->renders, 1);

  manager->DeleteAll();
  EXPECT_EQ(deletions, 8);
  EXPECT_EQ(manager->shadowCount, 0u);
  EXPECT_EQ(manager->registeredCount, 0);
  // The table is empty again, so this refusal can only come from the failed load.
  TestEffect failing("failing");
  failing.failLoad = true;
  EXPECT_EQ(manager->AddShadow("Pod1_shadow", &failing), 0);
  EXPECT_EQ(manager->shadowCount, 0u);
}

}  // namespace
