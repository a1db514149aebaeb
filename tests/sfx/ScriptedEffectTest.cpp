#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "EffectScriptFixture.h"
#include "render/AtomicRenderModes.h"
#include "render/RpAtomicExtInfos.h"
#include "render/RpNamePlugins.h"
#include "gfx/Atomic.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "gfx/Geometry.h"
#include "gfx/Image.h"
#include "gfx/KitPtr.h"
#include "gfx/MatFX.h"
#include "gfx/Material.h"
#include "gfx/PngImage.h"
#include "gfx/Random.h"
#include "gfx/Texture.h"
#include "script/ScriptFncSFX.h"
#include "support/VectorExpect.h"
#include "tools/modelwriter/ModelWriter.h"

namespace {

using testsupport::ExpectNear;

gfx::Atomic* Ring(const TSFX_Script* effect) {
  gfx::Clump* clump = effect->GetClump();
  return clump && !clump->Atomics().empty() ? clump->Atomics()[0] : nullptr;
}

gfx::Material* RingMaterial(const TSFX_Script* effect) { return Ring(effect)->GetGeometry()->Materials()[0]; }

// White 2 x 2 pictures of those names in "SFX\TEXTURES\".
void WriteMaps(std::initializer_list<const char*> names) {
  gfx::Image image;
  image.width = image.height = 2;
  image.pixels.assign(16, 255);
  std::filesystem::create_directories("SFX/TEXTURES");
  for (const char* map : names) ASSERT_TRUE(gfx::WritePngImage((std::string("SFX/TEXTURES/") + map + ".png").c_str(), image));
}

// The demo's respawn flash: loaded on an entity it hangs its ring there, waits, then once
// started flashes white and fades out over 25 frames, and ends.
TEST_F(EffectScriptTest, LoadedEffectHangsOnItsEntityRunsAndEnds) {
  Entity("Pod1", {10, 0, 0});
  const char* name = loadSFX("Pod1", "Pod1spawn2", "sfx_spawn2");
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "Pod1spawn2");
  TSFX_Script* effect = Effect("Pod1spawn2");
  ASSERT_NE(effect, nullptr);
  EXPECT_TRUE(log.Contains("Loading sfx_spawn2..."));
  EXPECT_EQ(effect->active, 0) << "it waits for startSFX";
  ASSERT_NE(Ring(effect), nullptr);
  EXPECT_STREQ(RpAtomicGetName(Ring(effect)), "ring");
  ExpectNear(effect->GetPosition(), {10, 0, 0});
  const RpAtomicExtInfos* record = RpAtomicExtInfosGetData(Ring(effect));
  EXPECT_EQ(record->renderMode, kRenderModeEffect);
  EXPECT_EQ(record->alpha, 1) << "additive";
  EXPECT_EQ(record->owner, effect);
  EXPECT_EQ(Ring(effect)->GetWorld(), nullptr);

  startSFX(name);
  EXPECT_EQ(effect->active, 1);
  EXPECT_EQ(Ring(effect)->GetWorld(), world);
  EXPECT_TRUE(effect->IsReady());
  uint8_t lastAlpha = 255;
  int updates = 0;
  while (effect->active && updates < 100) {
    manager.Update();
    ++updates;
    const uint8_t alpha = RingMaterial(effect)->color.alpha;
    EXPECT_LE(alpha, lastAlpha) << "update " << updates;
    lastAlpha = alpha;
  }
  EXPECT_EQ(updates, 25) << "terminate(25) at 25 frames a second";
  EXPECT_LT(lastAlpha, 30);
  EXPECT_EQ(RingMaterial(effect)->color.red, 255);
  EXPECT_EQ(Ring(effect)->GetWorld(), nullptr) << "its stop takes the mesh out of the world";
  EXPECT_FALSE(effect->IsReady());

  startSFX(name);
  EXPECT_EQ(RunUntilOff(effect), 25) << "it runs again from its start";
}

