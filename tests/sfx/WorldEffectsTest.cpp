/*
 * Exercises effects tied to race entities: most tests run a short game script that builds an
 * effect, look it up in `manager` or its shadow table, step it with Update and Render, and read
 * its public fields. Others build the effect directly and hand it to AddSFX. The tests share
 * global state: the entity manager's tables, `engine->trackWorld`, `engine->raceCamera` and
 * `gGameState`. The fixture sets up the race and the pod; a test that brings its own world or
 * camera must take the global pointer back and delete the effects before it destroys the object.
 * The last test runs without the fixture and resets the network globals itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "EffectScriptFixture.h"
#include "frontend/TInterfaceGame.h"
#include "game/GameFrame.h"
#include "game/ScriptEval.h"
#include "render/RpAtomicExtInfos.h"
#include "render/RpNamePlugins.h"
#include "gfx/Atomic.h"
#include "gfx/Camera.h"
#include "gfx/CameraRender.h"
#include "gfx/Geometry.h"
#include "gfx/Image.h"
#include "gfx/KitPtr.h"
#include "gfx/Light.h"
#include "gfx/MatFX.h"
#include "gfx/Material.h"
#include "gfx/PngImage.h"
#include "gfx/TexDictionary.h"
#include "gfx/Texture.h"
#include "gfx/null/NullDevice.h"
#include "netgame/NetPlayers.h"
#include "netgame/TNetworkManager.h"
#include "race/TEntityPod.h"
#include "script/EntityNames.h"
#include "script/ScriptFncSFX.h"
#include "render/FrameHelpers.h"
#include "render/TRenderEngine.h"
#include "sfx/TCamera.h"
#include "sfx/TSFX_Arrow.h"
#include "sfx/TSFX_Damages.h"
#include "sfx/TSFX_Envmap.h"
#include "sfx/TSFX_FlagPos.h"
#include "sfx/TSFX_Flare.h"
#include "sfx/TSFX_Light.h"
#include "sfx/TSFX_ParticleSystem.h"
#include "sfx/TSFX_PodLight.h"
#include "sfx/TSFX_Sparks.h"
#include "sfx/TSFX_Shadow.h"
#include "demodata/DemoPod.h"
#include "support/LogCapture.h"
#include "support/VectorExpect.h"
#include "tools/modelwriter/ModelWriter.h"

namespace {

using testsupport::ExpectNear;

// Builds a new geometry with its own new material on each call, so changing the material of one
// box leaves the others alone. The geometry keeps the material in use, which is why the local
// reference can be given up here; the caller owes the returned geometry the same Destroy once an
// atomic holds it.
gfx::Geometry* Box(const char* material = "hull") {
  gfx::Material* m = modelwriter::BuildMaterial(material, {255, 255, 255, 255});
  gfx::Geometry* g = modelwriter::BuildGeometry(modelwriter::BoxMesh({0, 0, 0}, {1, 1, 1}), {m});
  gfx::Material::Destroy(m);
  return g;
}

// A 2 x 2 picture under the folder as "<name>.png".
void WritePicture(const std::filesystem::path& folder, const char* name) {
  gfx::Image image;
  image.width = image.height = 2;
  // Sixteen bytes are 2 x 2 pixels of four bytes each, all with the value 200.
  image.pixels.assign(16, 200);
  std::filesystem::create_directories(folder);
  // A failed ASSERT returns from this helper only: the calling test is marked as failed but goes
  // on, so a missing picture can show up as further failures below it.
  ASSERT_TRUE(gfx::WritePngImage((folder / (std::string(name) + ".png")).c_str(), image));
}

// A race with the pod "Pod1" at the origin carrying the atomics "lamp" and "emitter_left" and
// "emitter_right", the track world as the fixture's world.
class WorldEffectsTest : public EffectScriptTest {
 protected:
  // The base fixture comes first because `engine`, `world` and the entity manager used here are
  // not made in this class. State 2 is the race: HideAtomic, for one, picks the world to put an
  // atomic into by this number.
  void SetUp() override {
    EffectScriptTest::SetUp();
    engine->trackWorld = world;
    gGameState = 2;
    pod = MakePod();
  }
  // Effects go first, while the pod, its clump and the track world they may refer to still exist;
  // the base fixture is torn down last. Tests that own a camera or ground have already called
  // DeleteAll themselves, so it also has to work on an emptied manager.
  void TearDown() override {
    manager.DeleteAll();
    engine->trackWorld = nullptr;
    gGameState = 0;
    EffectScriptTest::TearDown();
  }

  // The race's "Pod1", at the origin with its three atomics.
  TEntityPod* MakePod() {
    auto* made = new TEntityPod(kEntityPod, "Pod1", nullptr, nullptr, 0);
    made->clump = ClumpAt({0, 0, 0});
    made->maxLife = 100;
    // The pod is entered under the same name hash in both tables, the general one and the one for
    // pods. A test that makes "Pod1" a second time has to delete the first one before calling
    // this, since the name must be free.
    gTEntityManager->entities.InsertUnique(NameHash64("Pod1"), made);
    gTEntityManager->pods.InsertUnique(NameHash64("Pod1"), made);
    for (const char* name : {"lamp", "emitter_left", "emitter_right"}) {
      // Each atomic hangs on a frame of its own below the clump's frame, so moving the clump
      // carries all three along, and an effect can follow one atomic by name.
      gfx::Frame* f = gfx::Frame::Create();
      made->clump->GetFrame()->AddChild(f);
      gfx::Geometry* g = Box();
      modelwriter::AddAtomic(*made->clump, f, g, name);
      gfx::Geometry::Destroy(g);
    }
    return made;
  }
  // The sparks script "sfx_sparks" with its two emitters, and the six damage looks "sfx_dmg...".
  void WriteSparksAndDamages(const std::string& lookText) {
    dir.Write("SFX/spark.ini", "kind 1\nvelocityK1 1\nmax_particles 20\nduration 10\nbegin_size 0.1\nend_size 0.1\n");
    // The order matters: the left emitter becomes `sides[0]` and the right one `sides[1]`. Both
    // are needed, as sparks() refuses a script with a single child.
    WriteEffectScript("sfx_sparks", R"(
      particules(0, "emitter_left", "spark", 0)
      particules(0, "emitter_right", "spark", 0)
    )");
    // The damages() call is given only the prefix "sfx_dmg"; the level and side are the rest of
    // the name, as in "sfx_dmg2Right", so all six scripts must exist before the call.
    for (const char* level : {"1Left", "1Right", "2Left", "2Right", "3Left", "3Right"})
      WriteEffectScript(std::string("sfx_dmg") + level, lookText);
  }

  // Runs a game script line by line.
  void Lua(const std::string& text) {
    // Every call overwrites the same script file and loads it again, so the text that runs is the
    // newest. The script has finished by the time this returns, and its effects can be looked up
    // on the next line.
    WriteEffectScript("game_line", text);
    ASSERT_TRUE(gTScriptManager->LoadScript("game_line", "SFX\\", 1));
  }

  // Points at the pod registered with the entity manager. Once "Pod1" has been deleted and
  // DestroyDeleted has run, the pointer is stale until a test assigns a new MakePod() to it.
  TEntityPod* pod = nullptr;
};

// The light runs for 4 frames on the atomic "lamp", its radius going from 1 to 3 and its colour
// from black to (8, 4, 2). A successful AddSFX passes the effect to the manager, while a refused
// one stays with the caller, which is why `lost` is deleted by hand.
TEST_F(WorldEffectsTest, ALightStepsToItsEndValuesInItsFramesAndGoesOut) {
  auto* light = new TSFX_Light(4, "lamp", 1.0f, 3.0f, {0, 0, 0, 0}, {8, 4, 2, 0});
  light->SetClump(pod->clump);
  ASSERT_EQ(manager.AddSFX("lamp", light), 1);
  EXPECT_EQ(light->light->GetWorld(), world);
  light->SetActive(1);
  // 0.02 s times 25 frames a second is 0.5 frame, so the 4 frames take 8 updates to reach the end
  // values and a ninth to end the effect and clear `active`.
  gFrameTime = 0.02f;  // half a frame at 25 frames a second
  int updates = 0;
  // The bound of 100 turns a light that fails to end into a failed count instead of a test that
  // hangs.
  while (light->active && updates < 100) {
    manager.Update();
    manager.Render(nullptr);
    ++updates;
  }
  EXPECT_EQ(updates, 9) << "four frames, then the end";
  EXPECT_FLOAT_EQ(light->colour.red, 8);
  EXPECT_FLOAT_EQ(light->colour.green, 4);
  EXPECT_FLOAT_EQ(light->radius, 3);
  EXPECT_EQ(light->light->flags, 0) << "switched off in a race";

  auto* lost = new TSFX_Light(4, "nose", 1, 1, {}, {});
  lost->SetClump(pod->clump);
  EXPECT_EQ(manager.AddSFX("lost", lost), 0) << "no such atomic";
  delete lost;
}

TEST_F(WorldEffectsTest, AFlareStripTrailsItsAtomicWiderTheFasterItMoves) {
  // The strip: ten vertices in triangles whose first ten indices name them in order.
  modelwriter::MeshSpec strip;
  for (int i = 0; i < 10; ++i) strip.vertices.push_back({0, 0, 0});
  // `i` takes the values 0, 3, 6 and 9. The first three triangles are (0,1,2), (3,4,5) and
  // (6,7,8); the last would be (9,10,11), but the clamp to 9 makes it (9,9,9), so no index points
  // past the ten vertices.
  for (uint16_t i = 0; i + 2 < 12; i += 3)
    strip.triangles.push_back({{i, static_cast<uint16_t>(std::min(i + 1, 9)), static_cast<uint16_t>(std::min(i + 2, 9))}, 0});
  gfx::Material* m = modelwriter::BuildMaterial("flare", {255, 255, 255, 255});
  gfx::Geometry* g = modelwriter::BuildGeometry(strip, {m});
  gfx::Material::Destroy(m);
  gfx::Clump* flareClump = ClumpAt({0, 0, 0});
  modelwriter::AddAtomic(*flareClump, flareClump->GetFrame(), g, "strip");
  gfx::Geometry::Destroy(g);
  // The flare is constructed with no mesh path here, so the strip has to be on disk under this
  // name before AddSFX loads the effect.
  ASSERT_TRUE(modelwriter::WriteClumpFile("SFX/flare.dff", *flareClump));

  auto* flare = new TSFX_Flare("lamp", "none", "");
  flare->SetClump(pod->clump);
  ASSERT_EQ(manager.AddSFX("flare", flare), 1);
  EXPECT_EQ(flare->GetClassCode(), 2);
  EXPECT_EQ(RpAtomicExtInfosGetData(flare->flareAtomic)->alpha, 1) << "additive";
  flare->SetActive(1);
  // The first update has no earlier place to compare with, and the pod has not moved, so the strip
  // starts with no width.
  EXPECT_EQ(flare->Update(1), 1);
  EXPECT_FLOAT_EQ(flare->width, 0) << "standing still";
  pod->clump->GetFrame()->Translate({0, 0, 3}, gfx::CombineOp::Postcombine);
  flare->Update(1);
  // The lamp moved 3 units and the width is a third of that, 3 / 3 = 1. The leading pair of
  // vertices therefore sits half a width to each side, at x = -0.5 and x = 0.5.
  EXPECT_FLOAT_EQ(flare->width, 1.0f) << "a third of the way moved";
  const auto& v = flare->flareAtomic->GetGeometry()->morphTargets[0].vertices;
  ExpectNear(v[1], {0.5f, 0, 0});
  ExpectNear(v[0], {-0.5f, 0, 0});
  // Vertices 2 and 3 form the pair behind the leading one. The lamp went 3 along z, so its former
  // place is z = -3 as seen from where it is now. That pair is spread by the new width as well,
  // although the width was 0 when the lamp stood there.
  ExpectNear(v[3], {0.5f, 0, -3});  // the place before, in the atomic's space

  auto* lost = new TSFX_Flare("nose", "none", "");
  lost->SetClump(pod->clump);
  EXPECT_EQ(manager.AddSFX("lost", lost), 0);
  EXPECT_TRUE(log.Contains("Atomic nose not found in the clump."));
  delete lost;
}

// Each side of the pod picks its own look from the six loaded scripts by the amount of damage on
// that side, and only the picked scripts may be active. For a remote pod in a network game the
// received state decides instead of the two damage values.
TEST_F(WorldEffectsTest, DamageLevelsFollowEachSideAndTheNetworkState) {
  for (const char* level : {"1Left", "1Right", "2Left", "2Right", "3Left", "3Right"})
    WriteEffectScript(std::string("sfx_dmg") + level, "frameRate(25)\n");
  Lua(R"(damages("Pod1", "sfx_dmg"))");
  auto* look = dynamic_cast<TSFX_Damages*>(manager.FindSFX("damages_Pod1_no name"));
  ASSERT_NE(look, nullptr);
  EXPECT_EQ(look->active, 1);
  struct Case {
    float left, right;
    const TSFX_Script* wantLeft;
    const TSFX_Script* wantRight;
  };
  // The next float above 25 shows that the first limit is exclusive: exactly 25 still gives no
  // look, the smallest step beyond it gives level 1.
  const float above = std::nextafter(25.0f, 100.0f);
  const Case cases[] = {
      {25, 0, nullptr, nullptr},
      {above, 0, look->levels[TSFX_Damages::k1Left], nullptr},
      {48, 71, look->levels[TSFX_Damages::k2Left], look->levels[TSFX_Damages::k3Right]},
      {0, 0, nullptr, nullptr},
  };
  // The rows run in order on one effect, so they also test the change from one look to the next:
  // going from 48 and 71 to 0 and 0 has to switch off both running scripts, not merely clear
  // `current`.
  for (const Case& c : cases) {
    pod->leftDamage = c.left;
    pod->rightDamage = c.right;
    EXPECT_EQ(look->Update(1), 1);
    EXPECT_EQ(look->current[0], c.wantLeft) << c.left;
    EXPECT_EQ(look->current[1], c.wantRight) << c.right;
    // All six scripts are checked, not only the chosen two, so a look left running from the row
    // before is noticed. A wanted value of nullptr matches no script and so expects them all to be
    // off on that side.
    for (TSFX_Script* level : look->levels)
      EXPECT_EQ(level->active, level == c.wantLeft || level == c.wantRight ? 1 : 0) << c.left << " " << c.right;
  }
  // The last row left both damage values at 0, so the level 1 looks expected on both sides can
  // only come from `receivedDamageState`.
  look->network = 1;
  pod->remote = 1;
  pod->receivedDamageState = 5;
  look->Update(1);
  EXPECT_EQ(look->current[0], look->levels[TSFX_Damages::k1Left]);
  EXPECT_EQ(look->current[1], look->levels[TSFX_Damages::k1Right]);
  // A dead pod ends the effect: Update returns 0, the value for an effect that is over, and the
  // current look is dropped.
  pod->dead = 1;
  EXPECT_EQ(look->Update(1), 0);
  EXPECT_EQ(look->current[0], nullptr);

  Lua(R"(damages("Nobody", "sfx_dmg"))");
  EXPECT_TRUE(log.Contains("TScriptFncSFX: damages() entity is NULL."));
}

TEST_F(WorldEffectsTest, SparksStartTheEmitterOfTheTouchingSideOncePerChange) {
  dir.Write("SFX/spark.ini", "kind 1\nvelocityK1 1\nmax_particles 20\nduration 10\nbegin_size 0.1\nend_size 0.1\n");
  WriteEffectScript("sfx_sparks", R"(
    particules(0, "emitter_left", "spark", 0)
    particules(0, "emitter_right", "spark", 0)
  )");
  Lua(R"(sparks("Pod1", "sfx_sparks"))");
  auto* s = dynamic_cast<TSFX_Sparks*>(manager.FindSFX("sparks_Pod1_no name"));
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->sides[0], nullptr);
  EXPECT_EQ(s->sides[0]->shownWhileRunning, 0);
  // Side 1 selects `sides[0]`, so the numbers of the sides are one higher than the indices; 0
  // means that nothing is touching.
  pod->lastHitSide = 1;
  s->Update(1);
  EXPECT_EQ(s->sides[0]->active, 1);
  EXPECT_EQ(s->sides[0]->shownWhileRunning, 1);
  EXPECT_EQ(s->sides[1]->shownWhileRunning, 0);
  // The flag is cleared by hand so that another start would be visible: if the unchanged side
  // started its emitter again, the next update would set it back to 1.
  s->sides[0]->shownWhileRunning = 0;
  s->Update(1);
  EXPECT_EQ(s->sides[0]->shownWhileRunning, 0) << "the same side starts nothing again";
  pod->lastHitSide = 0;
  s->Update(1);
  // With no side touching, the emitter is not cut off. Its loop counter goes to 0, so that it
  // plays to its end and does not begin again.
  EXPECT_EQ(s->sides[0]->loopCounter, 0) << "left to run out";
  pod->dead = 1;
  EXPECT_EQ(s->Update(1), 0);

  WriteEffectScript("sfx_one", R"(particules(0, "emitter_left", "spark", 0))");
  Lua(R"(sparks("Pod1", "sfx_one"))");
  // The refused call must leave the effect already filed under this name in place, so the lookup
  // still returns the first object.
  EXPECT_EQ(manager.FindSFX("sparks_Pod1_no name"), s) << "one child is not enough: refused";
}

TEST_F(WorldEffectsTest, AnEnvironmentMapIsDrawnWithTheMaterialsOfThePlayersPod) {
  gfx::Image image;
  image.width = image.height = 2;
  image.pixels.assign(16, 200);
  std::filesystem::create_directories(dir.Path() / "SFX" / "TEXTURES");
  ASSERT_TRUE(gfx::WritePngImage((dir.Path() / "SFX" / "TEXTURES" / "chrome.png").c_str(), image));
  gTEntityManager->player1 = pod;
  gfx::Material* hull = pod->clump->Atomics()[0]->GetGeometry()->Materials()[0];
  // Without a texture the material must come out with no effect of its own, while the atomic as a
  // whole is still enabled for material effects. Box() gives each atomic a separate material, so
  // only this one is changed.
  hull->SetTexture(nullptr);
  Lua(R"(envmap("Pod1", "chrome"))");
  ASSERT_NE(manager.FindSFX("Pod1_envmap"), nullptr);
  EXPECT_EQ(gfx::MaterialGetMatFX(hull)->kind, gfx::MatFXKind::kNone) << "untextured materials are left alone";
  EXPECT_TRUE(gfx::AtomicMatFXEnabled(pod->clump->Atomics()[0]));

  Lua(R"(envmap("Pod1", "missing"))");
  EXPECT_TRUE(log.Contains("Texture missing not found."));
  // A textured material reflects the map; its draw carries it.
  gfx::Texture* own = gfx::Texture::Create(nullptr);
  // The material holds its own reference to the texture, so the local one can be dropped at once.
  hull->SetTexture(own);
  gfx::Texture::Destroy(own);
  // The first effect met this material while it had no texture. Deleting it lets the next envmap()
  // call build a new one that finds the texture in place.
  manager.DeleteAll();
  Lua(R"(envmap("Pod1", "chrome"))");
  const gfx::MatFXData* fx = gfx::MaterialGetMatFX(hull);
  ASSERT_EQ(fx->kind, gfx::MatFXKind::kEnvMap);
  EXPECT_FLOAT_EQ(fx->coefficient, 0.5f);
  ASSERT_NE(fx->texture, nullptr);
  EXPECT_EQ(fx->texture->Name(), "chrome");

  gfx::Camera* camera = gfx::Camera::Create();
  camera->SetFrame(gfx::Frame::Create());
  camera->raster = raster;
  gfx::null::NullDevice* device = gfx::null::CurrentNullDevice();
  // Drawing needs an open camera update, which in turn needs the camera's frame and raster set
  // above. The recorded calls are cleared after it begins, so the draws examined below come from
  // this one atomic.
  ASSERT_TRUE(gfx::CameraBeginUpdate(camera));
  device->calls.clear();
  pod->clump->Atomics()[0]->Render();
  gfx::CameraEndUpdate(camera);
  bool reflected = false;
  // The null device records each draw with its batch, so the test can look for one that carries
  // the raster of the map as its environment map.
  for (const auto& call : device->calls)
    if (call.kind == gfx::null::Call::Kind::kDraw && call.batch.envMap == fx->texture->GetRaster()) reflected = true;
  EXPECT_TRUE(reflected);
  // Destroying the camera does not take the frame along, so the pointer is fetched first and the
  // frame destroyed after it.
  gfx::Frame* f = camera->GetFrame();
  gfx::Camera::Destroy(camera);
  gfx::Frame::Destroy(f);

  pod->dead = 1;
  manager.Update();
  EXPECT_EQ(manager.FindSFX("Pod1_envmap")->active, 0) << "it ends with its entity";
}

TEST_F(WorldEffectsTest, APodLightTakesTheColourOfThePreLitTrackUnderThePod) {
  Lua(R"(podlight("Pod1"))");
  auto* light = dynamic_cast<TSFX_PodLight*>(manager.FindSFX("Pod1_podlight"));
  ASSERT_NE(light, nullptr);
  EXPECT_FLOAT_EQ(light->clipDistance, 100.0f);
  EXPECT_EQ(RpAtomicExtInfosGetData(pod->clump->Atomics()[0])->owner, light->light);
  // The fixture's world has nothing under the pod. The light keeps the colour it began with, and
  // the pending request is used up all the same.
  light->Update(1);
  EXPECT_FLOAT_EQ(light->light->color.red, 255.0f) << "no track under it: the first colour stays";
  EXPECT_EQ(light->updateRequest, 0);

  // Ground below the pod (its top is +z): red on one side, blue on the other.
  modelwriter::WorldSpec spec;
  // The pod at x = 0, y = 0 lies halfway between the red edge at y = -10 and the blue corner at y
  // = 10. The two red corners weigh 0.25 each and the blue one 0.5, so the track colour there is
  // half red and half blue.
  spec.vertices = {{-10, -10, -2}, {10, -10, -2}, {0, 10, -2}};
  spec.prelit = {{255, 0, 0, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}};
  spec.triangles = {{{0, 1, 2}, 0}};
  spec.materials = {modelwriter::BuildMaterial("road", {255, 255, 255, 255})};
  gfx::World* ground = modelwriter::BuildWorld(spec, 8);
  gfx::Material::Destroy(spec.materials[0]);
  engine->trackWorld = ground;
  // Update reads the track only when a request is pending, and the first update used that up.
  // Without this Render the next one would leave the colour at 255.
  manager.Render(nullptr);  // asks for the next update
  light->Update(1);
  // Half of full red is 0.5, and the light scales the track's colour by 5, which gives 2.5 for red
  // and the same for blue.
  EXPECT_NEAR(light->light->color.red, 5 * 0.5f, 1e-4f);  // halfway between the red edge and the blue corner
  EXPECT_NEAR(light->light->color.blue, 5 * 0.5f, 1e-4f);
  ExpectNear(light->light->GetFrame()->GetLTM().pos, {0, 0, 2.5f});
  ExpectNear(light->light->GetFrame()->GetLTM().at, {0, 0, -1});  // shining down on the pod
  // The fixture's world is put back before the ground is destroyed, so that neither later effects
  // nor the teardown find a track world that is gone.
  engine->trackWorld = world;
  gfx::World::Destroy(ground);
}

TEST_F(WorldEffectsTest, ArrowsFaceTheCameraAtAConstantSizeAndHideOverDeadPods) {
  // Off the network every pod's arrow uses this script, so it has to exist before
  // DisplayArrowOnPods() runs.
  WriteEffectScript("sfx_arrowBlue", "mesh(\"spawn_ring.dff\")\n");
  auto* camera = new TCamera(world, raster, zRaster);
  engine->raceCamera = camera;
  FrameSetPosition(camera->GetFrame(), {0, 0, -10});
  Lua("DisplayArrowOnPods()");
  auto* arrow = dynamic_cast<TSFX_Arrow*>(manager.FindSFX("arrow_Pod1"));
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->active, 1);
  ASSERT_TRUE(arrow->markerTaken);
  EXPECT_EQ(arrow->marker->active, 1);
  manager.Render(camera->GetFrame());
  arrow->Update(1);
  // The camera is at z = -10 and the pod at the origin, so the distance is 10 and the scale 10 *
  // 0.05 = 0.5. After the pod moves to z = 10 the distance is 20 and the scale 1.0, which keeps
  // the arrow equally large on the screen.
  EXPECT_FLOAT_EQ(arrow->renderScale.x, 0.5f) << "0.05 of its distance to the camera";
  pod->clump->GetFrame()->Translate({0, 0, 10}, gfx::CombineOp::Postcombine);
  arrow->Update(1);
  EXPECT_FLOAT_EQ(arrow->renderScale.x, 1.0f) << "twice as far, twice as large";
  // The marker stands one unit above the pod along z: the pod is at z = 10, the marker at 11.
  testsupport::ExpectNear(arrow->marker->GetClump()->GetFrame()->GetLTM().pos, {0, 0, 11});
  pod->dead = 1;
  arrow->Update(1);
  EXPECT_EQ(arrow->visible, 0);
  EXPECT_EQ(arrow->marker->active, 0) << "hidden over a dead pod";
  // The engine's pointer is cleared and the effects are deleted before the camera goes, since the
  // arrows measure their distance from it.
  engine->raceCamera = nullptr;
  manager.DeleteAll();
  camera->Destroy();
  delete camera;
}

// A flag game seen from a camera at (0, 0, -10) looking along +z, following Pod1; Pod2 at
// (0, 0, 10) may hold the flag.
TEST_F(WorldEffectsTest, FlagMarkersPointAtTheHolderOrStandBeforeTheLensWhenTheFollowedPodHoldsIt) {
  for (const char* script : {"sfx_flagpos", "sfx_rat", "sfx_arrowBlue"}) WriteEffectScript(script, "mesh(\"spawn_ring.dff\")\n");
  auto* camera = new TCamera(world, raster, zRaster);
  engine->raceCamera = camera;
  FrameSetPosition(camera->GetFrame(), {0, 0, -10});
  auto* other = new TEntityPod(kEntityPod, "Pod2", nullptr, nullptr, 0);
  other->clump = ClumpAt({0, 0, 10});
  gTEntityManager->entities.InsertUnique(NameHash64("Pod2"), other);
  gTEntityManager->pods.InsertUnique(NameHash64("Pod2"), other);
  auto display = std::make_unique<TInterfaceGame>();
  // The global is a plain pointer to an object that `display` owns, so it must be set back to
  // nullptr before the object is released at the end.
  gTInterfaceGame = display.get();
  display->pod = pod;

  EXPECT_EQ(gametest::EvalNumber("DisplayFlagPos()"), 0) << "no flag game";
  EXPECT_EQ(manager.FindSFX("sfx_of_flagpos"), nullptr);
  // Without this flag DisplayFlagPos() returns 0 and makes nothing, as just tested; with it the
  // pointer to the holder is created and 1 returned.
  display->markerFlag = 1;
  EXPECT_EQ(gametest::EvalNumber("DisplayFlagPos()"), 1);
  EXPECT_EQ(display->CreateRatMarker(), 1);
  Lua("DisplayArrowOnPods()");
  auto* pointer = dynamic_cast<TSFX_FlagPos*>(manager.FindSFX("sfx_of_flagpos"));
  auto* rat = dynamic_cast<TSFX_Arrow*>(manager.FindSFX("sfx_of_the_rat"));
  auto* arrow = dynamic_cast<TSFX_Arrow*>(manager.FindSFX("arrow_Pod2"));
  ASSERT_TRUE(pointer && rat && arrow);
  ASSERT_TRUE(pointer->markerTaken && rat->markerTaken);
  // One frame for the three markers: the manager renders with the camera's frame, then the markers
  // are updated directly, so the state read afterwards follows from the camera and flag holder set
  // before the call.
  const auto step = [&] {
    manager.Render(camera->GetFrame());
    for (TSFX* marker : std::initializer_list<TSFX*>{pointer, rat, arrow}) marker->Update(1);
  };
  const auto mesh = [](TSFX_Arrow* marker) { return marker->marker->GetClump()->GetFrame()->GetLTM(); };

  step();
  // Both values are 0 or 1, so a sum of 0 means that both markers are off.
  EXPECT_EQ(pointer->marker->active + rat->marker->active, 0) << "nobody holds the flag";
  EXPECT_EQ(arrow->marker->active, 1);

  // The markers need the holder and a non-zero `flagHolderSeen` together; the last step of the
  // test sets only the number back to 0 and the marker goes, although the holder is still set.
  display->flagHolder = other;
  display->flagHolderSeen = 2;
  step();
  ASSERT_EQ(pointer->marker->active, 1);
  {
    SCOPED_TRACE("pointing ahead at the holder");
    ExpectNear(mesh(pointer).up, {0, 0, 1});
  }
  {
    SCOPED_TRACE("low on the left before the lens");
    // The camera is at z = -10 looking along +z, so z = -9.4 is 0.6 in front of the lens. The
    // pointer is placed relative to the camera and not to a pod.
    ExpectNear(mesh(pointer).pos, {-0.35f, 0.05f, -9.4f});
  }
  ASSERT_EQ(rat->marker->active, 1);
  // The holder at z = 10 is 20 away from the camera, and 20 * 0.05 = 1.0. Like an arrow, the
  // marker stands one unit above its pod, at z = 11.
  EXPECT_FLOAT_EQ(rat->renderScale.x, 1.0f) << "over the holder, 0.05 of its distance";
  ExpectNear(mesh(rat).pos, {0, 0, 11});
  EXPECT_EQ(arrow->marker->active, 0) << "the holder's arrow gives way to the flag's marker";
  // The holder goes from (0, 0, 10) to (10, 0, -10), level with the camera and 10 to its side. The
  // expected direction (1, 0, 0) shows that the pointer aims from the camera; from the followed
  // pod at the origin it would be a diagonal.
  other->clump->GetFrame()->Translate({10, 0, -20}, gfx::CombineOp::Postcombine);
  step();
  {
    SCOPED_TRACE("turned toward the holder");
    ExpectNear(mesh(pointer).up, {1, 0, 0});
  }

  display->flagHolder = pod;
  step();
  EXPECT_EQ(pointer->marker->active, 0) << "the followed pod holds the flag";
  EXPECT_EQ(rat->marker->active, 1);
  // Over the pod, 10 away, the scale would be 10 * 0.05 = 0.5. Before the lens the marker has a
  // fixed size of 0.1 instead.
  EXPECT_FLOAT_EQ(rat->renderScale.x, 0.1f);
  {
    SCOPED_TRACE("low on the right before the lens");
    ExpectNear(mesh(rat).pos, {0.4f, -0.35f, -9.4f});
  }
  display->flagHolderSeen = 0;
  step();
  EXPECT_EQ(rat->marker->active, 0) << "no holder id";

  // The order undoes the setup: first the global pointer and the display, then the engine's camera
  // pointer, then the effects, and the camera itself last.
  gTInterfaceGame = nullptr;
  display.reset();
  engine->raceCamera = nullptr;
  manager.DeleteAll();
  camera->Destroy();
  delete camera;
}


// A pod made again under its name and a falling object deleted while every effect that follows
// them runs: the effects end, let go of them and free their names; under AddressSanitizer any
// later read of what went is caught.
TEST_F(WorldEffectsTest, EffectsEndAndLetGoOfAnEntityThatGoes) {
  WriteSparksAndDamages("mesh(\"spawn_ring.dff\")\nframeRate(25)\n");
  WriteEffectScript("sfx_arrowBlue", "mesh(\"spawn_ring.dff\")\n");
  // A mesh hung on the entity, keys on its atomics, a light, a flare and particles on its lamp.
  WriteEffectScript("sfx_trail", R"(
    mesh("spawn_ring.dff")
    ambiante(10, 255, 0, 0)
    light(0, 10, "lamp", 1, 2, 255, 255, 255, 0, 0, 0, 0)
    flare(0, "lamp", "none", "", 0)
    particules(0, "lamp", "spark", 0)
  )");
  WritePicture(dir.Path() / "SFX" / "TEXTURES", "chrome");
  auto* camera = new TCamera(world, raster, zRaster);
  engine->raceCamera = camera;
  FrameSetPosition(camera->GetFrame(), {0, 0, -10});
  gTEntityManager->player1 = pod;

  TEntity* rock = Entity("Rock", {5, 0, 0});
  // The rock needs an atomic called "lamp" as well, because the light, the flare and the particles
  // of "sfx_trail" look for one by that name on whichever entity they are loaded for.
  gfx::Frame* lampFrame = gfx::Frame::Create();
  rock->clump->GetFrame()->AddChild(lampFrame);
  gfx::Geometry* g = Box();
  modelwriter::AddAtomic(*rock->clump, lampFrame, g, "lamp");
  gfx::Geometry::Destroy(g);

  // Runs twice, for the first pod and for the one made after it, with the same effect names each
  // time. The second run can only succeed if the first pod's effects have given up their names.
  const auto dress = [&] {
    Lua(R"(
      sparks("Pod1", "sfx_sparks")
      damages("Pod1", "sfx_dmg")
      envmap("Pod1", "chrome")
      podlight("Pod1")
      shadow("Pod1", "shadow.dff")
      DisplayArrowOnPods()
      startSFX(loadSFX("Pod1", "pod_trail", "sfx_trail"))
    )");
  };
  const auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      manager.Update();
      manager.Render(camera->GetFrame());
    }
  };
  dress();
  Lua(R"(startSFX(loadSFX("Rock", "rock_trail", "sfx_trail")))");
  // The shadow is missing here because it has no entry among the named effects; it is followed
  // through the manager's shadow table instead.
  const char* podEffects[] = {"sparks_Pod1_no name", "damages_Pod1_no name", "Pod1_envmap", "Pod1_podlight",
                              "arrow_Pod1", "pod_trail"};
  // Keeping these pointers past the end of the pod is allowed because ended effects stay with the
  // manager until DeleteAll.
  std::vector<TSFX*> old;
  for (const char* name : podEffects) {
    old.push_back(manager.FindSFX(name));
    ASSERT_NE(old.back(), nullptr) << name;
  }
  ASSERT_EQ(manager.shadowCount, 1u);
  TSFX* oldShadow = manager.shadows[0];
  TSFX* rockTrail = manager.FindSFX("rock_trail");
  ASSERT_NE(rockTrail, nullptr);
  EXPECT_EQ(rockTrail->active, 1);
  pod->leftDamage = 60;  // a damage look runs on the pod
  pod->lastHitSide = 1;  // and its sparks
  frames(3);

  // The object falls out of the race; the pod is made again under its name. Their models go
  // with them, as a model of the cache does, frames hung under theirs included.
  gfx::Clump* models[] = {rock->clump, pod->clump};
  ASSERT_EQ(gTEntityManager->DeleteEntity("Rock"), 1);
  // The player pointer is cleared first, so that nothing reaches the deleted pod through it.
  gTEntityManager->player1 = nullptr;
  ASSERT_EQ(gTEntityManager->DeleteEntity("Pod1"), 1);
  // DeleteEntity takes the entity out of the race, and this call then carries out the deletion.
  // The effects must have let go by the time it returns, because the models are destroyed right
  // after it.
  gTEntityManager->DestroyDeleted();  // the frame's end
  for (gfx::Clump* model : models) {
    // The fixture keeps a list of the clumps it made and would destroy these again at teardown, so
    // they leave the list before being destroyed here.
    std::erase(clumps, model);
    gfx::Clump::Destroy(model);
  }
  EXPECT_EQ(manager.FindSFX("rock_trail"), nullptr) << "its name is free";
  EXPECT_EQ(rockTrail->active, 0);
  EXPECT_EQ(manager.shadowCount, 0u);
  for (TSFX* effect : old) {
    EXPECT_EQ(effect->active, 0) << effect->name;
    EXPECT_TRUE(manager.Owns(effect)) << effect->name << " stays the manager's until the race ends";
  }
  EXPECT_EQ(oldShadow->active, 0);
  // These frames run the ended effects with the entities and models already gone, so a pointer
  // that was kept to either would be used here.
  frames(3);
  startSFX("pod_trail");  // a script still holding the old name finds nothing to restart
  rockTrail->SetActive(1);
  EXPECT_EQ(rockTrail->active, 0) << "an effect whose entity went stays off";

  pod = MakePod();
  gTEntityManager->player1 = pod;
  dress();
  for (size_t i = 0; i < std::size(podEffects); ++i) {
    TSFX* now = manager.FindSFX(podEffects[i]);
    ASSERT_NE(now, nullptr) << podEffects[i];
    // Comparing addresses is meaningful because the old effects are still owned by the manager:
    // their memory cannot have been handed out again to a new effect.
    EXPECT_NE(now, old[i]) << podEffects[i] << " is made anew for the new pod";
    EXPECT_EQ(now->active, 1) << podEffects[i];
  }
  EXPECT_EQ(manager.shadowCount, 1u);
  pod->leftDamage = 60;
  // This time the other side is hit, so the right-hand emitter runs on the new pod.
  pod->lastHitSide = 2;
  frames(3);
  engine->raceCamera = nullptr;
  manager.DeleteAll();
  camera->Destroy();
  delete camera;
}

// "CURRENT" and "SELECTED" may name any entity: the effects that read a pod's fields every frame
// refuse one that is not a pod, as they refuse an unknown name.
TEST_F(WorldEffectsTest, PodEffectsRefuseAnEntityThatIsNoPod) {
  WriteSparksAndDamages("frameRate(25)\n");
  TEntity* crate = Entity("Crate", {3, 0, 0});
  struct Case {
    const char* call;
    const char* message;
  };
  const Case cases[] = {
      {R"(sparks("CURRENT", "sfx_sparks"))", "TScriptFncSFX: sparks() entity is NULL."},
      {R"(damages("CURRENT", "sfx_dmg"))", "TScriptFncSFX: damages() entity is NULL."},
      {R"(shadow("CURRENT", "shadow.dff"))", "TScriptFncSFX: shadow() entity is NULL."},
      {R"(sparks("SELECTED", "sfx_sparks"))", "TScriptFncSFX: sparks() entity is NULL."},
      {R"(damages("SELECTED", "sfx_dmg"))", "TScriptFncSFX: damages() entity is NULL."},
  };
  // The crate is both the current and the selected entity, so each of the two names resolves to an
  // entity that exists. The refusal then comes from its kind and not from a failed lookup.
  gTEntityManager->current = crate;
  AddSelectedEntity(crate);
  for (const Case& c : cases) {
    // The log is emptied for each call, as several rows expect the same text and an earlier
    // message would satisfy a later one.
    log.Clear();
    Lua(c.call);
    EXPECT_TRUE(log.Contains(c.message)) << c.call;
    // The counts stay at 0 over all rows, so a refused call leaves nothing half made behind,
    // neither a named effect nor a shadow.
    EXPECT_EQ(manager.effects.count, 0) << c.call;
    EXPECT_EQ(manager.shadowCount, 0u) << c.call;
  }
  // The crate is deselected and the pod made current, which leaves the call itself unchanged: the
  // same "CURRENT" now succeeds because it names a pod.
  RemoveSelectedEntity(crate);
  gTEntityManager->current = pod;
  Lua(R"(sparks("CURRENT", "sfx_sparks"))");
  EXPECT_NE(manager.FindSFX("sparks_Pod1_no name"), nullptr) << "the pod that is CURRENT gets them";
}

TEST_F(WorldEffectsTest, LoadMapMakesATrackTextureAvailableInTheMainDictionary) {
  WritePicture(dir.Path() / "CIRCUITS" / "TEXTURES", "asphalt");
  gfx::TexDictionary* dictionary = engine->texDictionary;
  ASSERT_NE(dictionary, nullptr);
  Lua(R"(loadMap("asphalt"))");
  gfx::Texture* asphalt = dictionary->Find("asphalt");
  ASSERT_NE(asphalt, nullptr);
  EXPECT_EQ(asphalt->filter, gfx::TextureFilter::Linear);
  // The filter is changed on purpose, so that the second loadMap() has something to set back. This
  // shows that the call treats a texture already in the dictionary too, without replacing the
  // object.
  asphalt->filter = gfx::TextureFilter::Nearest;
  Lua(R"(loadMap("asphalt"))");
  EXPECT_EQ(dictionary->Find("asphalt"), asphalt) << "one already there is kept";
  EXPECT_EQ(asphalt->filter, gfx::TextureFilter::Linear) << "and filtered linearly";
  // The backslashes pass through two readers: four in this source are two in the script text and
  // one in the name the script hands over. The logged name therefore holds a single backslash, as
  // the expected text below does.
  for (const char* bad : {"missing", "..\\\\SFX\\\\TEXTURES\\\\chrome"}) {
    log.Clear();
    Lua(std::string("loadMap(\"") + bad + "\")");
    EXPECT_TRUE(log.Contains(std::string("TScriptFncSFX: loadMap() texture ") + (bad[0] == 'm' ? "missing" : "..\\SFX"))) << bad;
  }
  EXPECT_EQ(dictionary->Find("missing"), nullptr);
}

TEST_F(WorldEffectsTest, ReplaceMapSwapsATextureOnEveryTrackMaterialThatUsesIt) {
  gfx::TexDictionary* dictionary = engine->texDictionary;
  ASSERT_NE(dictionary, nullptr);
  // The test keeps its own reference to each texture until the end, so the pointers stay valid
  // whatever the dictionary and the materials do with theirs.
  gfx::Texture* textures[3] = {};
  const char* names[3] = {"grass", "snow", "rock"};
  for (int i = 0; i < 3; ++i) {
    textures[i] = gfx::Texture::Create(nullptr);
    textures[i]->SetName(names[i]);
    dictionary->Add(textures[i]);
  }
  modelwriter::WorldSpec spec;
  spec.vertices = {{-10, -10, -2}, {10, -10, -2}, {0, 10, -2}, {0, 10, 5}};
  // One triangle for each material, so both are in use on the track: the first starts with grass,
  // the second with rock. Snow is only in the dictionary until the swap.
  spec.triangles = {{{0, 1, 2}, 0}, {{0, 1, 3}, 1}};
  spec.materials = {modelwriter::BuildMaterial("a", {255, 255, 255, 255}),
                    modelwriter::BuildMaterial("b", {255, 255, 255, 255})};
  spec.materials[0]->SetTexture(textures[0]);
  spec.materials[1]->SetTexture(textures[2]);
  gfx::World* track = modelwriter::BuildWorld(spec, 8);
  for (gfx::Material* m : spec.materials) gfx::Material::Destroy(m);
  engine->trackWorld = track;
  // Lists the texture names in the order of the track's materials, for example "grass;rock;", so
  // two states of the whole track can be compared as text.
  const auto uses = [&] {
    std::string text;
    for (gfx::Material* m : track->Materials()) text += m->GetTexture() ? m->GetTexture()->Name() + ";" : "none;";
    return text;
  };
  const std::string before = uses();
  ASSERT_NE(before.find("grass"), std::string::npos);
  Lua(R"(replaceMap("grass", "snow"))");
  std::string after = before;
  // The expected text is made from the one before the swap, so the test does not depend on the
  // order in which the world lists its materials: "grass;rock;" becomes "snow;rock;".
  for (size_t at = after.find("grass"); at != std::string::npos; at = after.find("grass")) after.replace(at, 5, "snow");
  EXPECT_EQ(uses(), after) << "only the materials that used it";
  // None of these calls may change a material: grass is no longer used by any, "lava" is not in
  // the dictionary as a replacement, and "ice" is not there as the texture to replace.
  for (const char* call : {R"(replaceMap("grass", "snow"))", R"(replaceMap("snow", "lava"))", R"(replaceMap("ice", "rock"))"}) {
    log.Clear();
    Lua(call);
    EXPECT_EQ(uses(), after) << call;
  }
  // The log was last emptied before the call with "ice", so the message belongs to that one.
  EXPECT_TRUE(log.Contains("TScriptFncSFX: replaceMap() texture ice not found."));
  engine->trackWorld = world;
  gfx::World::Destroy(track);
  for (gfx::Texture* t : textures) gfx::Texture::Destroy(t);
}

TEST_F(WorldEffectsTest, HideAtomicTakesTheNamedAtomicsOutOfTheirWorldAndBackIntoTheGames) {
  gfx::World* menus = gfx::World::Create({{100, 100, 100}, {-100, -100, -100}});
  engine->interfaceWorld = menus;
  gfx::Atomic* lamp = nullptr;
  for (gfx::Atomic* a : pod->clump->Atomics())
    if (std::string(RpAtomicGetName(a)) == "lamp") lamp = a;
  ASSERT_NE(lamp, nullptr);
  // The lamp starts out in the race's world, which gives the first row something to remove. The
  // other two atomics are never put into a world, so they must still have none at the end.
  world->AddAtomic(lamp);
  struct Case {
    int state;
    const char* call;
    gfx::World* want;
  };
  // The rows build on each other, each starting from the world the one before left the lamp in.
  // The number 256 is there because its lowest byte is 0: a test of that byte alone would take it
  // for "show". It also leaves the lamp without a world, so the last row really adds it to the
  // menus.
  const Case cases[] = {
      {2, R"(HideAtomic("Pod1", "lamp", 1))", nullptr},
      {2, R"(HideAtomic("Pod1", "lamp", 1))", nullptr},   // out already
      {2, R"(HideAtomic("Pod1", "lamp", 0))", world},     // back into the race's objects
      {2, R"(HideAtomic("Pod1", "lamp", 0))", world},     // in already: left where it is
      {2, R"(HideAtomic("Pod1", "wing", 1))", world},     // no such atomic
      {2, R"(HideAtomic("Pod1", "lamp", 256))", nullptr}, // any non-zero number hides
      {1, R"(HideAtomic("Pod1", "lamp", 0))", menus},     // in the menus, the interface's world
  };
  for (const Case& c : cases) {
    gGameState = c.state;
    Lua(c.call);
    EXPECT_EQ(lamp->GetWorld(), c.want) << c.call;
  }
  for (gfx::Atomic* a : pod->clump->Atomics())
    if (a != lamp) {
      EXPECT_EQ(a->GetWorld(), nullptr) << "other atomics untouched";
    }
  Lua(R"(HideAtomic("Nobody", "lamp", 1))");
  EXPECT_TRUE(log.Contains("TScriptFncSFX: HideAtomic() entity is NULL."));
  // The last row left the lamp in the menu world, so it is taken out before that world is
  // destroyed; the pod's clump outlives it.
  menus->RemoveAtomic(lamp);
  engine->interfaceWorld = nullptr;
  gfx::World::Destroy(menus);
}

TEST_F(WorldEffectsTest, BumpmapReliefsEveryMaterialOfThePodOrOfEachOfItsLevels) {
  WritePicture(dir.Path() / "SFX" / "TEXTURES", "dents");
  // Gives one letter per material, B for a bump map and - for anything else, including a material
  // without effect data. The pod's three atomics with one material each make "BBB".
  const auto kinds = [](gfx::Clump* clump) {
    std::string text;
    for (gfx::Atomic* a : clump->Atomics())
      for (gfx::Material* m : a->GetGeometry()->Materials())
        text += gfx::MaterialGetMatFX(m) && gfx::MaterialGetMatFX(m)->kind == gfx::MatFXKind::kBumpMap ? "B" : "-";
    return text;
  };
  Lua(R"(bumpmap("Pod1", "dents"))");
  EXPECT_EQ(kinds(pod->clump), "BBB");
  const gfx::MatFXData* fx = gfx::MaterialGetMatFX(pod->clump->Atomics()[0]->GetGeometry()->Materials()[0]);
  EXPECT_FLOAT_EQ(fx->coefficient, 5.0f);
  EXPECT_EQ(fx->texture->Name(), "dents");

  // A pod with levels of detail gets it on each level.
  auto* far = new TEntityPod(kEntityPod, "Pod2", nullptr, nullptr, 0);
  gTEntityManager->entities.InsertUnique(NameHash64("Pod2"), far);
  gTEntityManager->pods.InsertUnique(NameHash64("Pod2"), far);
  // The pod has two levels and its `clump` is the first of them, so the check on `levels[1]` is
  // what shows that bumpmap() goes beyond the model in use.
  far->levelCount = 2;
  for (int i = 0; i < 2; ++i) {
    far->levels[i] = ClumpAt({0, 0, 0});
    gfx::Geometry* g = Box();
    modelwriter::AddAtomic(*far->levels[i], far->levels[i]->GetFrame(), g, "hull");
    gfx::Geometry::Destroy(g);
  }
  far->clump = far->levels[0];
  Lua(R"(bumpmap("Pod2", "dents"))");
  EXPECT_EQ(kinds(far->levels[0]), "B");
  EXPECT_EQ(kinds(far->levels[1]), "B");
  // With a count of 0 the pod no longer lays claim to the two level clumps, which came from
  // ClumpAt and are left to the fixture.
  far->levelCount = 0;  // the fixture's clumps

  log.Clear();
  Lua(R"(bumpmap("Pod1", "nothing"))");
  EXPECT_TRUE(log.Contains("Texture nothing not found."));
  Lua(R"(bumpmap("Nobody", "dents"))");
  EXPECT_TRUE(log.Contains("TScriptFncSFX: envmap() entity is NULL.")) << "the message the game has always written";
}

TEST_F(WorldEffectsTest, ShadowStoresAnActiveShadowOfThePodInTheShadowTable) {
  Lua(R"(shadow("Pod1", "shadow.dff"))");
  ASSERT_EQ(manager.shadowCount, 1u);
  TSFX* shadow = manager.shadows[0];
  EXPECT_EQ(shadow->name, "Pod1_shadow");
  EXPECT_EQ(shadow->active, 1);
  EXPECT_EQ(shadow->owned, 1);
  EXPECT_EQ(manager.FindSFX("Pod1_shadow"), nullptr) << "not among the named effects";

  Lua(R"(shadow("Pod1", "missing.dff"))");
  EXPECT_EQ(manager.shadowCount, 2u) << "a shadow whose mesh cannot be read is still kept";
  EXPECT_EQ(manager.shadows[1]->active, 1);
  // Two shadows are in the table already, so counting from 2 fills it exactly. The call after the
  // loop is one too many and must leave the count as it is.
  for (int i = 2; i < TSFXManager::kMaxShadows; ++i) Lua(R"(shadow("Pod1", "shadow.dff"))");
  EXPECT_EQ(manager.shadowCount, static_cast<uint32_t>(TSFXManager::kMaxShadows));
  Lua(R"(shadow("Pod1", "shadow.dff"))");
  EXPECT_EQ(manager.shadowCount, static_cast<uint32_t>(TSFXManager::kMaxShadows)) << "the table is full";

  log.Clear();
  Lua(R"(shadow("Nobody", "shadow.dff"))");
  EXPECT_TRUE(log.Contains("TScriptFncSFX: shadow() entity is NULL."));
}

// The shadow's camera draws the pod's own shadow-casting model, read once from beside the pod's
// model and placed where the pod is; the pod keeps it, and its shadows let go of it when it goes.
TEST_F(WorldEffectsTest, AShadowCastsThePodsOwnShadowModel) {
  ASSERT_TRUE(demodata::WriteDemoPod(dir.Path().string()));
  // The shadow model's path is derived from this name without its extension: "bare.dff" further
  // down leads to PODS\bare\bare_Shadow.dff, so the name here has to match the demo pod just
  // written.
  pod->modelFile = "vul.dff";
  FrameSetPosition(pod->clump->GetFrame(), {4, 0, 0});
  Lua(R"(shadow("Pod1", "shadow.dff") shadow("Pod1", "shadow.dff"))");
  ASSERT_EQ(manager.shadowCount, 2u);
  auto* first = static_cast<TSFX_Shadow*>(manager.shadows[0]);
  auto* second = static_cast<TSFX_Shadow*>(manager.shadows[1]);
  ASSERT_NE(pod->shadowClump, nullptr);
  EXPECT_EQ(first->casterClump, pod->shadowClump);
  EXPECT_EQ(second->casterClump, pod->shadowClump) << "read once, cast by each";
  EXPECT_EQ(pod->shadowClump->Atomics().size(), 3u) << "the outline, not the pod's model";
  EXPECT_EQ(first->reference, pod->shadowClump->GetFrame());
  ExpectNear(pod->shadowClump->GetFrame()->GetLTM().pos, {4, 0, 0});
  for (TSFX_Shadow* shadow : {first, second}) {
    // Both shadows share one caster model, and an atomic is in one world at a time. Each update
    // therefore has to take the model into its own world, out of the other shadow's, before it
    // draws.
    shadow->Update(1);
    EXPECT_EQ(pod->shadowClump->Atomics()[0]->GetWorld(), shadow->ownWorld) << "lit by the drawing shadow's light";
  }

  // The pod goes with its model under its live shadows, which go on without it.
  gfx::Clump* model = pod->clump;
  gTEntityManager->player1 = nullptr;
  ASSERT_EQ(gTEntityManager->DeleteEntity("Pod1"), 1);
  gTEntityManager->DestroyDeleted();  // the frame's end
  std::erase(clumps, model);
  gfx::Clump::Destroy(model);
  for (TSFX_Shadow* shadow : {first, second}) {
    EXPECT_EQ(shadow->casterClump, nullptr);
    // Update returns 0 once the pod is gone, so the shadow reports its end without touching the
    // caster or the frame it followed.
    EXPECT_EQ(shadow->Update(1), 0);
  }

  // A pod without a shadow model casts nothing and says so.
  testsupport::LogCapture log;
  pod = MakePod();
  pod->modelFile = "bare.dff";
  Lua(R"(shadow("Pod1", "shadow.dff"))");
  // New shadows are added at the end of the table, so the last entry is the one just made.
  auto* bare = static_cast<TSFX_Shadow*>(manager.shadows[manager.shadowCount - 1]);
  EXPECT_EQ(bare->casterClump, nullptr);
  EXPECT_EQ(bare->reference, pod->clump->GetFrame()) << "it follows the pod's model";
  EXPECT_EQ(bare->Update(1), 1);
  EXPECT_TRUE(log.Contains("TEntityPod::LoadShadowClump(Pod1): no shadow model PODS\\bare\\bare_Shadow.dff"));
}

// A pod's shadow lies on the ground under it, 0.1 above, as long as all 36 rays from its light
// (1.8 above the pod) meet the ground within five times their vertex's distance: the pod 7.2 above
// the ground at most. Higher, its first ray meets nothing, the shadow is not drawn and the
// vertices after that ray stay with the pod; back low, its rays find the ground again.
TEST_F(WorldEffectsTest, APodsShadowLiesOnTheGroundUpToTheHeightItsRaysReach) {
  gfx::Material* material = gfx::Material::Create();
  modelwriter::WorldSpec floor;
  floor.vertices = {{-40, -40, 0}, {40, -40, 0}, {40, 40, 0}, {-40, 40, 0}};
  floor.prelit.assign(4, {255, 255, 255, 255});
  floor.texCoords.assign(4, {0, 0});
  floor.triangles = {{{0, 1, 2}, 0}, {{0, 2, 3}, 0}};
  floor.materials = {material};
  gfx::KitPtr<gfx::World> ground(modelwriter::BuildWorld(floor, 50));
  ASSERT_TRUE(ground);
  // The ground is the track world only while the shadow is being made. The shadow keeps it for its
  // rays, while its atomic is expected in the fixture's world, which is back in place before the
  // first update.
  engine->trackWorld = ground.get();
  Lua(R"(shadow("Pod1", "shadow.dff"))");
  engine->trackWorld = world;
  ASSERT_EQ(manager.shadowCount, 1u);
  auto* shadow = static_cast<TSFX_Shadow*>(manager.shadows[0]);
  ASSERT_NE(shadow->shadowAtomic, nullptr);
  const std::vector<gfx::V3d>& vertices = shadow->shadowAtomic->GetGeometry()->morphTargets[0].vertices;
  const struct {
    float height;
    bool drawn;
  } kFrames[] = {{1.5f, true}, {7.1f, true}, {7.3f, false}, {3.0f, true}, {7.19f, true}};
  // The light is 1.8 above the pod and the first ray reaches 5 * 1.8 = 9 down from it, that is 7.2
  // below the pod. At 7.1 and 7.19 it still meets the ground; at 7.3 it stops 0.1 short. The low
  // height of 3 after that checks that a shadow once hidden comes back.
  for (const auto& frame : kFrames) {
    SCOPED_TRACE(::testing::Message() << "the pod " << frame.height << " above the ground");
    FrameSetPosition(pod->clump->GetFrame(), {2, 3, frame.height});
    shadow->Update(1);
    EXPECT_EQ(shadow->fullyProjected, frame.drawn ? 1 : 0);
    EXPECT_EQ(shadow->shadowAtomic->GetWorld(), frame.drawn ? world : nullptr);
    if (frame.drawn) {
      for (const gfx::V3d& v : vertices) EXPECT_NEAR(v.z, 0.1f, 1e-4f);
    } else {
      // For a height of 7.3 this is 7.3 - 7.2 = 0.1, the same z as a shadow lying on the ground,
      // so it is the other vertices, left at 7.3, that show the projection stopped after the first
      // ray.
      EXPECT_NEAR(vertices[0].z, frame.height - 7.2f, 1e-4f) << "where the first ray ends";
      for (size_t i = 1; i < vertices.size(); ++i) EXPECT_NEAR(vertices[i].z, frame.height, 1e-4f) << i;
    }
  }
  // The shadow still refers to the ground, so it is deleted before the ground is released, and the
  // test's own reference to the material goes last.
  manager.DeleteAll();
  ground.reset();
  gfx::Material::Destroy(material);
}

// In TEAM and FLAG network games team 1's pods carry the red arrow and the others the blue one;
// in a SOLO game and off the network every pod carries the blue one.
TEST(Arrows, TeamOnesPodsCarryTheRedArrowInTeamAndFlagGames) {
  // The pods are known to the network by their names: "Player1" takes its team from the first
  // entry of `gNetPlayers` and "POD_NET2" from the second. They need no model, since only the
  // choice of script is tested.
  TEntityPod local{kEntityPod, "Player1", nullptr, nullptr, 0};
  TEntityPod remote{kEntityPod, "POD_NET2", nullptr, nullptr, 0};
  gNetPlayers[0].team = 1;
  gNetPlayers[1].team = 0;
  // Builds a temporary arrow for each question, because the script is chosen on construction from
  // the network state at that moment.
  const auto script = [](TEntityPod& pod) { return TSFX_Arrow(&pod).marker->ScriptName(); };
  gNetInitialized = 1;
  for (int32_t type : {2, 3}) {
    gNetGameType = type;
    EXPECT_EQ(script(local), "sfx_arrowRed") << type;
    EXPECT_EQ(script(remote), "sfx_arrowBlue") << type;
  }
  gNetGameType = 1;
  EXPECT_EQ(script(local), "sfx_arrowBlue");
  gNetInitialized = 0;
  // The game type is a team game again but the network is off, which shows that the type alone
  // does not bring out the red arrow.
  gNetGameType = 2;
  EXPECT_EQ(script(local), "sfx_arrowBlue");
  // No fixture cleans up here, so the globals are put back by hand; a team left in the first entry
  // could colour the arrows of tests that run later.
  gNetGameType = 1;
  gNetPlayers[0] = {};
}

}  // namespace
