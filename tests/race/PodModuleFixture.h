#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/FrameTime.h"
#include "core/NameHash.h"
#include "frontend/TInterfaceGame.h"
#include "input/TInputPC.h"
#include "input/InputSystem.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "race/TPodModule.h"
#include "script/ScriptFixture.h"
#include "sound/TSoundManager.h"
#include "support/FakeClock.h"

namespace podmodules {

// A race pod "P1" (the first player's, model "vul.dff", 100 life and 100 energy) in the race's
// entity manager, the script host started, the clock held by the test. Module scripts are written
// under "PODS/MODULES/"; every call a test script makes is noted in the Lua string `calls`.
class PodModuleTest : public scripttest::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    StartHost("calls = ''\n");
    gTEntityManager = new TEntityManager;
    gFrameTime = 0.1f;
    gModuleChargeStart = 1;
    gCommentatorProbs = TCommentatorProbs{};
    pod = AddPod("P1", kEntityPlayer1);
  }

  void TearDown() override {
    delete gTInput;
    gTInput = nullptr;
    input::SetSystemFactory(nullptr);
    delete gTSoundManager;
    gTSoundManager = nullptr;
    delete gTInterfaceGame;
    gTInterfaceGame = nullptr;
    ScriptTest::TearDown();
    EXPECT_EQ(gCurrentModule, nullptr) << "the freed modules leave no current module behind";
  }

  // A pod of the race, owned by its manager.
  TEntityPod* AddPod(const char* name, uint16_t flags) {
    auto* p = new TEntityPod(kEntityPod, name, "vul.dff", nullptr, flags);
    p->manager = gTEntityManager;
    gTEntityManager->entities.InsertUnique(NameHash64(name), p);
    gTEntityManager->pods.InsertUnique(NameHash64(name), p);
    if (flags & kEntityPlayer1) gTEntityManager->player1 = p;
    p->maxLife = p->life = 100;
    p->maxEnergy = p->energy = 100;
    return p;
  }

  // A script class whose Init runs init and whose Update, Fnc1, Fnc2 and Fnc3 note
  // "<class>.U;", ".F1;", ".F2;", ".F3;" in calls.
  static std::string ScriptClass(const std::string& name, const std::string& init) {
    std::string text = name + " = {}\nfunction " + name + ".Init(self) " + init + " end\n";
    for (const char* method : {"Update", "Fnc1", "Fnc2", "Fnc3"}) {
      const std::string mark = std::string(method) == "Update" ? "U" : std::string("F") + method[3];
      text += "function " + name + "." + method + "(self) calls = calls .. '" + name + "." + mark + ";' end\n";
    }
    return text;
  }

  void WriteModule(const std::string& name, const std::string& init = "") {
    WriteScript("PODS/MODULES/" + name + ".lua", ScriptClass(name, init));
  }

  // The module made in the slot, as the pod-creation script functions make it, and initialised
  // as the race start does it.
  TPodModule* Attach(int32_t slot, const std::string& name, const std::string& init = "") {
    WriteModule(name, init);
    return Replace(slot, name);
  }
  TPodModule* Replace(int32_t slot, const std::string& name) {
    delete pod->modules[slot];
    pod->modules[slot] = new TPodModule(name.c_str(), pod);
    gCurrentModule = pod->modules[slot];
    gCurrentModule->CallScriptInit();
    return gCurrentModule;
  }

  // One update of the pod's module state machine after ms of the clock.
  void Step(int32_t ms = 100) {
    clock.Advance(ms);
    gFrameTime = static_cast<float>(ms) * 0.001f;
    pod->UpdateModules();
  }

  // A sound manager without a device: every sound it is asked for is logged as not loaded.
  void StartSound() { gTSoundManager = new TSoundManager; }
  bool Played(const std::string& sound) const {
    return log.Contains("The sound '" + sound + "' must be loaded !");
  }

  // An input manager without devices whose control values the test sets.
  void StartInput() {
    input::SetSystemFactory([] { return std::unique_ptr<input::System>(); });
    gTInput = new TInputPC(nullptr, nullptr);
  }
  void Hold(int32_t control, bool held) { gTInput->controls[control].value = held ? 255 : 0; }

  testsupport::FakeClock clock{100000};
  TEntityPod* pod = nullptr;
};

}  // namespace podmodules
