/*
 * Tests AttacheComportement, which gives a named pod a brain built from two behaviour files. The
 * fixture provides the data folder, the interface menu and a computer pod called Ia1; the tests
 * then look at the return value, the pod's brain pointer and the log. A file that cannot be read
 * still yields a new, incomplete brain, while an empty first name or an unknown pod changes
 * nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ai/TBehaviourNetwork.h"
#include "ai/TPodAI.h"
#include "frontend/TInterfaceMenu.h"
#include "race/PodEntityFixture.h"
#include "script/ScriptFncPodCreation.h"
#include "support/LogCapture.h"

namespace {

// A race's computer pod and the demo's behaviour files in the race's data folder.
class AttacheBehaviour : public race_test::PodEntityTest {
 protected:
  // The behaviour files are copied into the test's own folder, so the tests read real data without
  // touching the source.
  AttacheBehaviour() {
    std::filesystem::copy(std::filesystem::path(SV_DEMO_DATA) / "IA", dir_.Path() / "IA");
    gTInterfaceMenu = new TInterfaceMenu;
    gTInterfaceMenu->interfaceState = 3;
    pod = Pod("Ia1", kEntityComputer);
  }
  ~AttacheBehaviour() override {
    delete gTInterfaceMenu;
    // The pointer is global and would otherwise dangle into the next test.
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
  // Only the addresses are compared; first is not dereferenced after the second call.
  EXPECT_NE(pod->brain, first);
}

TEST_F(AttacheBehaviour, AFileThatCannotBeReadLeavesItsPartEmptyAndIsNamedInTheLog) {
  // The first two columns are the names passed in, the third the path expected in the log, with
  // the name kept exactly as given, separators and dots included.
  const struct {
    const char* first;
    const char* second;
    const char* unread;
  } cases[] = {
      {"IA_Neutre", "Missing", "IA\\Missing.txt"},      // a behaviour file that is not there
      {"..\\IA_Neutre", "Moden", "IA\\..\\IA_Neutre.txt"},  // not a plain file name: never read
      {"IA_Neutre", "IA/../Moden", "IA\\IA/../Moden.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unread);
    testsupport::LogCapture log;
    // On the first pass this is null; later it is the brain of the previous case, so each case has
    // to bring a new one.
    const TPodAI* before = pod->brain;
    EXPECT_EQ(AttacheComportement("Ia1", c.first, c.second), 1);
    ASSERT_NE(pod->brain, nullptr);
    EXPECT_NE(pod->brain, before) << "the pod drives with the new brain";
    EXPECT_FALSE(pod->brain->Complete());
    EXPECT_TRUE(log.Contains(std::string("Cannot read the behaviour file '") + c.unread + "' of the pod 'Ia1'"));
  }
}

TEST_F(AttacheBehaviour, WithoutAFirstBehaviourOrAPodNothingChanges) {
  ASSERT_EQ(AttacheComportement("Ia1", "IA_Neutre", "Moden"), 1);
  const TPodAI* brain = pod->brain;
  // Result 0 goes with an untouched brain, here the one attached just above.
  EXPECT_EQ(AttacheComportement("Ia1", "", "Moden"), 0);
  EXPECT_EQ(AttacheComportement("Nobody", "IA_Neutre", "Moden"), 0);
  EXPECT_EQ(pod->brain, brain);
}

}  // namespace
