/*
 * Checks how a player rebinds a control and how a configuration is saved and found again.
 * SetConfigControl starts an acquisition with a time limit, and the frames that follow watch the
 * devices until an input is taken, a foreign input ends it or the time runs out. The result lands
 * in the configuration's actions and reaches the players' controls when these are bound again. A
 * saved record carries the identity of its device, and loading it looks for that identity among
 * the devices present.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "input/TBackupControlConfig.h"
#include "input/InputManagerRig.h"
#include "support/LogCapture.h"

using testsupport::FakeDeviceSpec;
using testsupport::InputManagerRig;

namespace {

constexpr int kKeyQ = 0x10, kD = 0x20;
constexpr int32_t kPadConfig = 0, kKeyboardConfig = 1;

// GetConfigControl returns null for an unset action, and a std::string must not be built from
// null, so the null gets a visible text.
std::string Name(const char* text) { return text ? text : "(null)"; }

}  // namespace

// Action 12 holds Q and action 2 holds another key. Once Q is taken for action 2, the two have
// exchanged keys, so no key serves two actions and none is lost.
TEST(TInputConfigTest, AcquiredKeySwapsWithTheActionThatHadIt) {
  testsupport::RigDevices d;
  testsupport::LogCapture log;
  InputManagerRig rig(d.All());
  TInputPC& in = *rig.manager;
  EXPECT_EQ(Name(in.GetConfigControl(kKeyboardConfig, 12)), "Q");
  const std::string left = Name(in.GetConfigControl(kKeyboardConfig, 2));
  ASSERT_EQ(in.SetConfigControl(kKeyboardConfig, 2, 5000), 1);
  EXPECT_TRUE(in.acquisitionActive);
  rig.Frame();
  EXPECT_TRUE(in.acquisitionActive) << "nothing pressed yet";
  d.keyboard->SetButton(kKeyQ, true);
  rig.Frame();
  EXPECT_FALSE(in.acquisitionActive);
  EXPECT_EQ(Name(in.GetConfigControl(kKeyboardConfig, 2)), "Q");
  EXPECT_EQ(Name(in.GetConfigControl(kKeyboardConfig, 12)), left) << "the action that had Q takes the key it replaced";
  EXPECT_TRUE(log.Contains("Stop acquisition mode"));
  // Q is still held at this point, but the press that chose the key must not also act as a
  // control.
  for (int32_t c = 0; c < kControlCount; ++c) EXPECT_EQ(rig.Control(c), 0) << "controls are reset";
  // The new key reaches the players' controls once they are bound again.
  d.keyboard->SetButton(kKeyQ, false);
  // The release needs a frame of its own, so that the next press is seen as a new one.
  // AssignPlayersControls then copies the changed actions to the players' controls.
  rig.Frame();
  in.AssignPlayersControls();
  d.keyboard->SetButton(kKeyQ, true);
  rig.Frame();
  EXPECT_EQ(rig.Control(2), 255);
  EXPECT_EQ(rig.Control(29), 0);
}

// A key that is down when listening starts is ignored until it has been released. Without this,
// the Enter used in the menu would itself become the new key.
TEST(TInputConfigTest, TheKeyHeldAsAcquisitionStartsIsNotTaken) {
  testsupport::RigDevices d;
  InputManagerRig rig(d.All());
  TInputPC& in = *rig.manager;
  // The Enter that chose the line is held longer than the pause before listening.
  const int32_t enter = FindKeyCode("ENTER");
  d.keyboard->SetButton(enter, true);
  ASSERT_EQ(in.SetConfigControl(kKeyboardConfig, 2, 5000), 1);
  rig.Frame();
  rig.Frame();
  EXPECT_TRUE(in.acquisitionActive) << "still listening";
  EXPECT_EQ(Name(in.GetConfigControl(kKeyboardConfig, 2)), "LEFT");
  d.keyboard->SetButton(enter, false);
  // This frame lets the manager see Enter go up before Q goes down.
  rig.Frame();
  d.keyboard->SetButton(kKeyQ, true);
  rig.Frame();
  EXPECT_FALSE(in.acquisitionActive);
  EXPECT_EQ(Name(in.GetConfigControl(kKeyboardConfig, 2)), "Q") << "the key pressed after it is taken";
}

TEST(TInputConfigTest, AcquisitionTimesOutSilently) {
  testsupport::RigDevices d;
  InputManagerRig rig(d.All());
  TInputPC& in = *rig.manager;
  testsupport::LogCapture log;
  ASSERT_EQ(in.SetConfigControl(kKeyboardConfig, 2, 5000), 1);
  // 4990 ms is still within the limit of 5000; the next 20 make 5010 and end the acquisition. The
  // old key stays, and the action index goes back to -1.
  rig.Frame(4990);
  EXPECT_TRUE(in.acquisitionActive);
  rig.Frame(20);
  EXPECT_FALSE(in.acquisitionActive);
  EXPECT_EQ(in.acquisitionAction, -1);
  EXPECT_FALSE(log.Contains("Stop acquisition mode"));
  EXPECT_EQ(Name(in.GetConfigControl(kKeyboardConfig, 2)), "LEFT");
}

TEST(TInputConfigTest, JoystickDirectionsAndButtonsGetTheirNames) {
  testsupport::RigDevices d;
  InputManagerRig rig(d.All());
  TInputPC& in = *rig.manager;
  struct Case {
    int32_t action;
    int32_t x, y, button;
    const char* name;
  };
  for (const Case& c : std::vector<Case>{{2, -128, 0, -1, "JLF"},
                                         {3, 128, 0, -1, "JRG"},
                                         {7, 0, -100, -1, "JUP"},  // the stick's Y reads negated
                                         {15, 0, 100, -1, "JDN"},
                                         {10, 0, 0, 12, "JB12"}}) {
    ASSERT_EQ(in.SetConfigControl(kPadConfig, c.action, 5000), 1);
    // One frame with the stick at rest comes before each move, so that the move is seen as new
    // input.
    rig.Frame();
    d.pad->SetAxis(0, c.x);
    d.pad->SetAxis(1, c.y);
    if (c.button >= 0) d.pad->SetButton(c.button, true);
    rig.Frame();
    EXPECT_FALSE(in.acquisitionActive);
    EXPECT_EQ(Name(in.GetConfigControl(kPadConfig, c.action)), c.name);
    // Back to rest before the next case, or the held direction would already be there when the
    // next acquisition starts.
    d.pad->SetAxis(0, 0);
    d.pad->SetAxis(1, 0);
    if (c.button >= 0) d.pad->SetButton(c.button, false);
  }
  // Written straight into the configuration, since no button of this pad could give such a number.
  // It is named "JB?" instead of failing.
  in.GetConfigAt(kPadConfig)->actions[11] = 150;
  EXPECT_EQ(Name(in.GetConfigControl(kPadConfig, 11)), "JB?");
  EXPECT_EQ(Name(in.GetConfigControl(kPadConfig, 0)), "(null)") << "unset";

  // A key from another device ends the acquisition without a change.
  ASSERT_EQ(in.SetConfigControl(kPadConfig, 0, 5000), 1);
  rig.Frame();
  // The acquisition is for the joystick's configuration, so a keyboard key ends it but is not
  // stored, and the action stays at -1.
  d.keyboard->SetButton(kD, true);
  rig.Frame();
  EXPECT_FALSE(in.acquisitionActive);
  EXPECT_EQ(in.GetConfigAt(kPadConfig)->actions[0], -1);
  // A hat direction is found but not stored.
  d.keyboard->SetButton(kD, false);
  ASSERT_EQ(in.SetConfigControl(kPadConfig, 0, 5000), 1);
  rig.Frame();
  d.pad->SetPov(0, 9000);
  rig.Frame();
  EXPECT_FALSE(in.acquisitionActive);
  EXPECT_EQ(in.GetConfigAt(kPadConfig)->actions[0], -1);
}

TEST(TInputConfigTest, BadConfigurationsAndActionsAreRefused) {
  testsupport::RigDevices d;
  InputManagerRig rig(d.All());
  TInputPC& in = *rig.manager;
  testsupport::LogCapture log;
  // The rig has configurations 0 and 1. A bad index is logged twice, first by GetConfigAt and then
  // by the method that called it.
  EXPECT_EQ(in.SetConfigControl(7, 0, 5000), 0);
  EXPECT_TRUE(log.Contains("ERROR in GetConfigAt(): configIndex '7' is out of range !"));
  EXPECT_TRUE(log.Contains("ERROR in SetConfigControl(): Cannot get the config number '7' !"));
  // 18 is the first action number past the end. A refused call must not start an acquisition,
  // which is checked below.
  EXPECT_EQ(in.SetConfigControl(kKeyboardConfig, 18, 5000), 0);
  EXPECT_TRUE(log.Contains("ERROR in SetConfigControl(): Unknown control '18' !"));
  EXPECT_EQ(in.GetConfigControl(-1, 0), nullptr);
  EXPECT_TRUE(log.Contains("ERROR in GetConfigControl(): Cannot get the config number '-1' !"));
  EXPECT_EQ(in.GetConfigControl(kKeyboardConfig, -1), nullptr);
  EXPECT_TRUE(log.Contains("ERROR in GetConfigControl(): Unknown control '-1' !"));
  EXPECT_FALSE(in.acquisitionActive);
  EXPECT_EQ(in.AssignConfig(2, in.GetConfigAt(0), nullptr), 0);
}

TEST(TInputConfigTest, SavedConfigurationFindsItsDeviceInTheNextRun) {
  testsupport::RigDevices d;
  TBackupControlConfig saved{};
  {
    // Each block stands for one run of the game: the manager ends with the block, and only the
    // saved record is carried over.
    InputManagerRig rig(d.All());
    TInputPC& in = *rig.manager;
    TInputConfig* pad = in.GetConfigAt(kPadConfig);
    pad->actions[3] = kSourceRight;
    pad->actions[9] = 4;
    EXPECT_EQ(in.SaveConfigToBackup(pad, &saved), 1);
  }
  // The record holds the identity of the rig's joystick, which was made with the same number 10.
  EXPECT_EQ(std::memcmp(saved.instanceGuid, testsupport::MakeGuid(10).bytes.data(), 16), 0);
  EXPECT_EQ(saved.actions[3], kSourceRight);
  {
    InputManagerRig rig(d.All());
    TInputPC& in = *rig.manager;
    ASSERT_EQ(in.LoadConfigFromBackup(&saved), 1);
    TInputConfig* pad = in.GetConfigAt(kPadConfig);
    EXPECT_EQ(in.chosenConfig[kPlayer1], pad);
    EXPECT_EQ(in.chosenDevice[kPlayer1], 0);
    EXPECT_EQ(pad->actions[9], 4);
    // Action 3 was saved as the stick's right direction, so pushing X to its end must drive
    // control 3 without any further binding.
    d.pad->SetAxis(0, 128);
    rig.Frame();
    EXPECT_EQ(rig.Control(3), 255) << "the restored joystick drives player 1";
  }
  // Another joystick (another identity) does not take the saved configuration.
  auto other = testsupport::FakeJoystick(40, "Pad", 16);
  {
    InputManagerRig rig({d.keyboard, other});
    EXPECT_EQ(rig.manager->LoadConfigFromBackup(&saved), 0);
    EXPECT_EQ(rig.manager->chosenConfig[kPlayer1], nullptr);
  }
  // Without a save object there is no record: nothing is taken and saving does nothing.
  {
    InputManagerRig rig(d.All());
    EXPECT_EQ(rig.manager->LoadConfigFromBackup(nullptr), 0);
    // Saving without a record still returns 1, so the result does not tell whether anything was
    // stored.
    EXPECT_EQ(rig.manager->SaveConfigToBackup(rig.manager->GetConfigAt(0), nullptr), 1);
  }
}

// A player save whose configuration names a code that is no key, button or stick direction is
// damaged: its configuration is not taken and the pad keeps its own.
TEST(TInputConfigTest, ASavedCodeOutsideTheKeysButtonsAndDirectionsIsNotRestored) {
  testsupport::RigDevices d;
  TBackupControlConfig saved{};
  // 256 is the first number above the one-byte key codes; the others lie further out on both
  // sides.
  for (const int32_t bad : {256, -8, 70000, -65534}) {
    SCOPED_TRACE(bad);
    InputManagerRig rig(d.All());
    TInputPC& in = *rig.manager;
    TInputConfig* pad = in.GetConfigAt(kPadConfig);
    pad->actions[3] = kSourceRight;
    in.SaveConfigToBackup(pad, &saved);
    saved.actions[9] = bad;
    // Cleared after saving so that a partial restore would show. The valid code for action 3 comes
    // before the bad one for action 9, and even that one must not be applied: the record is
    // checked as a whole first.
    pad->actions[3] = -1;
    testsupport::LogCapture log;
    EXPECT_EQ(in.LoadConfigFromBackup(&saved), 0);
    EXPECT_EQ(in.chosenConfig[kPlayer1], nullptr);
    EXPECT_EQ(pad->actions[3], -1) << "the pad keeps its own actions";
    EXPECT_EQ(pad->actions[9], -1);
    EXPECT_TRUE(log.Contains("ERROR in TInputPC::LoadConfigFromBackup(): Unknown code '" + std::to_string(bad) +
                             "' for the control '9' !"));
  }
}

TEST(TInputConfigTest, SavedKeyboardConfigurationStaysTheDefault) {
  testsupport::RigDevices d;
  TBackupControlConfig saved{};
  InputManagerRig rig(d.All());
  TInputPC& in = *rig.manager;
  TInputConfig* keyboard = in.GetConfigAt(kKeyboardConfig);
  keyboard->actions[2] = kD;
  in.SaveConfigToBackup(keyboard, &saved);
  // Changed after saving, so kD can only come back from the record.
  keyboard->actions[2] = kKeyQ;
  ASSERT_EQ(in.LoadConfigFromBackup(&saved), 1);
  // Loading succeeds, yet no configuration is marked as chosen for the player, unlike with a
  // joystick. The restored keys still reach the controls, without a call to AssignPlayersControls
  // here.
  EXPECT_EQ(in.chosenConfig[kPlayer1], nullptr);
  EXPECT_EQ(keyboard->actions[2], kD);
  d.keyboard->SetButton(kD, true);
  rig.Frame();
  EXPECT_EQ(rig.Control(2), 255);
}
