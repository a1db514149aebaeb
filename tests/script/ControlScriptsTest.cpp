// The control configuration, text-entry and chat script functions over fake input devices, and
// the end of a text entry told to the menu screen's scripts.
#include <gtest/gtest.h>

#include "input/InputEvents.h"
#include "input/InputManagerRig.h"
#include "race/TEntity.h"
#include "script/ScriptFixture.h"
#include "script/ScriptFncControls.h"
#include "script/ScriptGlobalVariables.h"
#include "support/TypedText.h"

namespace {

constexpr int kTab = 0x0F, kEnter = 0x1C;

class ControlScripts : public scripttest::ScriptTest {
 protected:
  // The hook is what carries the end of a text entry from the input code to the scripts; without
  // it the Notify test would see no global set.
  void SetUp() override {
    ScriptTest::SetUp();
    gTextGrabEndHook = NotifyScriptsOfTextGrabEnd;
  }
  // The hook and the script variables are globals that outlive the fixture, so they are reset here
  // to keep one test's values out of the next.
  void TearDown() override {
    gTextGrabEndHook = nullptr;
    gScriptGlobalVariables.clear();
    ScriptTest::TearDown();
  }
  // The press and the release each get a frame of their own; with both in one frame the manager
  // could miss the key.
  void Tap(int key) {
    devices.keyboard->SetButton(key, true);
    rig.Frame();
    devices.keyboard->SetButton(key, false);
    rig.Frame();
  }
  // Text as the system gives it for the keys typed.
  void Type(const char* utf8) {
    input::ProcessEvent(testsupport::TypedTextEvent(utf8));
    rig.Frame();
  }
  testsupport::RigDevices devices;
  // The rig is built from the devices, so it must stay declared after them: members are
  // constructed in declaration order and destroyed in reverse.
  testsupport::InputManagerRig rig{devices.All()};
};

TEST_F(ControlScripts, ConfigurationsServeOnePlayerEach) {
  StartHost();
  struct Case {
    const char* expression;
    const char* value;
  };
  // The cases share one host and run in order, so later ones depend on earlier ones. Once
  // AssignConfigToPlayer(0, 0) has succeeded, player 0 reads back index 0 and player 1 is refused
  // the same configuration. Likewise IsInAcqMode is asked right after a SetConfigControl that
  // returned 1.
  for (const Case& c : {
           Case{"GetConfigNum()", "2"}, Case{"GetConfigName(9)", "nil"}, Case{"GetPlayerConfig(2)", "nil"},
           Case{"GetPlayerConfigIndex(-1)", "-1"}, Case{"GetPlayerDefaultConfigIndex(2)", "-1"},
           Case{"GetPlayerDefaultConfigIndex(0)", "1"}, Case{"AssignConfigToPlayer(0, 5)", "0"},
           Case{"AssignConfigToPlayer(3, 0)", "0"}, Case{"AssignConfigToPlayer(1, 1)", "0"},
           Case{"AssignConfigToPlayer(0, 0)", "1"}, Case{"GetPlayerConfigIndex(0)", "0"},
           Case{"AssignConfigToPlayer(1, 0)", "0"}, Case{"AddPlayersControls()", "1"},
           Case{"GetConfigControl(0, 99)", "nil"}, Case{"SetConfigControl(0, 18, 1000)", "0"},
           Case{"SetConfigControl(0, 3, 1000)", "1"}, Case{"IsInAcqMode()", "1"},
       }) {
    EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
  }
  // Configuration 0 now belongs to player 0, so both calls must give the same name.
  EXPECT_EQ(Eval("GetPlayerConfig(0)"), Eval("GetConfigName(0)"));
}

TEST_F(ControlScripts, ChatLinesAfterAReset) {
  StartHost();
  rig.manager->AddChatLine("hello", 1);
  EXPECT_EQ(Eval("GetLastChatLine()"), "0");
  EXPECT_EQ(Eval("GetChatLineAt(0)"), "hello");
  EXPECT_EQ(Eval("IsLocalChatLine(0)"), "1");
  EXPECT_EQ(Eval("ResetChat()"), "1");
  EXPECT_EQ(Eval("GetMaxLineForChat()"), "5");
  // The last line's index is 0 with one line stored and -1 with none. The slots 0 to 4 still exist
  // after a reset and read as empty strings, whereas index 5 is out of range and gives nil.
  EXPECT_EQ(Eval("GetLastChatLine()"), "-1");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Eval("GetChatLineAt(" + std::to_string(i) + ")"), "");
  EXPECT_EQ(Eval("GetChatLineAt(5)"), "nil");
  EXPECT_EQ(Eval("IsLocalChatLine(7)"), "0");
}

TEST_F(ControlScripts, TheEndOfATextEntryReachesTheMenuScripts) {
  // Notify copies its code and the cancel state into global variables, because the test can read
  // those back through Eval once the entry has ended.
  WriteScript("INTERFACES/Box.lua",
              "Box = {}\nfunction Box.Notify(self, code)\n"
              "  SetGlobalVariable('notified', code)\n  SetGlobalVariable('cancel', IsGrabbedTextCanceled())\nend\n");
  StartHost();
  TInterfaceMenu menu;
  TEntityManager screen;
  gTInterfaceMenu = &menu;
  menu.interfaceManager = &screen;
  ASSERT_NE(screen.CreateEntity(kEntityInterface, "Box", nullptr, "Box", 0), nullptr);
  EXPECT_EQ(Eval("StartTextGrab(500)"), "1");
  // The requested 500 characters are cut down to 128.
  EXPECT_EQ(rig.manager->grabbedMaximum, 128);
  Type("A");
  Tap(kTab);
  EXPECT_EQ(Eval("GetGrabbedText()"), "A") << "TAB does not end this entry";
  // Enter ends the entry normally: Notify receives code 1 and the cancel state is 0.
  Tap(kEnter);
  EXPECT_EQ(Eval("GetGlobalVariable('notified')"), "1");
  EXPECT_EQ(Eval("GetGlobalVariable('cancel')"), "0");
  EXPECT_EQ(Eval("StartTextGrabNoTab(4)"), "1");
  // In an entry started with StartTextGrabNoTab, TAB ends it and the cancel state becomes 2.
  // StopTextGrab, used further down, leaves 1 instead.
  Tap(kTab);
  EXPECT_EQ(Eval("IsGrabbedTextCanceled()"), "2");
  EXPECT_EQ(Eval("GetGlobalVariable('cancel')"), "2");
  EXPECT_EQ(Eval("StartTextGrab(4)"), "1");
  EXPECT_EQ(Eval("StopTextGrab()"), "1");
  EXPECT_EQ(Eval("IsGrabbedTextCanceled()"), "1");
  // Both pointers refer to locals. The screen is declared after the menu and so is destroyed
  // first, which would leave the menu with a dangling pointer if it were not detached here.
  menu.interfaceManager = nullptr;
  gTInterfaceMenu = nullptr;
}

}  // namespace
