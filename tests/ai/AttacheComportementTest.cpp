#include <gtest/gtest.h>

#include <filesystem>

#include "ai/TBehaviourNetwork.h"
#include "ai/TPodAI.h"
#include "frontend/TInterfaceMenu.h"
#include "race/PodEntityFixture.h"
#include "script/ScriptFncPodCreation.h"

namespace {

// A race's computer pod and the demo's behaviour files in the race's data folder.
class AttacheBehaviour : public race_test::PodEntityTest {
 protected:
  AttacheBehaviour() {
    std::filesystem::copy(std::filesystem::path(SV_DEMO_DATA) / "IA", dir_.Path() / "IA");
    gTInterfaceMenu = new TInterfaceMenu;
    gTInterfaceMenu->interfaceState = 3;
    pod = Pod("Ia1", kEntityComputer);
  }
  ~AttacheBehaviour() override {
    delete gTInterfaceMenu;
    gTInterfaceMenu = nullptr;
  }

  TEntityPod* pod;
};

TEST_F(AttacheBehaviour, InARaceThePodGetsABrainFromTheBehaviourFiles) {
  EXPECT_EQ(AttacheComportement("Ia1", "IA_Neutre", "Moden"), 1);
  ASSERT_NE(pod->brain, nullptr);
  EXPECT_TRUE(pod->brain->Complete());
  EXPECT_EQ(pod->brain->ActionNetwork().modules.size(), 17u);
  EXPECT_EQ(pod->brain->ModuleNetwork().modules.size(), 6u);
  EXPECT_NE(pod->brain->Property(55), nullptr);
  // A second call replaces the brain.
  const TPodAI* first = pod->brain;
  EXPECT_EQ(AttacheComportement("Ia1", "IA_Neutre", "Moden"), 1);
  EXPECT_NE(pod->brain, first);
}

TEST_F(AttacheBehaviour, ABrainThatCannotBeBuiltIsReportedAndTheOldOneStays) {
  ASSERT_EQ(AttacheComportement("Ia1", "IA_Neutre", "Moden"), 1);
  const TPodAI* brain = pod->brain;
  const struct {
    const char* pod;
    const char* first;
    const char* second;
    bool logged;
  } cases[] = {
      {"Ia1", "IA_Neutre", "Missing", true},      // a behaviour file that is not there
      {"Ia1", "..\\IA_Neutre", "Moden", true},    // not a plain file name
      {"Ia1", "IA_Neutre", "IA/../Moden", true},
      {"Ia1", "", "Moden", false},                // no first behaviour
      {"Nobody", "IA_Neutre", "Moden", false},    // no such pod
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second);
    testsupport::LogCapture log;
    EXPECT_EQ(AttacheComportement(c.pod, c.first, c.second), 0);
    EXPECT_EQ(pod->brain, brain);
    EXPECT_EQ(log.Contains("Impossible de cr\xE9" "er le comportement IA\\script.txt"), c.logged);
  }
}

}  // namespace
