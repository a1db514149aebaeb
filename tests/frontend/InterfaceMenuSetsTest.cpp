// The menu screens' interface sets: asked for by name, changed at the next menu update.
#include <gtest/gtest.h>

#include <cstdio>

#include "frontend/TInterfaceMenu.h"
#include "placementwriter/PlacementWriter.h"
#include "race/TEntityManager.h"
#include "sfx/TSFX_Script.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {
using placementwriter::PlacementFile;
using placementwriter::PlacementRecord;

class InterfaceSets : public ::testing::Test {
 protected:
  // Each set holds a single object named after it, so finding "in_A" tells that set A is the one
  // loaded.
  void SetUp() override {
    for (const char* set : {"A", "B", "C"})
      dir.Write(std::string("INTERFACES/") + set + ".MGR",
                PlacementFile({PlacementRecord::Object(std::string("in_") + set, "", {0, 0, 0})}));
  }
  // Also false before any set was loaded, when there is no manager to ask.
  bool Holds(const char* entity) const {
    return menu.interfaceManager && menu.interfaceManager->GetEntity(entity) != nullptr;
  }
  // The order matters: the directory exists before it is entered, and the menu, which looks for
  // INTERFACES by a relative path, is made last and destroyed first.
  testsupport::TempDir dir;
  testsupport::ScopedCurrentDir cd{dir.Path()};
  TInterfaceMenu menu;
};

TEST_F(InterfaceSets, TheLastSetAskedForInAFrameIsLoadedAndTheNamesMoveOn) {
  menu.Update();
  EXPECT_EQ(menu.interfaceManager, nullptr) << "nothing asked for";
  menu.SetInterface("A");
  menu.Update();
  EXPECT_TRUE(Holds("in_A"));
  EXPECT_STREQ(menu.currentInterface, "A");
  EXPECT_STREQ(menu.previousInterface, "");
  EXPECT_STREQ(menu.requestedInterface, "");
  // SetInterface() only notes the name, so C overwrites B before anything is read. B is never
  // loaded, and the previous set is therefore A.
  menu.SetInterface("B");
  menu.SetInterface("C");
  // Any other name will do; it shows that changing the set puts the global back.
  std::snprintf(gSFXObjetName, sizeof gSFXObjetName, "%s", "Wheel");
  menu.Update();
  EXPECT_STREQ(gSFXObjetName, "all_atomics") << "effect scripts name every atomic again";
  EXPECT_FALSE(Holds("in_A"));
  EXPECT_FALSE(Holds("in_B"));
  EXPECT_TRUE(Holds("in_C"));
  EXPECT_STREQ(menu.currentInterface, "C");
  EXPECT_STREQ(menu.previousInterface, "A");
}

TEST_F(InterfaceSets, ASetThatCannotBeReadLeavesAnEmptyScreenAndStillBecomesTheCurrentOne) {
  menu.SetInterface("A");
  menu.Update();
  // Capturing starts after A was loaded, so the message can only come from the missing set. A's
  // entities are gone by then, although nothing replaces them.
  testsupport::LogCapture log;
  menu.SetInterface("Missing");
  menu.Update();
  EXPECT_TRUE(log.Contains("Pb dans LoadObj(Missing)"));
  ASSERT_NE(menu.interfaceManager, nullptr);
  EXPECT_EQ(menu.interfaceManager->entities.count, 0);
  EXPECT_STREQ(menu.currentInterface, "Missing");
  EXPECT_STREQ(menu.previousInterface, "A");
}

}  // namespace