// A second load of a name makes a numbered copy on the new entity, sharing the mesh's
// geometry; stopping the original then only hides it, and starting shows it again.
TEST_F(EffectScriptTest, ANameLoadedAgainGivesNumberedCopies) {
  Entity("Pod1", {10, 0, 0});
  Entity("Pod2", {-10, 0, 0});
  EXPECT_STREQ(loadSFX("Pod1", "glow", "sfx_spawn"), "glow");
  EXPECT_STREQ(loadSFX("Pod2", "glow", "sfx_spawn"), "glow2");
  EXPECT_TRUE(log.Contains("sfx cloned glow2"));
  EXPECT_STREQ(loadSFX("Pod2", "glow", "sfx_spawn"), "glow3");
  TSFX_Script* original = Effect("glow");
  TSFX_Script* copy = Effect("glow2");
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(Effect("glow3"), nullptr);
  EXPECT_EQ(copy->cloneSource, original);
  EXPECT_EQ(original->cloneCounter, 3);
  EXPECT_NE(copy->GetClump(), original->GetClump());
  EXPECT_EQ(Ring(copy)->GetGeometry(), Ring(original)->GetGeometry());
  ExpectNear(copy->GetPosition(), {-10, 0, 0});

  startSFX("glow");
  startSFX("glow2");
  for (int i = 0; i < 12; ++i) manager.Update();
  EXPECT_NE(RingMaterial(copy)->color.red, 255) << "the original's keys colour the shared material";
  stopSFX("glow");
  EXPECT_EQ(original->active, 1);
  EXPECT_EQ(original->visible, 0);
  EXPECT_FALSE(original->IsReady());
  startSFX("glow");
  EXPECT_EQ(original->visible, 1);
  EXPECT_FLOAT_EQ(original->frameCount, 0) << "restarted";
}

TEST_F(EffectScriptTest, EffectsThatCannotLoadAreRefused) {
  Entity("Pod1", {0, 0, 0});
  WriteEffectScript("no_mesh", "mesh('missing.dff')\n");
  WriteEffectScript("bad_path", "mesh('..\\\\spawn_ring.dff')\n");
  WriteEffectScript("no_entity", "mesh('spawn_ring.dff')\nentity('Nobody')\n");
  WriteEffectScript("no_atomic", "child_mesh('spawn_ring.dff', 'wing')\n");
  struct Case {
    const char* entity;
    const char* script;
    const char* message;
    const char* result;  // a refused first load still answers with its name
  };
  const Case cases[] = {
      {"Nobody", "sfx_spawn", "loadSFX(): error entity Nobody not found", nullptr},
      {"Pod1", "sfx_missing", "SFX ERROR: sfx_missing not loaded.", "effect"},
      {"Pod1", "no_mesh", "SFX ERROR: no_mesh not loaded.", "effect"},
      {"Pod1", "bad_path", "SFX ERROR: bad_path not loaded.", "effect"},
      {"Pod1", "no_entity", "SFX ERROR: no_entity not loaded.", "effect"},
      {"Pod1", "no_atomic", "in script effect : atomic wing not found in the clump.", "effect"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(loadSFX(c.entity, "effect", c.script), c.result) << c.script;
    EXPECT_TRUE(log.Contains(c.message)) << c.message;
    EXPECT_EQ(manager.FindSFX("effect"), nullptr) << c.script;
  }
  // A refused copy of a loaded effect gives nil.
  ASSERT_STREQ(loadSFX("Pod1", "effect", "sfx_spawn"), "effect");
  EXPECT_EQ(loadSFX("Pod1", "effect", "sfx_missing"), nullptr);
}

// Names are kept to 127 characters and found by those: a longer name and its first 127
// characters are the same effect.
TEST_F(EffectScriptTest, LongNamesAreCutToTheirFirst127Characters) {
  Entity("Pod1", {0, 0, 0});
  const std::string longName(150, 'g');
  const char* loaded = loadSFX("Pod1", longName.c_str(), "sfx_spawn");
  ASSERT_NE(loaded, nullptr);
  TSFX* effect = manager.FindSFX(longName.c_str());
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->name, longName.substr(0, 127));
  EXPECT_EQ(manager.FindSFX(longName.substr(0, 127).c_str()), effect);
  EXPECT_EQ(manager.FindSFX(longName.substr(0, 126).c_str()), nullptr);
  // Its copy's counter falls beyond the 127 characters: the copy has the source's name and is refused.
  EXPECT_EQ(loadSFX("Pod1", longName.c_str(), "sfx_spawn"), nullptr);
  EXPECT_TRUE(log.Contains("SFX ERROR: sfx_spawn not loaded."));
}

