/*
 * Runs the script calls that set up pods while the menus are open, and reads back what they leave
 * in the interface's list of player records. Records are found by the hash of the pod's name, both
 * by the fixture's lookup and in the checks built on it. A test creates gTInterfaceMenu before its
 * calls and the teardown deletes it; without it, the calls record nothing and those with a result
 * answer 0.
 */
#include <cstdio>
#include <string>

#include "core/NameHash.h"
#include "frontend/TInterfaceMenu.h"
#include "script/ScriptFixture.h"

namespace {
using scripttest::ScriptTest;

// The pod-creation script functions in the menus: they record the competitors' choices.
class PodCreationInMenus : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    StartHost("");
  }
  void TearDown() override {
    // Deleting null does nothing, so the test that makes no interface can end here too.
    delete gTInterfaceMenu;
    gTInterfaceMenu = nullptr;
    ScriptTest::TearDown();
  }
  // Gives null when no record has the name, so a test asserts on the result before reading fields.
  // The record stays the interface's.
  const TPlayerSetup* Record(const char* name) const {
    auto* node = gTInterfaceMenu->players.Find(NameHash64(name));
    return node ? node->value : nullptr;
  }
};

TEST_F(PodCreationInMenus, WithoutAMenuInterfaceNothingIsRecorded) {
  EXPECT_EQ(Eval("PlacePodGrille('Player1', 2)"), "0");
  EXPECT_EQ(Eval("AttacheModule1('Player1', 'M')"), "0");
  EXPECT_EQ(Eval("AttacheComportement('Player1', 'A', 'B')"), "0");
  EXPECT_EQ(Run("CreatePodPlayer('P', 'p.dff', 'p', 1, 'a', 'b', 'c')"), "");
  EXPECT_EQ(Eval("SetIaDeplacement('P', 5)"), "0");
}

TEST_F(PodCreationInMenus, ThePlayerTakesTheFirstRecordUnderItsNewName) {
  gTInterfaceMenu = new TInterfaceMenu;
  ASSERT_EQ(Run("CreatePodPlayer('Ace', 'ace.dff', 'ace', 3, 'M1', 'M2', 'M3')"), "");
  // A new interface already holds a record named Player1. The call renames and fills that one, so
  // the count stays at 1 and the old name finds nothing.
  EXPECT_EQ(gTInterfaceMenu->players.count, 1);
  EXPECT_EQ(Record("Player1"), nullptr);
  const TPlayerSetup* r = Record("Ace");
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->model, "ace.dff");
  EXPECT_STREQ(r->script, "ace");
  EXPECT_EQ(r->gridPosition, 3);
  EXPECT_STREQ(r->module1, "M1");
  EXPECT_STREQ(r->module3, "M3");
  EXPECT_EQ(r->flags, 0x01);
}

TEST_F(PodCreationInMenus, AComputerPodIsAddedOnceAndUpdatedAfterwards) {
  gTInterfaceMenu = new TInterfaceMenu;
  const char* call = "CreatePodIa('Bot', 'bot.dff', 'bot', %d, 'A1', 'A2', 'A3', 'IA_Neutre', 'Moden', %d)";
  char text[160];
  std::snprintf(text, sizeof text, call, 4, 70);
  ASSERT_EQ(Run(text), "");
  std::snprintf(text, sizeof text, call, 5, 80);
  ASSERT_EQ(Run(text), "");
  // The two records are the interface's initial one and Bot. The second call found Bot by name and
  // replaced 4 with 5 and 70 with 80 instead of adding a third.
  EXPECT_EQ(gTInterfaceMenu->players.count, 2);
  const TPlayerSetup* r = Record("Bot");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->flags, 0x02);
  EXPECT_EQ(r->gridPosition, 5);
  EXPECT_EQ(r->aiDriving, 80);
  EXPECT_STREQ(r->behaviour1, "IA_Neutre");
  EXPECT_STREQ(r->behaviour2, "Moden");
  EXPECT_STREQ(r->module2, "A2");
}

// Player1 exists from the start and Nobody does not. An empty first behaviour is refused even for
// an existing record, while the next call with 'A' is accepted and is the one read back.
TEST_F(PodCreationInMenus, SettersNeedARecordAndABehaviour) {
  gTInterfaceMenu = new TInterfaceMenu;
  const struct {
    const char* call;
    const char* result;
  } cases[] = {
      {"PlacePodGrille('Player1', 6)", "1"},      {"PlacePodGrille('Nobody', 6)", "0"},
      {"AttacheModule2('Player1', 'X')", "1"},    {"AttacheModule3('Nobody', 'X')", "0"},
      {"AttacheComportement('Player1', '', 'B')", "0"}, {"AttacheComportement('Player1', 'A', 'B')", "1"},
      {"SetIaDeplacement('Player1', 55)", "1"},   {"SetIaDeplacement('Nobody', 55)", "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(c.call), c.result) << c.call;
  const TPlayerSetup* r = Record("Player1");
  EXPECT_EQ(r->gridPosition, 6);
  EXPECT_STREQ(r->module2, "X");
  EXPECT_STREQ(r->behaviour1, "A");
  EXPECT_EQ(r->aiDriving, 55);
}

}  // namespace
