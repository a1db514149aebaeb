/*
 * Runs the sound script functions through the script host and checks both the value the script
 * gets and the state left in the sound manager. SetUp writes the sounds and a piece of music,
 * points the global managers at the test's objects and builds a pod with a small model, so that
 * scripts can name sounds, entities and an atomic. A single table drives the test: a row holds a
 * script call, its expected result as text and, where useful, a check of the manager. Rows rely on
 * earlier ones, since a sound is loaded before it is played and played before it is paused, so new
 * rows must be placed with care.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/NameHash.h"
#include "demodata/DemoSounds.h"
#include "gfx/Clump.h"
#include "gfx/Geometry.h"
#include "modelwriter/ModelWriter.h"
#include "race/TEntity.h"
#include "race/TEntityManager.h"
#include "script/TScriptManager.h"
#include "sound/SoundManagerFixture.h"
#include "sound/lib/SoundStream.h"
#include "support/LogCapture.h"
#include "support/LuaResult.h"
#include "support/MountedArchives.h"

namespace {
using namespace soundtest;
using testsupport::LogCapture;
using testsupport::LuaResult;

// The sound script functions run by the script host on the demo game's sounds, a piece of music
// and a race whose pod "Pod1" stands at (4, 5, 6) with its atomic "nose" 2 further on in z; the
// pod is the current entity.
class SoundScriptFunctionsTest : public SoundListenerTest {
 protected:
  void SetUp() override {
    SoundListenerTest::SetUp();
    ASSERT_TRUE(demodata::WriteDemoSounds(dir.Path().string()));
    // That is 66150 samples, three seconds for a single channel at 22050 a second. The peak of
    // 8000 fits in int16_t.
    std::vector<int16_t> pcm(3 * 22050);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(8000 * std::sin(0.1 * double(i)));
    // Scripts and FindMusic name this piece "Theme", without folder or extension.
    dir.Write("MUSIQUES/Theme.apc", demodata::ApcFile(pcm, 22050, false));
    // This global only points at the fixture's own manager, so TearDown resets it without a
    // delete. The two managers below are created here and deleted there.
    gTSoundManager = &manager;
    gTScriptManager = new TScriptManager;
    gTEntityManager = new TEntityManager;
    pod = new TEntity(kEntityPod, "Pod1", nullptr, nullptr, 0);
    pod->clump = gfx::Clump::Create();
    pod->clump->SetFrame(gfx::Frame::Create());
    pod->clump->GetFrame()->Translate({4, 5, 6}, gfx::CombineOp::Replace);
    // A child frame's offset adds to its parent's: 6 from the pod and 2 from here put the atomic
    // at z = 8, which tells it apart from the pod itself.
    gfx::Frame* nose = gfx::Frame::Create();
    nose->Translate({0, 0, 2}, gfx::CombineOp::Replace);
    pod->clump->GetFrame()->AddChild(nose);
    gfx::Material* material = modelwriter::BuildMaterial("m", {255, 255, 255, 255});
    gfx::Geometry* geometry = modelwriter::BuildGeometry(modelwriter::BoxMesh({-1, -1, -1}, {1, 1, 1}), {material});
    // The geometry goes on using the material, so this gives up only the local hold. The same goes
    // for the geometry once the atomic has it.
    gfx::Material::Destroy(material);
    modelwriter::AddAtomic(*pod->clump, nose, geometry, "nose");
    gfx::Geometry::Destroy(geometry);
    // Entities are keyed by the hash of their name, so this has to be the name that the scripts
    // use.
    gTEntityManager->entities.InsertUnique(NameHash64("Pod1"), pod);
    // JoueSon2D and JoueSon3DOn take the instance name 'CURRENT' to mean this entity and name the
    // instance "Pod1". EntiteEcoute doesn't: it looks for an entity of that very name and fails.
    gTEntityManager->current = pod;
  }
  // The pod's model is the test's own: no model cache takes it away with the pod.
  void TearDown() override {
    // The pointer is cleared along with the clump, before the entity manager goes, so nothing can
    // reach the destroyed model through the pod.
    gfx::Clump::Destroy(pod->clump);
    pod->clump = nullptr;
    delete gTEntityManager;
    gTEntityManager = nullptr;
    delete gTScriptManager;
    gTScriptManager = nullptr;
    gTSoundManager = nullptr;
    manager.ClearAll();
    SoundListenerTest::TearDown();
  }

  // Null means either that the sound isn't loaded or that it has no instance of this name.
  const TSoundInstance* Instance(const char* sound, const char* instance) {
    TSound* found = manager.FindSound(sound);
    return found ? found->FindInstance(instance) : nullptr;
  }
  // A paused instance counts as not playing, which the PauseSon row relies on.
  bool Playing(const char* sound, const char* instance) {
    const TSoundInstance* found = Instance(sound, instance);
    return found && manager.IsInstancePlaying(found->index) == 1;
  }
  // Dereferences the result unchecked, so a check may use it only after a row has played 'Theme'.
  TMusique& Theme() { return *manager.FindMusic("Theme"); }

  // The base class owns dir, so the folder exists when this member is built; SetUp fills it
  // afterwards.
  testsupport::MountedArchives archives{dir.Path(), nullptr, nullptr};
  TEntity* pod = nullptr;
};

// Every function in turn, each on what the ones before left; then none of them does anything
// without a sound manager.
TEST_F(SoundScriptFunctionsTest, EachFunctionReachesTheSoundManager) {
  LogCapture log;
  // The result is text because LuaResult returns text. An empty check is skipped.
  struct Row {
    const char* call;
    const char* result;
    std::function<void()> check;
  };
  // Some values are chosen for their conversion. 256 has a low byte of 0, so SetMusicOn(256) turns
  // the music off. A fade of 2.9 seconds is cut to 2, giving 2000 ms. 1e10 seconds make 1e12
  // hundredths, far more than 32 bits hold, and must not wrap round to no fade at all. SetVoice(2)
  // returns 1 but leaves the voices off, so its result doesn't tell the state.
  const Row rows[] = {
      {"SetMusicOn(256)", "0", [&] { EXPECT_EQ(manager.musicOff, 1) << "a flag counts by its low byte"; }},
      {"IsMusicOn()", "0", {}},
      {"SetMusicOn(1)", "1", {}},
      {"IsMusicOn()", "1", {}},
      {"VolumeMusique(101)", "0", {}},
      {"VolumeMusique(60)", "1", {}},
      {"GetVolumeMusique()", "60", {}},
      {"JoueFluxMusique('Theme', 2.9, 1)", "1", [&] { EXPECT_EQ(Theme().fadeInMs, 2000u) << "whole seconds"; }},
      {"PauseFluxMusique('Theme')", "1", [&] { EXPECT_EQ(Theme().paused, 1); }},
      {"ContinueFluxMusique('Theme')", "1", [&] { EXPECT_EQ(manager.IsStreamPlaying(Theme().stream), 1); }},
      // A fade of more hundredths than the integers hold is the longest one they hold.
      {"StoppeFluxMusique('Theme', 1e10)", "1",
       [&] {
         EXPECT_GT(Theme().fadeOutMs, 0u);
         // With a fade the stream plays on after the call; the next row, with a fade of 0, stops
         // it at once.
         EXPECT_EQ(manager.IsStreamPlaying(Theme().stream), 1) << "fading out";
       }},
      {"StoppeFluxMusique('Theme', 0)", "1", [&] { EXPECT_EQ(manager.IsStreamPlaying(Theme().stream), 0); }},
      {"JoueFluxMusique('Theme', 1e10, 0)", "1", [&] { EXPECT_GT(Theme().fadeInMs, 0u) << "fading in"; }},
      {"PauseFluxMusique('Missing')", "0", {}},
      {"ContinueFluxMusique('Missing')", "0", {}},
      {"SetSoundOn(0)", "0", [&] { EXPECT_EQ(manager.soundOff, 1); }},
      {"IsSoundOn()", "0", {}},
      {"SetSoundOn(1)", "1", {}},
      {"IsSoundOn()", "1", {}},
      {"VolumeSon(-1)", "0", {}},
      {"VolumeSon(40)", "1", {}},
      {"GetVolumeSon()", "40", {}},
      {"ChargeSon('Cancel')", "1", [&] { EXPECT_NE(manager.FindSound("Cancel"), nullptr); }},
      {"ChargeSon('Missing')", "0", {}},
      {"ChargeVoice('go')", "1", [&] { EXPECT_NE(manager.FindSound("go"), nullptr); }},
      {"ChargeSon('Glisse')", "1", {}},
      {"ChargeSon('PodEngine')", "1", {}},
      {"JoueSon2D('Cancel', 'menu', 1, -1)", "1", [&] { EXPECT_TRUE(Playing("Cancel", "menu")); }},
      {"PauseSon('Cancel', 'menu')", "1", [&] { EXPECT_FALSE(Playing("Cancel", "menu")); }},
      {"ContinueSon('Cancel', 'menu')", "1", [&] { EXPECT_TRUE(Playing("Cancel", "menu")); }},
      {"PauseSon('Cancel', 'nobody')", "0", {}},
      {"ContinueSon('Cancel', 'nobody')", "0", {}},
      {"JoueSon2D('Cancel', 'CURRENT', 0, -1)", "1", [&] { EXPECT_TRUE(Playing("Cancel", "Pod1")); }},
      {"SetVoice(2)", "1", [&] { EXPECT_EQ(manager.voicesOff, 1); }},
      {"IsVoiceOn()", "0", {}},
      {"SetVoice(1)", "1", {}},
      {"IsVoiceOn()", "1", {}},
      {"EntiteEcoute('Pod1')", "1", [&] { EXPECT_FLOAT_EQ(manager.GetListener().params.position.z, 6); }},
      {"EntiteEcoute('CURRENT')", "0",
       [&] { EXPECT_TRUE(log.Contains("SCRIPT ERROR in EntiteEcoute(): Can't find the entity 'CURRENT' !")); }},
      {"CameraEcoute()", "1", [&] { EXPECT_FLOAT_EQ(manager.GetListener().params.position.z, 3); }},
      {"JoueSon3D('PodEngine', 'Pod1', 1, -1)", "1",
       [&] {
         // A failed ASSERT leaves only this lambda, which is enough to keep the lines below from
         // dereferencing null.
         ASSERT_TRUE(Playing("PodEngine", "Pod1"));
         EXPECT_EQ(Instance("PodEngine", "Pod1")->entity, pod);
         EXPECT_FLOAT_EQ(Instance("PodEngine", "Pod1")->params.params.position.z, 6);
       }},
      {"JoueSon3D('PodEngine', 'Nobody', 1, -1)", "0", {}},
      {"JoueSon3DOn('Glisse', 'CURRENT', 1, -1, 'Pod1')", "1", [&] { EXPECT_TRUE(Playing("Glisse", "Pod1")); }},
      {"JoueSon3DOn('Glisse', 'slide', 1, -1, 'Nobody')", "0", {}},
      {"ChargeSon('ImpLOW')", "1", {}},
      {"JoueSon3DOnAtomic('ImpLOW', 'Pod1', 'nose', 0, -1)", "1",
       [&] {
         ASSERT_TRUE(Playing("ImpLOW", "Pod1")) << "the instance named after the entity";
         // A z of 6 would mean that the sound sits at the pod and the atomic's own offset was
         // lost.
         EXPECT_FLOAT_EQ(Instance("ImpLOW", "Pod1")->params.params.position.z, 8) << "at the atomic";
       }},
      {"JoueSon3DOnAtomic('Cancel', 'Nobody', 'nose', 0, -1)", "0", {}},
      {"AjouteSon2DAGroupe('grp', 'Cancel', 'g1', 1)", "1", {}},
      {"AjouteBlancAGroupe('grp', 10)", "1", {}},
      {"AjouteSon3DAGroupe('grp', 'Glisse', 'Pod1', 2)", "1",
       [&] {
         ASSERT_NE(manager.FindGroup("grp"), nullptr);
         // The blank counts as an entry like the two sounds; the last entry is the 3D sound and
         // remembers its entity.
         EXPECT_EQ(manager.FindGroup("grp")->entries.size(), 3u);
         EXPECT_EQ(manager.FindGroup("grp")->entries.back().entity, pod);
       }},
      {"AjouteSon3DAGroupe('grp', 'Glisse', 'Nobody', 1)", "0", {}},
      {"JoueGroupe('grp', 1, 0)", "1", [&] { EXPECT_TRUE(Playing("Cancel", "g1")); }},
      {"PauseGroupe('grp')", "1", [&] { EXPECT_EQ(manager.FindGroup("grp")->paused, 1); }},
      {"ContinueGroupe('grp')", "1", [&] { EXPECT_EQ(manager.FindGroup("grp")->paused, 0); }},
      {"StoppeGroupe('grp')", "1", [&] { EXPECT_FALSE(Playing("Cancel", "g1")); }},
      {"AjouteSon2DAGroupe('one', 'Cancel', 'g2', 1)", "1", {}},
      {"JoueRandomGroupe('one', 1, 0)", "1", [&] { EXPECT_TRUE(Playing("Cancel", "g2")); }},
      {"StoppeGroupe('Missing')", "0", {}},
      {"PauseGroupe('Missing')", "0", {}},
      {"ContinueGroupe('Missing')", "0", {}},
      {"muteSound()", "1",
       [&] {
         // Music and sound both stay off from here on, so a row added below would start muted.
         EXPECT_EQ(manager.musicOff, 1);
         EXPECT_EQ(manager.soundOff, 1);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.call);
    // The call's value goes into the script variable result, from which LuaResult takes its
    // answer.
    EXPECT_EQ(LuaResult(std::string("result = ") + row.call), row.result);
    if (row.check) row.check();
  }
  // Scripts, entities and loaded sounds are all still there, so the missing global alone must turn
  // each result into 0. The checks aren't run again, as they describe the first pass.
  gTSoundManager = nullptr;
  for (const Row& row : rows) EXPECT_EQ(LuaResult(std::string("result = ") + row.call), "0") << row.call;
}

}  // namespace