// The drawing settings go per atomic name into the atomics' extras: render mode, sprite (scripts
// count from 0) and scale; a misspelt mode changes nothing.
TEST_F(EffectScriptTest, DrawingSettingsReachTheAtomics) {
  Entity("Pod1", {0, 0, 0});
  struct Case {
    const char* lines;
    int32_t alpha, sprite;
    float scaleX;
    int32_t renderMode;
  };
  const Case cases[] = {
      {"renderMode('additive+')", 1, 0, 1, kRenderModeEffect},
      {"renderMode('Additive')", 0, 0, 1, kRenderModeEffect},
      {"sprite(0) scale(2, 3, 4)", 0, 1, 2, kRenderModeEffect},
      {"objet('ring') sprite(-1) renderMode('additive') objet('other') sprite(4)", 1, 0, 1, kRenderModeEffect},
      {"objet('other') renderMode('additive')", 0, 0, 1, kRenderModeEffect},
  };
  int n = 0;
  WriteEffectScript("useless", "mesh('spawn_ring.dff') uv_translation(5, 0, 0)\n");
  ASSERT_NE(loadSFX("Pod1", "scroll", "useless"), nullptr);
  EXPECT_TRUE(log.Contains("ENCORE UN CRETIN DE GRAPHISTE QUI A MIS UNE CLE INUTILE")) << "a scroll of 0 makes no key";
  for (const Case& c : cases) {
    const std::string script = "look" + std::to_string(n);
    const std::string effectName = "effect" + std::to_string(n++);
    WriteEffectScript(script, std::string("initSFXScriptFnc() mesh('spawn_ring.dff') ") + c.lines + "\n");
    ASSERT_NE(loadSFX("Pod1", effectName.c_str(), script.c_str()), nullptr) << c.lines;
    const RpAtomicExtInfos* record = RpAtomicExtInfosGetData(Ring(Effect(effectName.c_str())));
    EXPECT_EQ(record->alpha, c.alpha) << c.lines;
    EXPECT_EQ(record->userValue, c.sprite) << c.lines;
    EXPECT_FLOAT_EQ(record->color[0], c.scaleX) << c.lines;
    EXPECT_EQ(record->renderMode, c.renderMode) << c.lines;
  }
}

// Nested effects start at their frames, in script order for equal frames, named after their
// parent; at frame rate 0 nothing moves.
TEST_F(EffectScriptTest, ChildEffectsStartAtTheirFrames) {
  Entity("Pod1", {0, 0, 0});
  WriteEffectScript("parent", "mesh('spawn_ring.dff') script(4, 'late') script(2, 'early') script(2, 'twin')\n");
  for (const char* child : {"late", "early", "twin"}) WriteEffectScript(child, "frameRate(25)\n");
  ASSERT_NE(loadSFX("Pod1", "boom", "parent"), nullptr);
  TSFX* late = manager.FindSFX("boom_late0");
  TSFX* early = manager.FindSFX("boom_early1");
  TSFX* twin = manager.FindSFX("boom_twin2");
  ASSERT_NE(late, nullptr);
  ASSERT_NE(early, nullptr);
  ASSERT_NE(twin, nullptr);
  // Registration order shows the start order: the two of frame 2 in script order, then frame 4.
  std::string order;
  for (auto* node = manager.effects.head; node; node = node->next) order += node->value->name + " ";
  EXPECT_EQ(order, "boom boom_early1 boom_twin2 boom_late0 ");

  startSFX("boom");
  int updates = 0;
  while (!early->active && updates < 20) {
    manager.Update();
    ++updates;
  }
  EXPECT_EQ(twin->active, 1);
  EXPECT_EQ(late->active, 0);
  EXPECT_EQ(updates, 3) << "started by the step after frame 2";
  while (!late->active && updates < 20) {
    manager.Update();
    ++updates;
  }
  EXPECT_EQ(updates, 5);
  stopSFX("boom");
  EXPECT_EQ(late->active, 0) << "stopping the parent stops its children";

  WriteEffectScript("frozen", "mesh('spawn_ring.dff') frameRate(0) objet('ring') diffuse(2, 1, 2, 3) script(0, 'early')\n");
  ASSERT_NE(loadSFX("Pod1", "still", "frozen"), nullptr);
  TSFX_Script* still = Effect("still");
  startSFX("still");
  for (int i = 0; i < 10; ++i) manager.Update();
  EXPECT_FLOAT_EQ(still->frameCount, 0);
  EXPECT_EQ(RingMaterial(still)->color.red, 255) << "no key stepped";
  EXPECT_EQ(manager.FindSFX("still_early0")->active, 0) << "no child started";
}

