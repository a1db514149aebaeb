// Pods made during the demo race, through the frame step: a pod made again under a taken name, or
// under a missile's, drives as the pods of the race start do, with what the start gives them; a
// pod made again by the script of an effect that is loading on a pod gets its effects once.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "game/DemoRaceFixture.h"
#include "game/ScriptEval.h"
#include "gfx/Atomic.h"
#include "gfx/Clump.h"
#include "gfx/World.h"
#include "gfx/Vector.h"
#include "input/TInput.h"
#include "physics/TPhyPod.h"
#include "race/TEntityPod.h"
#include "race/TPodModule.h"
#include "render/TRenderEngine.h"
#include "sfx/TSFX.h"
#include "sfx/TSFXManager.h"
#include "sfx/TSFX_Script.h"

namespace {

using gametest::DemoFile;
using gametest::EvalNumber;
using gametest::RunLua;

// The respawn effects of the demo, with the remake of the pod appended to the first one's script.
std::vector<std::pair<std::string, std::string>> SpawnEffects(const std::string& remake) {
  return {{"SFX\\sfx_spawn.lua", DemoFile("SFX/sfx_spawn.lua") + remake},
          {"SFX\\sfx_spawn2.lua", DemoFile("SFX/sfx_spawn2.lua")}};
}

const char kRemakePlayer2[] =
    "CreatePodIa('Player2', 'vul.dff', 'vul', 1, 'Module01', 'Module02', 'Module03', 'IA_Neutre', 'Moden', 0)\n";

// Makes the pod again from the effect's script, once, when the effect loads on the pod `on`.
std::string RemakeWhenLoadingOn(const char* on, const char* pod, int gridPlace) {
  return std::string("if GetEntityName() == '") + on + "' and not remade then\n" + "  remade = 1\n" +
         "  CreatePodIa('" + pod + "', 'vul.dff', 'vul', " + std::to_string(gridPlace) +
         ", 'Module01', 'Module02', 'Module03', 'IA_Neutre', 'Moden', 0)\n" + "end\n";
}

class PodsMadeInRace : public gametest::DemoRace {
 protected:
  static TEntityPod* Pod(const char* name) { return static_cast<TEntityPod*>(gTEntityManager->GetPod(name)); }
  // The enabled scripted effects of the manager's list that run the script and follow the entity.
  static int EffectsOn(const TEntity& entity, const char* script) {
    int count = 0;
    for (auto* node = gTSFXManager->effects.head; node; node = node->next) {
      const auto* effect = dynamic_cast<const TSFX_Script*>(node->value);
      if (effect && effect->enabled && effect->ScriptName() == script && effect->Follows(entity)) ++count;
    }
    return count;
  }
  // Every pod of the race wears each of its two respawn effects once.
  static void ExpectSpawnEffectsOnce() {
    ASSERT_EQ(gTEntityManager->pods.count, 4);
    for (auto* n = gTEntityManager->pods.head; n; n = n->next) {
      SCOPED_TRACE(n->value->name);
      EXPECT_EQ(EffectsOn(*n->value, "sfx_spawn"), 1);
      EXPECT_EQ(EffectsOn(*n->value, "sfx_spawn2"), 1);
    }
  }
  // In a race past "go", the load of an effect on Player2 whose effect scripts (among the files)
  // make Player2 again; the new pod, or null.
  TEntityPod* LoadRemakingEffect(const std::vector<std::pair<std::string, std::string>>& files, const char* load) {
    StartDemoRace(files);
    if (HasFatalFailure()) return nullptr;
    Go();
    Frames(2);
    const TEntityPod* old = Pod("Player2");
    RunLua(load);
    EXPECT_NE(Pod("Player2"), old) << "made again";
    return Pod("Player2");
  }
  // Accelerate held down: without its bindings the input keeps the value.
  static void HoldAccelerate() {
    gTInput->controls[6].primary.reset();
    gTInput->controls[6].secondary.reset();
    gTInput->controls[6].value = 255;
  }
};

TEST_F(PodsMadeInRace, PodsMadeDuringTheRaceDriveAsTheRaceStartsOnesWithTheirModulesInitialised) {
  // The attack module sets its shot value in its Init, and has the race keep rockets; each pod has
  // its two respawn effects, and its own script counts its Inits.
  StartDemoRace({{"PODS\\MODULES\\Module01.lua", DemoFile("PODS/MODULES/Module01.lua")},
                 {"PODS\\vul\\vul.lua", "vul = {}\nfunction vul.Init(self) podInits = (podInits or 0) + 1 end\n"},
                 {"SFX\\sfx_spawn.lua", DemoFile("SFX/sfx_spawn.lua")},
                 {"SFX\\sfx_spawn2.lua", DemoFile("SFX/sfx_spawn2.lua")}});
  Go();
  Frames(2);
  ASSERT_NE(gTEntityManager->GetMissile("MISSILE9_0"), nullptr) << "a rocket of the pool";
  // A computer pod and the player's pod each made again on its grid place while the old one
  // still waits for the frame's end, and a computer pod made under a rocket's name.
  struct Made {
    const char* name;
    const char* call;
  };
  const Made made[] = {
      {"Player2", "CreatePodIa('Player2', 'vul.dff', 'vul', 1, 'Module01', 'Module02', 'Module03', 'IA_Neutre', "
                  "'Moden', 0)"},
      {"Player1", "CreatePodPlayer('Player1', 'vul.dff', 'vul', 8, 'Module01', 'Module02', 'Module03')"},
      {"MISSILE9_0", "CreatePodIa('MISSILE9_0', 'vul.dff', 'vul', 7, 'Module01', 'Module02', 'Module03', "
                     "'IA_Neutre', 'Moden', 0)"},
  };
  std::vector<TEntityPod*> pods;
  for (const Made& m : made) {
    SCOPED_TRACE(m.name);
    const float inits = EvalNumber("podInits");
    RunLua(m.call);
    EXPECT_EQ(EvalNumber("podInits"), inits + 1) << "the pod's own Init has run";
    TEntityPod* pod = Pod(m.name);
    ASSERT_NE(pod, nullptr);
    TPhyPod* body = pod->GetPhyPod();
    ASSERT_NE(body, nullptr);
    for (int v = 0; v < kPodValueCount; ++v) EXPECT_NE(body->values[v], nullptr) << "value " << v;
    EXPECT_EQ(body->actuators.size(), 8u);
    ASSERT_NE(pod->modules[0], nullptr);
    EXPECT_EQ(pod->modules[0]->shotValue, 20) << "the attack module's Init has run";
    for (const char* effect : {"spawn", "spawn2"}) {
      const TSFX* sfx = gTSFXManager->FindSFX((pod->name + effect).c_str());
      EXPECT_TRUE(sfx && sfx->Follows(*pod)) << effect << " effect";
    }
    pods.push_back(pod);
  }
  EXPECT_EQ(gTEntityManager->player1, Pod("Player1"));
  // The untouched computer pod starts from its grid place again too, so that all set off alike.
  RunLua("PlacePodGrille('Player3', 3)");
  TEntityPod* untouched = Pod("Player3");
  pods.push_back(untouched);
  std::vector<gfx::V3d> from;
  for (TEntityPod* pod : pods) from.push_back(Position(pod));
  HoldAccelerate();
  Frames(200);
  const float reference = gfx::Distance(from.back(), Position(untouched));
  ASSERT_GT(reference, 50) << "the untouched pod races";
  for (size_t i = 0; i + 1 < pods.size(); ++i)
    EXPECT_GT(gfx::Distance(from[i], Position(pods[i])), reference * 0.5f) << made[i].name << " made again";
}

TEST_F(PodsMadeInRace, ADeletedEntityLeavesThePictureAtItsDeletion) {
  StartDemoRace();
  Go();
  Frames(2);
  const std::vector<gfx::Atomic*>& atomics = gTRenderEngine->trackWorld->Atomics();
  const size_t shown = atomics.size();
  TEntity* old = Pod("Player2");
  TEntity* object = gTEntityManager->objects.head->value;
  ASSERT_NE(object->clump, nullptr);
  const size_t objectAtomics = object->clump->Atomics().size();
  ASSERT_GT(objectAtomics, 0u);
  // Both wait for the frame's end to be destroyed, out of the world already.
  RunLua("CreatePodIa('Player2', 'vul.dff', 'vul', 1, 'Module01', 'Module02', 'Module03', 'IA_Neutre', 'Moden', 0)");
  EXPECT_EQ(atomics.size(), shown) << "the pod made again shows once";
  ASSERT_EQ(gTEntityManager->DeleteEntity(object->name.c_str()), 1);
  EXPECT_EQ(atomics.size(), shown - objectAtomics);
  for (const TEntity* gone : {old, object})
    for (const gfx::Atomic* a : gone->clump->Atomics()) EXPECT_EQ(a->GetWorld(), nullptr) << gone->name;
  Frames(1);
  EXPECT_EQ(atomics.size(), shown - objectAtomics);
}

// The race start walks its pods three times (modules' Init, the entities' own Init, respawn
// effects): a pod that a module's Init makes again in the first walk misses that walk and joins
// the others. Each pod gets each once, in the next race of the same game mode too.
TEST_F(PodsMadeInRace, APodMadeByTheRaceStartsScriptsGetsWhatTheStartGivesOnce) {
  StartDemoRace(
      {{"PODS\\MODULES\\Module01.lua",
        DemoFile("PODS/MODULES/Module01.lua") +
            "local init = Module01.Init\n"
            "function Module01.Init(self)\n"
            "  init(self)\n"
            "  moduleInits = (moduleInits or 0) + 1\n"
            "  if GetEntityName() == 'Player3' and not remade then\n"
            "    remade = 1\n"
            "    CreatePodIa('Player3', 'vul.dff', 'vul', 3, 'Module01', 'Module02', 'Module03', 'IA_Neutre', 'Moden', 0)\n"
            "  end\n"
            "end\n"},
       {"PODS\\vul\\vul.lua", "vul = {}\nfunction vul.Init(self) podInits = (podInits or 0) + 1 end\n"},
       {"SFX\\sfx_spawn.lua", DemoFile("SFX/sfx_spawn.lua")},
       {"SFX\\sfx_spawn2.lua", DemoFile("SFX/sfx_spawn2.lua")}});
  if (HasFatalFailure()) return;
  // The interpreter starts again with each race: the counts and the remake start again too.
  const auto expectEachOnce = [] {
    EXPECT_EQ(EvalNumber("moduleInits"), 5) << "the old Player3's and the new one's among them";
    EXPECT_EQ(EvalNumber("podInits"), 4) << "each living pod's own Init";
    for (auto* n = gTEntityManager->pods.head; n; n = n->next) {
      auto* pod = static_cast<TEntityPod*>(n->value);
      SCOPED_TRACE(pod->name);
      EXPECT_EQ(pod->modules[0]->shotValue, 20);
    }
    ExpectSpawnEffectsOnce();
  };
  expectEachOnce();
  RunLua("StopRace() WinRace()");
  Frames(2);
  ASSERT_EQ(gTrack, nullptr) << "back in the menus";
  RunLua("StartRace('Demo')");
  Frames(2);
  ASSERT_NE(gTrack, nullptr);
  expectEachOnce();
}

// The race start's walk that loads the respawn effects, where the first effect of Player2 makes
// a pod again while it loads: its own, or another. The walk leaves the old pod; the new one gets
// both effects once, from the race start's turn for pods made meanwhile, and keeps them through
// the frames that step and draw the effects.
struct SpawnRemake {
  const char* test;
  const char* pod;
  int gridPlace;
  friend void PrintTo(const SpawnRemake& remake, std::ostream* out) { *out << remake.pod; }
};

class SpawnEffectRemakes : public PodsMadeInRace, public testing::WithParamInterface<SpawnRemake> {};

TEST_P(SpawnEffectRemakes, EveryPodWearsItsSpawnEffectsOnce) {
  StartDemoRace(SpawnEffects(RemakeWhenLoadingOn("Player2", GetParam().pod, GetParam().gridPlace)));
  if (HasFatalFailure()) return;
  EXPECT_EQ(EvalNumber("remade"), 1);
  ExpectSpawnEffectsOnce();
  Go();
  Frames(3);
  ExpectSpawnEffectsOnce();
}

INSTANTIATE_TEST_SUITE_P(PodsMadeInRace, SpawnEffectRemakes,
                         testing::Values(SpawnRemake{"ItsOwnPod", "Player2", 1},
                                         SpawnRemake{"AnotherPod", "Player3", 3}),
                         [](const testing::TestParamInfo<SpawnRemake>& info) { return info.param.test; });

// An effect whose script makes its pod again, and loads another effect under its own name on the
// new pod, before it names a mesh that is not there: the first stays retired, kept by the manager
// on no pod, and the other keeps the name, on the new pod, through the frames that step the
// effects.
TEST_F(PodsMadeInRace, AnEffectWhoseScriptMadeItsPodAgainStaysRetiredAndLeavesItsNameToTheNewOne) {
  auto files = SpawnEffects("");
  files.emplace_back("SFX\\sfx_remaking.lua", std::string("mesh('no_such_mesh.dff')\n") + kRemakePlayer2 +
                                                   "loadSFX('Player2', 'flash', 'sfx_spawn2')\n");
  TEntityPod* pod = LoadRemakingEffect(files, "loadSFX('Player2', 'flash', 'sfx_remaking')");
  ASSERT_NE(pod, nullptr);
  const TSFX* flash = gTSFXManager->FindSFX("flash");
  ASSERT_NE(flash, nullptr) << "the effect the script loaded keeps the name";
  EXPECT_TRUE(flash->Follows(*pod));
  EXPECT_EQ(EffectsOn(*pod, "sfx_spawn2"), 2) << "its respawn effect and the script's";
  EXPECT_EQ(EffectsOn(*pod, "sfx_remaking"), 0);
  Frames(3);
  EXPECT_EQ(gTSFXManager->FindSFX("flash"), flash);
  EXPECT_EQ(EffectsOn(*pod, "sfx_remaking"), 0);
}

// A nested effect whose script makes the pod of its parent effect again while the parent loads
// its children: the parent and its children that share its mesh stay with the manager until the
// race ends, a later child started by its name included.
TEST_F(PodsMadeInRace, AChildEffectWhoseScriptMadeThePodAgainLeavesItsParentsMeshWithTheManager) {
  auto files = SpawnEffects("");
  files.emplace_back("SFX\\sfx_parent.lua",
                     "mesh('spawn_ring.dff')\nscript(0, 'sfx_remaking')\nscript(0, 'sfx_spawn2')\n");
  files.emplace_back("SFX\\sfx_remaking.lua", kRemakePlayer2);
  ASSERT_NE(LoadRemakingEffect(files, "loadSFX('Player2', 'ring', 'sfx_parent')"), nullptr);
  TSFX* later = gTSFXManager->FindSFX("ring_sfx_spawn21");
  ASSERT_NE(later, nullptr);
  RunLua("startSFX('ring_sfx_spawn21')");
  EXPECT_TRUE(later->active);
  Frames(3);
}

}  // namespace
