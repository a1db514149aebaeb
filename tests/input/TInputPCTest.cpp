/*
 * The tests drive a TInputPC against fake devices and a fake clock: they set a button or an axis,
 * let a frame pass, then read the controls. A change on a device shows in a control only after a
 * frame. Several tests rewrite configurations or bindings first, and those from a configuration
 * reach the controls through AssignPlayersControls. The rest cover auto-repeat and ramp timing,
 * out-of-range indices, and a manager left without a keyboard or an input layer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "input/InputManagerRig.h"
#include "input/lib/CInputEx.h"
#include "support/LogCapture.h"

using testsupport::FakeDeviceSpec;
using testsupport::InputManagerRig;

namespace {

// Key codes serve both as button numbers of the fake keyboard and as entries of a binding, so one
// constant can press a key and bind it.
constexpr int kLeftControl = 0x1D, kLeft = 0xCB, kRight = 0xCD, kUp = 0xC8, kQ = 0x10;

// Table order: joystick 0, mouse 1, keyboard 2; configurations: pad 0, keyboard 1.
constexpr int32_t kPadDevice = 0, kKeyboardDevice = 2;

}  // namespace

// With both a pad and a keyboard present, player one starts on the keyboard. The pad's
// configuration exists but assigns nothing, each action being -1 until it is set.
TEST(TInputPCTest, StartsWithTheDevicesAndTheirConfigurations) {
  testsupport::RigDevices d;
  testsupport::LogCapture log;
  InputManagerRig rig(d.All());
  TInputPC& in = *rig.manager;
  EXPECT_EQ(in.keyboardDevice, kKeyboardDevice);
  EXPECT_EQ(in.joystickDevice, kPadDevice);
  ASSERT_EQ(in.configs.count, 2);
  EXPECT_EQ(in.GetConfigAt(0)->name, "Pad");
  EXPECT_EQ(in.GetConfigAt(1)->name, "Keyboard 1");
  EXPECT_EQ(in.defaultConfig[kPlayer1], in.GetConfigAt(1));
  EXPECT_EQ(in.defaultConfigIndex[kPlayer1], 1);
  EXPECT_TRUE(log.Contains("Keyboard '1' created !"));
  EXPECT_TRUE(log.Contains("Joystick '1' created !"));
  EXPECT_TRUE(log.Contains("   Presence FFB : Not detected"));
  for (int32_t a : in.GetConfigAt(0)->actions) EXPECT_EQ(a, -1) << "joystick configurations start unset";
  EXPECT_EQ(gNetChatCallback, &TInputPC::ChatHook);
}

TEST(TInputPCTest, PlayerOneDefaultsAndTheirExclusions) {
  testsupport::RigDevices d;
  InputManagerRig rig(d.All());
  d.keyboard->SetButton(kLeftControl, true);
  rig.Frame();
  EXPECT_EQ(rig.Control(28), 255);
  EXPECT_EQ(rig.Control(4), 0);
  // Left Control is still held, so Left completes a two-key combination: 4 comes on, and 28, which
  // Control raised by itself a frame earlier, must drop.
  d.keyboard->SetButton(kLeft, true);
  rig.Frame();
  EXPECT_EQ(rig.Control(2), 255);
  EXPECT_EQ(rig.Control(4), 255);
  EXPECT_EQ(rig.Control(28), 0);
  EXPECT_EQ(rig.Control(5), 0);
  d.keyboard->SetButton(kLeft, false);
  d.keyboard->SetButton(kRight, true);
  // Left and Right swap within one frame while Control stays down, so 4 has to give way to 5 at
  // once, and 28 must not flash on in between.
  rig.Frame();
  EXPECT_EQ(rig.Control(3), 255);
  EXPECT_EQ(rig.Control(5), 255);
  EXPECT_EQ(rig.Control(4), 0);
  EXPECT_EQ(rig.Control(28), 0);

  d.keyboard->SetButton(kRight, false);
  d.keyboard->SetButton(kLeftControl, false);
  d.keyboard->SetButton(kUp, true);
  // One key may feed several controls: Up raises 6, 20 and 35 in the same frame.
  rig.Frame();
  EXPECT_EQ(rig.Control(6), 255) << "accelerate";
  EXPECT_EQ(rig.Control(20), 255) << "menu up";
  EXPECT_EQ(rig.Control(35), 255);
  EXPECT_EQ(rig.Control(0), 0) << "action 0 has no key";
}

TEST(TInputPCTest, PlayerTwoDefaultsOnTheSameKeyboard) {
  testsupport::RigDevices d;
  InputManagerRig rig(d.All(), 2, 0x040C);  // AZERTY: player 2's keys include "SUP" and "PAGE DOWN"
  TInputPC& in = *rig.manager;
  ASSERT_EQ(in.configs.count, 3);
  EXPECT_EQ(in.defaultConfig[kPlayer2]->name, "Keyboard 2");
  EXPECT_EQ(in.defaultDevice[kPlayer2], -1) << "same keyboard as player 1";
  struct Case {
    std::vector<int> keys;
    std::vector<int> on, off;
  };
  // Each row lists the keys held, the controls that must read 255 and those that must read 0. In
  // the second row, adding 0x4B to 0x50 turns 42 off and 43 on, so a combination again displaces
  // the single key's control.
  for (const Case& c : std::vector<Case>{{{0x50}, {42}, {43, 44}},          // 2 NUMPAD: air brake
                                         {{0x50, 0x4B}, {40, 43}, {42, 44}},  // with 4 NUMPAD
                                         {{0x48}, {45}, {6}},                 // 8 NUMPAD accelerates
                                         {{0xD3}, {50}, {29}},                // SUP: module 0
                                         {{0xD1}, {52}, {}}}) {               // PAGE DOWN: module 2
    // All keys go up and a frame passes before the row's keys go down, so no row starts with a
    // control left on by the one before.
    for (int k = 1; k < 256; ++k) d.keyboard->SetButton(k, false);
    rig.Frame();
    for (int k : c.keys) d.keyboard->SetButton(k, true);
    rig.Frame();
    for (int control : c.on) EXPECT_EQ(rig.Control(control), 255) << control;
    for (int control : c.off) EXPECT_EQ(rig.Control(control), 0) << control;
  }
}

TEST(TInputPCTest, SecondKeyboardBecomesPlayerTwos) {
  testsupport::RigDevices d;
  auto second = testsupport::FakeKeyboard(30, "Other");
  InputManagerRig rig({d.keyboard, second}, 2);
  TInputPC& in = *rig.manager;
  ASSERT_EQ(in.configs.count, 2) << "the shared configuration gives way";
  EXPECT_EQ(in.defaultConfig[kPlayer2]->name, "Other 2");
  EXPECT_EQ(in.defaultDevice[kPlayer2], 1);
  second->SetButton(0x4B, true);
  rig.Frame();
  EXPECT_EQ(rig.Control(40), 255);
  // The same key moves from one keyboard to the other within a frame. If player two's bindings
  // read both devices, control 40 would stay at 255.
  d.keyboard->SetButton(0x4B, true);
  second->SetButton(0x4B, false);
  rig.Frame();
  EXPECT_EQ(rig.Control(40), 0) << "player 2 reads only their keyboard";
}

TEST(TInputPCTest, AutoRepeatPulsesOverAHeldSecond) {
  testsupport::RigDevices d;
  InputManagerRig rig(d.All());
  d.keyboard->SetButton(kQ, true);  // module 0, an auto-repeating control
  std::vector<int> pulses;
  for (int frame = 0; frame < 60; ++frame) {
    // Frames of 17, 17 and 16 ms make 50 ms for every three, so the 60 frames last exactly 1000 ms
    // and 200 ms is 12 frames.
    rig.Frame(frame % 3 == 2 ? 16 : 17);
    if (rig.Control(29)) pulses.push_back(frame);
  }
  ASSERT_FALSE(pulses.empty());
  EXPECT_EQ(pulses.front(), 0) << "a pulse on the frame the key goes down";
  // Four gaps of 12 to 14 frames put the fifth pulse between frames 48 and 56; a sixth would come
  // at frame 60 or later, after the loop.
  EXPECT_EQ(pulses.size(), 5u);
  for (size_t i = 1; i < pulses.size(); ++i) {
    EXPECT_GE(pulses[i] - pulses[i - 1], 12) << "about every 200 ms";
    EXPECT_LE(pulses[i] - pulses[i - 1], 14);
  }
  d.keyboard->SetButton(kQ, false);
  // This frame lets the update see the key up, which is what makes the next press a new one rather
  // than a continued hold.
  rig.Frame();
  d.keyboard->SetButton(kQ, true);
  rig.Frame();
  EXPECT_EQ(rig.Control(29), 255) << "a new press pulses at once";
}

TEST(TInputPCTest, JoystickDeflectionAndKeyboardPrecedence) {
  testsupport::RigDevices d;
  InputManagerRig rig(d.All());
  TInputPC& in = *rig.manager;
  TInputConfig* pad = in.GetConfigAt(0);
  // Action and control numbers are not the same: action 3 feeds control 3 here, but action 7 feeds
  // control 6.
  pad->actions[3] = kSourceRight;
  pad->actions[7] = 2;  // button 2 accelerates
  in.chosenConfig[kPlayer1] = pad;
  ASSERT_EQ(in.AssignPlayersControls(), 1);
  struct Case {
    int32_t x;
    uint16_t value;
  };
  // The reading is twice the deflection, capped at 255: 64 gives 128, while 128 would give 256 and
  // is cut. Deflection to the left counts as nothing for a rightward source.
  for (const Case& c : std::vector<Case>{{128, 255}, {64, 128}, {0, 0}, {-128, 0}}) {
    d.pad->SetAxis(0, c.x);
    rig.Frame();
    EXPECT_EQ(rig.Control(3), c.value) << c.x;
  }
  d.pad->SetButton(2, true);
  rig.Frame();
  EXPECT_EQ(rig.Control(6), 255);
  // With the key held the joystick is not read: half deflection would give 128.
  d.pad->SetAxis(0, 64);
  d.keyboard->SetButton(kRight, true);
  rig.Frame();
  EXPECT_EQ(rig.Control(3), 255);
  // The last argument picks the binding: 1 is the joystick's, which still reads 128, and 0 the
  // keyboard's, whose 255 wins in the control.
  EXPECT_EQ(in.GetBindingValue(3, 0, 1), 128);
  EXPECT_EQ(in.GetBindingValue(3, 0, 0), 255);
  EXPECT_EQ(in.GetBindingValue(3, 7, 0), 0);
}

TEST(TInputPCTest, AControlBoundToTheJoystickAloneLetsGoWhenTheStickIsCentred) {
  testsupport::RigDevices d;
  InputManagerRig rig(d.All());
  TInputPC& in = *rig.manager;
  TInputConfig* pad = in.GetConfigAt(0);
  pad->actions[3] = kSourceRight;
  pad->actions[7] = 2;
  in.chosenConfig[kPlayer1] = pad;
  ASSERT_EQ(in.AssignPlayersControls(), 1);
  // The primary binding is the keyboard's. Without it the pad is the only source, so the controls
  // must return to 0 through the pad's own reading instead of keeping the last 255.
  in.controls[3].primary.reset();
  in.controls[6].primary.reset();
  d.pad->SetAxis(0, 128);
  d.pad->SetButton(2, true);
  rig.Frame();
  EXPECT_EQ(rig.Control(3), 255);
  EXPECT_EQ(rig.Control(6), 255);
  d.pad->SetAxis(0, 0);
  d.pad->SetButton(2, false);
  rig.Frame();
  EXPECT_EQ(rig.Control(3), 0);
  EXPECT_EQ(rig.Control(6), 0);
}

TEST(TInputPCTest, RampBindingFollowsTheUpdateClock) {
  testsupport::RigDevices d;
  InputManagerRig rig(d.All());
  TInputPC& in = *rig.manager;
  // The binding is copied, altered and handed back, so it keeps player one's key and only gains
  // the ramp.
  TControlBinding ramp = *in.controls[6].primary;
  ramp.ramp = 1;
  ASSERT_EQ(in.SetControlBinding(&ramp, 6), 1);
  rig.Frame();
  d.keyboard->SetButton(kUp, true);
  // The ramp moves by one per millisecond here: five frames of 20 ms give 100.
  for (int i = 0; i < 5; ++i) rig.Frame(20);
  EXPECT_EQ(rig.Control(6), 100);
  // A pause of the game is not counted by the next update.
  in.updateClock.Stop();
  // These 5000 ms pass while the update clock is stopped. If they counted, the next reading would
  // be 255 instead of 100 + 20.
  rig.clock.Advance(5000);
  in.updateClock.Resume();
  rig.Frame(20);
  EXPECT_EQ(rig.Control(6), 120);
  d.keyboard->SetButton(kUp, false);
  // With the key up the value falls at the same rate: 120 - 50 = 70.
  rig.Frame(50);
  EXPECT_EQ(rig.Control(6), 70);
  // A frame longer than a step can count (over 32 s at 1000 a second) ramps all the way.
  d.keyboard->SetButton(kUp, true);
  // 40000 is above 32767, the most a signed 16-bit count holds, so a wrapped step could turn
  // negative and lower the control.
  rig.Frame(40000);
  EXPECT_EQ(rig.Control(6), 255);
}

// An analog binding's scaled reading is capped at 255 and held at 0 before it becomes an integer,
// so that a scale far beyond the controls' range gives a full control, not an undefined one.
TEST(TInputPCTest, AnAnalogBindingsScaledValueStopsAt255And0) {
  testsupport::RigDevices d;
  InputManagerRig rig(d.All());
  TInputPC& in = *rig.manager;
  // The reading of 256 is multiplied by the scale, so 0.25 gives 64. A scale of 0 leaves the
  // reading as it is, and only there does 256 come through uncapped. NaN must end at 0.
  const struct {
    float scale;
    uint16_t value;  // at full deflection to the right, which reads 256
  } cases[] = {{1.0f, 255}, {0.25f, 64}, {0.0f, 256}, {1e30f, 255}, {INFINITY, 255}, {-1e30f, 0}, {NAN, 0}};
  d.pad->SetAxis(0, 128);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    // From the second case on, this copies the binding set by the previous case, so every field
    // that a case relies on is written again.
    TControlBinding analog = *in.controls[6].primary;
    analog.device = kPadDevice;
    analog.entries[0] = kSourceRight;
    analog.analog = 1;
    analog.scale = c.scale;
    ASSERT_EQ(in.SetControlBinding(&analog, 6), 1);
    rig.Frame();
    EXPECT_EQ(rig.Control(6), c.value);
  }
}

TEST(TInputPCTest, ControlIndicesAreChecked) {
  testsupport::RigDevices d;
  InputManagerRig rig(d.All());
  TInputPC& in = *rig.manager;
  TControlBinding b;
  for (int32_t control : {-1, 54, 1000}) {
    EXPECT_EQ(in.SetControl(control, 1, 0, -1, -1), 0);
    EXPECT_EQ(in.SetControlBinding(&b, control), 0);
    EXPECT_EQ(in.GetControl(control), 0);
    EXPECT_EQ(in.GetBindingValue(control, 0, 0), 0);
    // These two return nothing to compare; the test asks only that they survive a bad index.
    in.ClearControl(control);
    in.ReleaseControl(control);
  }
  EXPECT_EQ(in.SetControlBinding(&b, 0), 0) << "control 0 is refused";
  EXPECT_EQ(in.SetControlBinding(&b, 13), 0) << "no primary binding to copy over";
  // Entries naming controls outside the table never read past it.
  b.device = kKeyboardDevice;
  b.entries[0] = kUp;
  b.entries[1] = 300;
  b.entries[5] = -300;
  // Storing such a binding succeeds. It is at reading time that the stray entries matter: Up is
  // held and named by entry 0, yet the control reads 0.
  ASSERT_EQ(in.SetControlBinding(&b, 6), 1);
  d.keyboard->SetButton(kUp, true);
  rig.Frame();
  EXPECT_EQ(rig.Control(6), 0);
}

TEST(TInputPCTest, NoKeyboardLeavesEveryControlAtZero) {
  auto pad = testsupport::FakeJoystick(10, "Pad");
  testsupport::LogCapture log;
  InputManagerRig rig({pad});
  // The pad is pushed and pressed so that the zeros below show that input is ignored, not merely
  // that none came.
  pad->SetAxis(0, 128);
  pad->SetButton(0, true);
  rig.Frame();
  for (int32_t c = 0; c < kControlCount; ++c) EXPECT_EQ(rig.Control(c), 0) << c;
  ASSERT_FALSE(log.Lines().empty());
  EXPECT_EQ(log.Lines().back(), "ERROR in TInputPC::TInputPC(): No keyboard detected !");
}

TEST(TInputPCTest, WithoutTheInputLayerTheGameStillRuns) {
  testsupport::FakeClock clock;
  testsupport::LogCapture log;
  // The factory is global: it has to be in place before a TInputPC is constructed, and it is taken
  // off at the end so that later tests do not inherit it.
  input::SetSystemFactory([] { return std::unique_ptr<input::System>(); });
  {
    TInputPC in(&clock, &clock);
    EXPECT_TRUE(log.Contains("ERROR in TInputPC::TInputPC(): Cannot create the input interface !"));
    clock.Advance(16);
    in.Update();
    for (int32_t c = 0; c < kControlCount; ++c) EXPECT_EQ(in.GetControl(c), 0) << c;
    EXPECT_EQ(in.StartTextGrab(&in.keyboardDevice, 10, 1), 0);
    EXPECT_EQ(in.SetConfigControl(0, 0, 100), 0);
    // Assigning controls still answers 1 without an input layer, whereas text entry, key
    // acquisition and loading a backup answer 0.
    EXPECT_EQ(in.AssignPlayersControls(), 1);
    const TBackupControlConfig saved{};
    EXPECT_EQ(in.LoadConfigFromBackup(&saved), 0);
  }
  {
    TInputPC in(nullptr, nullptr);
    EXPECT_TRUE(log.Contains("ERROR in TInputPC::TInputPC(): Cannot create the input interface !"));
  }
  input::SetSystemFactory(nullptr);
}