// A map animation swaps numbered textures on the atomics it names, frame by frame, looping or
// stopping on the last; the textures it swaps stay alive.
TEST_F(EffectScriptTest, MapAnimationsSwapTexturesByFrame) {
  Entity("Pod1", {0, 0, 0});
  WriteMaps({"glow00", "glow01", "glow02"});
  struct Case {
    int loop;
    const char* expected;  // the texture after each of 8 updates
  };
  // The first update after the start only counts its frame.
  const Case cases[] = {{1, "glow00 glow01 glow02 glow00 glow01 glow02 glow00 glow01 "},
                        {0, "glow00 glow01 glow02 glow02 glow02 glow02 glow02 glow02 "}};
  int n = 0;
  for (const Case& c : cases) {
    const std::string script = "maps" + std::to_string(n), effectName = "m" + std::to_string(n++);
    WriteEffectScript(script, "mesh('spawn_ring.dff') objet('ring') mapAnim('glow', 3, " + std::to_string(c.loop) +
                                  ")\n");
    ASSERT_NE(loadSFX("Pod1", effectName.c_str(), script.c_str()), nullptr);
    TSFX_Script* effect = Effect(effectName.c_str());
    startSFX(effectName.c_str());
    std::string seen;
    for (int i = 0; i < 8; ++i) {
      manager.Update();
      manager.Render(nullptr);
      const gfx::Texture* texture = RingMaterial(effect)->GetTexture();
      seen += (texture ? texture->Name() : std::string("none")) + " ";
    }
    EXPECT_EQ(seen, c.expected) << "loop " << c.loop;
  }
  WriteEffectScript("nomaps", "mesh('spawn_ring.dff') mapAnim('none', 2, 1)\n");
  ASSERT_NE(loadSFX("Pod1", "nomaps", "nomaps"), nullptr);
  EXPECT_TRUE(log.Contains("TScriptFncSFX: mapAnim() texture none00 not found."));
  EXPECT_TRUE(log.Contains("TScriptFncSFX: mapAnim() texture none01 not found."));
}

// Maps replace the mesh's textures: a material effect on the mesh (here its reflection) would draw
// over them, so an effect with maps switches its mesh's material effects off as it loads; one
// without maps keeps them.
TEST_F(EffectScriptTest, MapsSwitchTheMeshsMaterialEffectsOff) {
  Entity("Pod1", {0, 0, 0});
  WriteMaps({"paint", "chrome", "glow00", "glow01", "glow02"});
  // A ring painted with a texture: only textured materials take a reflection.
  {
    gfx::KitPtr<gfx::Clump> ring(gfx::Clump::Create());
    ring->SetFrame(gfx::Frame::Create());
    gfx::KitPtr<gfx::Material> paint(modelwriter::BuildMaterial("paint", {255, 255, 255, 255}, "paint"));
    gfx::Geometry* geometry = modelwriter::BuildGeometry(modelwriter::BoxMesh({-1, -1, -1}, {1, 1, 1}), {paint.get()});
    modelwriter::AddAtomic(*ring, ring->GetFrame(), geometry, "ring");
    gfx::Geometry::Destroy(geometry);
    ASSERT_TRUE(modelwriter::WriteClumpFile("SFX/painted_ring.dff", *ring));
  }
  struct Case {
    const char* maps;
    gfx::MatFXKind kind;
  };
  const Case cases[] = {{"", gfx::MatFXKind::kEnvMap},
                        {"mapAnim('glow', 3, 1)", gfx::MatFXKind::kNone},
                        {"changeMap('glow01')", gfx::MatFXKind::kNone}};
  int n = 0;
  for (const Case& c : cases) {
    const std::string script = "shiny" + std::to_string(n++);
    WriteEffectScript(script, std::string("mesh('painted_ring.dff') objet('ring') mesh_envmap('chrome') ") + c.maps + "\n");
    ASSERT_NE(loadSFX("Pod1", script.c_str(), script.c_str()), nullptr);
    const gfx::MatFXData* fx = gfx::MaterialGetMatFX(RingMaterial(Effect(script.c_str())));
    ASSERT_NE(fx, nullptr) << c.maps;
    EXPECT_EQ(fx->kind, c.kind) << c.maps;
  }
}

// A random map start draws each objet's first map from the whole range the count allows, 0 to
// count - 2, as the kit's generator gives all 32 bits.
TEST_F(EffectScriptTest, RandomMapStartsCoverTheWholeRange) {
  Entity("Pod1", {0, 0, 0});
  WriteMaps({"glow00", "glow01", "glow02", "glow03", "glow04"});
  WriteEffectScript("dice", "mesh('spawn_ring.dff') objet('ring') mapAnimRandom('glow', 5, 1)\n");
  gfx::RandomSeed(1);
  std::vector<TSFX_Script*> effects;
  for (int i = 0; i < 64; ++i) {
    const std::string name = "dice" + std::to_string(i);
    ASSERT_NE(loadSFX("Pod1", name.c_str(), "dice"), nullptr);
    startSFX(name.c_str());
    effects.push_back(Effect(name.c_str()));
  }
  manager.Update();
  manager.Render(nullptr);
  std::set<std::string> starts;
  for (TSFX_Script* effect : effects) {
    const gfx::Texture* texture = RingMaterial(effect)->GetTexture();
    starts.insert(texture ? texture->Name() : "none");
  }
  EXPECT_EQ(starts, (std::set<std::string>{"glow00", "glow01", "glow02", "glow03"}));
}

}  // namespace
