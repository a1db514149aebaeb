/*
 * Checks particle effects at three levels: a description's text read into a TParticleDescription,
 * the kit's particle atomic alone, and a TSFX_ParticleSystem that hangs such an atomic under an
 * emitter of a clump. One smoke description serves the first and the last level; With changes a
 * single line of it, so a case differs from the good text in one setting. Time never comes from
 * waiting: the kit is advanced by given seconds and the effect is paused at a set clock. An effect
 * the manager accepts belongs to it and goes with DeleteAll, before the world and the current
 * directory are given up.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "SfxFixture.h"
#include "render/RpAtomicExtInfos.h"
#include "core/TIniFile.h"
#include "gfx/Atomic.h"
#include "gfx/Camera.h"
#include "gfx/CameraRender.h"
#include "gfx/Material.h"
#include "gfx/Particles.h"
#include "gfx/null/NullDevice.h"
#include "sfx/ParticleDescription.h"
#include "sfx/TSFXManager.h"
#include "sfx/TSFX_ParticleSystem.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/VectorExpect.h"
#include "tools/modelwriter/ModelWriter.h"

namespace {

using testsupport::ExpectNear;

// A tab stands between each key and its quoted value.
const char* const kSmoke = R"(kind 1
emitter_width 0.5
emitter_length 0.25
emitter_angle 10
velocityK1	"2.5"
render_mode additive
loop 0
max_particles 200
duration 50
dampening 0.1
begin_size 0.5
end_size 2
begin_color	"200,180,160,255"
end_color	"50,50,50,0"
sprite smoke
nb_sprites 0
growth 4
gravity 9
)";

// Parses the text from memory, its length given without the closing zero, and passes on the
// reader's verdict; a refusal leaves its reason in error.
bool Read(const std::string& text, TParticleDescription* d, std::string* error) {
  TIniFile ini;
  ini.Parse(text.data(), static_cast<uint32_t>(text.size()));
  return ReadParticleDescription(ini, d, error);
}

TEST(ParticleDescription, AGoodFileGivesEveryValue) {
  TParticleDescription d;
  std::string error;
  ASSERT_TRUE(Read(kSmoke, &d, &error)) << error;
  EXPECT_FLOAT_EQ(d.emitterWidth, 0.5f);
  EXPECT_FLOAT_EQ(d.emitterLength, 0.25f);
  EXPECT_FLOAT_EQ(d.emitterAngle, 10);
  EXPECT_FLOAT_EQ(d.speed, 2.5f);
  // The word additive reads as 1; the cases below give 2 for substractive and 0 for words the
  // reader does not know.
  EXPECT_EQ(d.renderMode, 1);
  EXPECT_EQ(d.maxParticles, 200);
  EXPECT_EQ(d.duration, 1000u) << "50 units of 20 ms";
  EXPECT_FLOAT_EQ(d.damping, 0.1f);
  EXPECT_EQ(d.beginColor, (gfx::Rgba{200, 180, 160, 255}));
  EXPECT_EQ(d.endColor, (gfx::Rgba{50, 50, 50, 0}));
  EXPECT_EQ(d.sprite, "smoke");
  EXPECT_FLOAT_EQ(d.clipDistance, -1.0f) << "no clipdist";
}

// The description with one line replaced (or added); a quoted value goes after a tab.
std::string With(const std::string& key, const std::string& value, std::string text = kSmoke) {
  // The opening quote picks the separator: clipdist 80 gets a space, while a quoted colour gets a
  // tab as in kSmoke.
  const std::string line = key + (value.starts_with('"') ? "\t" : " ") + value;
  // The newline put in front lets the first line, kind, be found like the others. Searching for
  // newline, key and separator together keeps sprite from matching inside nb_sprites. Both returns
  // take the extra newline off again.
  text = "\n" + text;
  size_t at = text.find("\n" + key + " ");
  if (at == std::string::npos) at = text.find("\n" + key + "\t");
  // A key the text lacks, such as clipdist, becomes a new last line; this relies on the text
  // ending in a newline.
  if (at == std::string::npos) return text.substr(1) + line + "\n";
  // The search starts past the newline at the front of the match. The replaced span runs from at +
  // 1 up to, but without, the next newline, so the neighbouring lines stay whole.
  const size_t end = text.find('\n', at + 1);
  return text.replace(at + 1, end - at - 1, line).substr(1);
}

// Settings out of the ordinary are still accepted. Each case lists all four values, so a change to
// one line that disturbed another setting would show.
TEST(ParticleDescription, SettingsReadAsTheyStand) {
  struct Case {
    std::string key, value;
    int renderMode, spriteCount, maxParticles;
    float clip;
  };
  const Case cases[] = {
      {"render_mode", "Additive", 0, 0, 200, -1},  // letter case counts
      {"render_mode", "substractive", 2, 0, 200, -1},
      {"render_mode", "glow", 0, 0, 200, -1},
      {"nb_sprites", "250", 1, 100, 200, -1},      // the texture table holds 100
      {"nb_sprites", "300", 1, 44, 200, -1},       // one byte is kept
      {"max_particles", "65537", 1, 0, 1, -1},     // 16 bits are kept
      {"clipdist", "80", 1, 0, 200, 80},
  };
  // The cut to a byte comes before the limit of 100: 300 becomes 300 - 256 = 44, while 250 fits
  // the byte and is then lowered to 100. In the same way 65537 becomes 65537 - 65536 = 1.
  for (const Case& c : cases) {
    TParticleDescription d;
    std::string error;
    ASSERT_TRUE(Read(With(c.key, c.value), &d, &error)) << c.key << " " << c.value << ": " << error;
    EXPECT_EQ(d.renderMode, c.renderMode) << c.value;
    EXPECT_EQ(d.spriteCount, c.spriteCount) << c.value;
    EXPECT_EQ(d.maxParticles, c.maxParticles) << c.value;
    EXPECT_FLOAT_EQ(d.clipDistance, c.clip) << c.value;
  }
}

// The reason is only a part of the expected message. The sprite case starts from a text with
// nb_sprites 2 in place of the default kSmoke, so it changes two lines.
TEST(ParticleDescription, ABadFileIsRefusedWithItsReason) {
  struct Case {
    std::string key, value, reason, text = kSmoke;
  };
  const Case cases[] = {
      {"kind", "2", "ANCIEN SYSTEME"},
      {"kind", "nan", "ANCIEN SYSTEME"},
      {"begin_size", "0", "begin_size"},
      {"end_size", "-1", "end_size"},
      {"duration", "-5", "duration"},
      {"duration", "1e30", "duration"},
      {"begin_color", "\"255,0,0\"", "begin_color"},
      {"end_color", "red", "end_color"},
      {"velocityK1", "fast", "velocityK1"},
      {"dampening", "inf", "dampening"},
      {"max_particles", "1e40", "max_particles"},
      {"sprite", "..\\..\\x", "sprite", With("nb_sprites", "2")},
  };
  for (const Case& c : cases) {
    TParticleDescription d;
    // A marker that differs from the 200 in the text: if the reader filled the description before
    // finding the fault, it would be overwritten.
    d.maxParticles = 7;
    std::string error;
    EXPECT_FALSE(Read(With(c.key, c.value, c.text), &d, &error)) << c.key << " " << c.value;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.key << " " << c.value << ": " << error;
    EXPECT_EQ(d.maxParticles, 7) << "nothing of a refused file is kept";
  }
}

// The kit's particles: born at the emitter along its at axis, flying for their flight time.
class KitParticles : public SfxFixture {
 protected:
  // Room for 10 particles and a flight of one second set the numbers the tests count with. The
  // atomic gets a frame of its own, one unit up.
  void SetUp() override {
    SfxFixture::SetUp();
    material = gfx::Material::Create();
    atomic = gfx::ParticleAtomicCreate(10, material);
    ASSERT_NE(atomic, nullptr);
    atomic->SetFrame(gfx::Frame::Create());
    atomic->GetFrame()->Translate({0, 1, 0}, gfx::CombineOp::Replace);
    gfx::ParticleSettings& p = *gfx::ParticleAtomicGetSettings(atomic);
    p.speed = 2;
    p.flightTime = 1;
  }
  void TearDown() override {
    // The frame is fetched while the atomic still exists, since destroying the atomic leaves the
    // frame for the fixture to free. The material goes last, giving up the fixture's own
    // reference.
    gfx::Frame* f = atomic->GetFrame();
    gfx::Atomic::Destroy(atomic);
    gfx::Frame::Destroy(f);
    gfx::Material::Destroy(material);
    SfxFixture::TearDown();
  }

  gfx::Material* material = nullptr;
  gfx::Atomic* atomic = nullptr;
};

TEST_F(KitParticles, ParticlesLiveForTheirFlightAndKeepTheAtomicFull) {
  EXPECT_EQ(gfx::ParticleAtomicCreate(0, material), nullptr);
  gfx::Atomic* plain = gfx::Atomic::Create();
  EXPECT_EQ(gfx::ParticleAtomicGetSettings(plain), nullptr) << "a plain atomic has none";
  gfx::Atomic::Destroy(plain);
  EXPECT_EQ(material->RefCount(), 2) << "the atomic keeps a reference";
  // Ten a second for a flight of one second.
  const int counts[] = {5, 10, 10, 10};
  // Half a second brings 5 births and a full second 10. From then on deaths make room for births,
  // so the count stays at 10.
  for (int expected : counts) {
    gfx::ParticleAtomicAdvance(atomic, 0.5f);
    EXPECT_EQ(gfx::ParticleAtomicGetCount(atomic), expected);
  }
  // With the shorter flight, a pace of 10 particles per 0.25 seconds would bring 12 in 0.3
  // seconds; the count must still stay within the 10 places. The step of zero seconds after it
  // must be harmless too.
  gfx::ParticleAtomicGetSettings(atomic)->flightTime = 0.25f;
  gfx::ParticleAtomicAdvance(atomic, 0.3f);
  EXPECT_LE(gfx::ParticleAtomicGetCount(atomic), 10);
  gfx::ParticleAtomicAdvance(atomic, 0);
  EXPECT_EQ(gfx::ParticleAtomicGetCapacity(atomic), 10);
}

TEST_F(KitParticles, ParticlesDrawAsOneBatchOfSprites) {
  // At ten a second, 0.35 seconds make 3.5 births, of which 3 are whole.
  gfx::ParticleAtomicAdvance(atomic, 0.35f);
  ASSERT_EQ(gfx::ParticleAtomicGetCount(atomic), 3);
  gfx::Camera* camera = gfx::Camera::Create();
  camera->SetFrame(gfx::Frame::Create());
  camera->GetFrame()->Translate({0, 1, -10}, gfx::CombineOp::Replace);
  camera->raster = raster;
  gfx::null::NullDevice* device = gfx::null::CurrentNullDevice();
  ASSERT_TRUE(gfx::CameraBeginUpdate(camera));
  // Calls recorded while the camera update began are dropped, so the draws counted below come from
  // the atomic.
  device->calls.clear();
  atomic->Render();
  gfx::CameraEndUpdate(camera);
  int draws = 0;
  for (const auto& call : device->calls) {
    if (call.kind != gfx::null::Call::Kind::kDraw) continue;
    ++draws;
    EXPECT_EQ(call.batch.primitive, gfx::Primitive::kPointSprites);
    EXPECT_EQ(call.batch.vertexCount, 3) << "one sprite a particle";
  }
  EXPECT_EQ(draws, 1);
  gfx::Frame* f = camera->GetFrame();
  gfx::Camera::Destroy(camera);
  gfx::Frame::Destroy(f);
}

// A pod-like clump with an emitter atomic, and a description file under SFX\.
class ParticleEffect : public SfxFixture {
 protected:
  // The effect opens its file by a path relative to the current directory, so that is moved to the
  // temporary one before any effect is made. The pod at x = 3 and the exhaust frame at z = -2
  // place the emitter at (3, 0, -2).
  void SetUp() override {
    SfxFixture::SetUp();
    cd.emplace(dir.Path());
    dir.Write("SFX/smoke.ini", kSmoke);
    engine->objectsWorld = world;
    gTSFXManager = &manager;
    pod = ClumpAt({3, 0, 0});
    gfx::Material* m = modelwriter::BuildMaterial("hull", {255, 255, 255, 255});
    gfx::Geometry* g = modelwriter::BuildGeometry(modelwriter::BoxMesh({0, 0, 0}, {1, 1, 1}), {m});
    gfx::Material::Destroy(m);
    gfx::Frame* exhaust = gfx::Frame::Create();
    exhaust->Translate({0, 0, -2}, gfx::CombineOp::Replace);
    pod->GetFrame()->AddChild(exhaust);
    modelwriter::AddAtomic(*pod, exhaust, g, "emitter_exhaust");
    gfx::Geometry::Destroy(g);
  }
  void TearDown() override {
    // Effects are deleted while the world, the pod and the engine's pointer to the world still
    // stand, as a running effect has its atomic in that world.
    manager.DeleteAll();
    gTSFXManager = nullptr;
    engine->objectsWorld = nullptr;
    cd.reset();
    SfxFixture::TearDown();
  }

  // Returns nullptr when the manager refuses the effect, which then still belongs to the caller
  // and is deleted here. An accepted one belongs to the manager, so tests must not delete it.
  TSFX_ParticleSystem* Make(const char* file = "smoke.ini", const char* emitter = "emitter_exhaust") {
    auto* effect = new TSFX_ParticleSystem(pod, file, emitter);
    if (!manager.AddSFX(effect->name.c_str(), effect)) {
      delete effect;
      return nullptr;
    }
    return effect;
  }

  testsupport::TempDir dir;
  std::optional<testsupport::ScopedCurrentDir> cd;
  testsupport::LogCapture log;
  TSFXManager manager;
  gfx::Clump* pod = nullptr;
};

TEST_F(ParticleEffect, HangsUnderItsEmitterAndRunsForItsDuration) {
  TSFX_ParticleSystem* effect = Make();
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->name, "emitter_exhaust_smoke.ini");
  ASSERT_NE(effect->particleAtomic, nullptr);
  ExpectNear(effect->GetPosition(), {3, 0, -2});
  EXPECT_EQ(effect->GetClump()->GetFrame()->Parent(), effect->emitterAtomic->GetFrame());
  const RpAtomicExtInfos* record = RpAtomicExtInfosGetData(effect->particleAtomic);
  EXPECT_EQ(record->alpha, 1) << "additive";
  EXPECT_EQ(record->owner, effect);
  const gfx::ParticleSettings& p = *gfx::ParticleAtomicGetSettings(effect->particleAtomic);
  EXPECT_FLOAT_EQ(p.growth, 4.0f);
  EXPECT_FLOAT_EQ(p.flightTime, 1.0f);
  EXPECT_EQ(gfx::ParticleAtomicGetCapacity(effect->particleAtomic), 200);

  effect->SetActive(1);
  EXPECT_EQ(effect->particleAtomic->GetWorld(), world);
  effect->paused = 1;
  // Paused at a set clock: 50 units of 20 ms run for one second.
  for (auto [ms, running] : {std::pair{500u, 1}, {999u, 1}, {1000u, 0}}) {
    // While paused, the effect takes its time from frozenTime. The end is exclusive: at 999 ms it
    // still runs, at 1000 ms it has ended.
    effect->frozenTime = ms;
    EXPECT_EQ(effect->Update(1), running) << ms;
    EXPECT_EQ(effect->visible, running) << ms;
  }
  EXPECT_GT(gfx::ParticleAtomicGetCount(effect->particleAtomic), 0) << "particles were born on the way";
  effect->SetActive(0);
  EXPECT_EQ(effect->particleAtomic->GetWorld(), nullptr) << "stopped, the particles leave the world";
}

// With a loop count set, the duration of 1000 ms no longer ends the effect: at 5000 ms a loop of 3
// gives three running updates and stops on the fourth, while -1 goes on.
TEST_F(ParticleEffect, LoopsRunCountedFramesOrUntilStopped) {
  TSFX_ParticleSystem* effect = Make();
  ASSERT_NE(effect, nullptr);
  for (int32_t loop : {3, -1}) {
    effect->description.loop = loop;
    effect->SetActive(1);
    effect->paused = 1;
    effect->frozenTime = 5000;  // well past the duration
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(effect->Update(1), 1) << loop;
    EXPECT_EQ(effect->Update(1), loop < 0 ? 1 : 0) << loop;
  }
  // The endless loop from the last pass is still running here, so Update keeps returning 1 while
  // only visible falls to 0.
  effect->shownWhileRunning = 0;
  EXPECT_EQ(effect->Update(1), 1);
  EXPECT_EQ(effect->visible, 0) << "hidden while its flag is clear";
}

TEST_F(ParticleEffect, ABadFileOrAMissingEmitterGivesNoEffect) {
  dir.Write("SFX/old.ini", "kind 2\n");
  dir.Write("SFX/broken.ini", With("begin_color", "\"1,2\""));
  EXPECT_EQ(Make("none.ini"), nullptr);
  EXPECT_TRUE(log.Contains(" TSFX_ParticleSystem::TSFX_ParticleSystem() unable to load the file SFX\\none.ini"));
  EXPECT_EQ(Make("old.ini"), nullptr);
  EXPECT_TRUE(log.Contains(
      "TSFX_ParticleSystem::TSFX_ParticleSystem() SFX\\old.ini: SFX EEROR : ANCIEN SYSTEME DE PARTICULES DETECTE -> "
      "PAS PRIS EN COMPTE"));
  EXPECT_EQ(Make("broken.ini"), nullptr);
  // The file is good this time; the pod has no atomic of that name.
  EXPECT_EQ(Make("smoke.ini", "emitter_nose"), nullptr);
  EXPECT_EQ(manager.effects.count, 0);
  EXPECT_EQ(manager.registeredCount, 0);
}

}  // namespace
