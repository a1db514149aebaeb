/*
 * Runs the input library over a real SDL, with virtual joysticks in place of hardware. Joystick
 * state is set on the virtual device, while keyboard and mouse state comes from SDL events handed
 * to input::ProcessEvent, either directly or through an event pump. In both cases UpdateDevice
 * must run between a change and a check, because the getters read the state it took last. Device
 * indices are looked up after EnumerateDevices, by name or by type.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "input/InputEvents.h"
#include "input/PadLayout.h"
#include "os/Events.h"
#include "input/lib/CInputEx.h"
#include "support/TempDir.h"
#include "support/VirtualPad.h"

namespace {

// Headless SDL with one virtual joystick of three axes, five buttons and one hat, which SDL knows
// no pad mapping for: it is read raw.
class SdlInputTest : public ::testing::Test {
 protected:
  // SDL must be running before a virtual joystick can be attached, and the joystick must be there
  // before a test enumerates devices.
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    Attach();
    ASSERT_TRUE(in_.CheckVersion("v1.00.03"));
    ASSERT_TRUE(in_.Initialize(&in_, &in_));
  }
  // The joystick is detached while SDL still runs, since its handle belongs to SDL.
  void TearDown() override {
    pad_.Unplug();
    SDL_Quit();
  }

  // A failed assertion leaves only this helper, not the test that called it.
  void Attach() { ASSERT_TRUE(pad_.Plug("Test Pad", 3, 5, 1, SDL_JOYSTICK_TYPE_UNKNOWN)) << SDL_GetError(); }
  void Detach() { pad_.Unplug(); }

  // Looks the joystick up by name, because other joysticks on the machine may take places in the
  // table. Gives the first match, or -1 when there is none.
  int32_t FindJoystick(const char* wanted = "Test Pad") {
    for (int32_t i = 0; i < in_.GetDeviceCount(); ++i) {
      const char* name = nullptr;
      if (in_.GetDeviceType(i) == kDeviceJoystick && in_.GetDeviceInfo(i, nullptr, &name, nullptr, nullptr, nullptr) &&
          std::strcmp(name, wanted) == 0)
        return i;
    }
    return -1;
  }

  testsupport::VirtualPad pad_;
  CInputEx in_;
};

}  // namespace

TEST_F(SdlInputTest, VirtualJoystickEnumeratesAndReads) {
  const int32_t found = in_.EnumerateDevices();
  // The joystick, the mouse and the keyboard make three. Real joysticks may add more, so the test
  // counts back from the end of the table.
  ASSERT_GE(found, 3);
  EXPECT_EQ(in_.GetDeviceType(found - 1), kDeviceKeyboard) << "keyboards come last";
  EXPECT_EQ(in_.GetDeviceType(found - 2), kDeviceMouse);
  const int32_t pad = FindJoystick();
  ASSERT_GE(pad, 0);
  EXPECT_EQ(in_.GetAxisCount(pad), 3);
  EXPECT_EQ(in_.GetButtonCount(pad), 5);
  EXPECT_EQ(in_.GetPOVCount(pad), 1);
  EXPECT_FALSE(in_.HasForceFeedback(pad));

  ASSERT_EQ(in_.CreateDevice(pad, true, true, false, true), pad);
  ASSERT_TRUE(in_.SetAxisRange(pad, -128, 128));
  EXPECT_FALSE(gInputDevices[pad].softwareRange) << "the device layer applies the range itself";
  ASSERT_TRUE(in_.SetDeadZone(pad, 100));

  ASSERT_TRUE(in_.UpdateDevice(pad));
  EXPECT_EQ(in_.GetAxisX(pad), 0) << "a centred stick reads the centre";
  EXPECT_EQ(in_.GetPOV(pad, 0), 0xFFFFFFFFu) << "a centred hat is not north";

  // With the range -128 to 128, a full 32767 reads 128 and the half-way 16384 reads about 64. Y
  // goes to its lowest value and still reads 128, because its sign is turned.
  SDL_JoystickSetVirtualAxis(pad_.handle, 0, 32767);
  SDL_JoystickSetVirtualAxis(pad_.handle, 1, -32768);
  SDL_JoystickSetVirtualAxis(pad_.handle, 2, 16384);
  SDL_JoystickSetVirtualButton(pad_.handle, 3, SDL_PRESSED);
  SDL_JoystickSetVirtualHat(pad_.handle, 0, SDL_HAT_RIGHT);
  ASSERT_TRUE(in_.UpdateDevice(pad));
  EXPECT_EQ(in_.GetAxisX(pad), 128);
  EXPECT_EQ(in_.GetAxisY(pad), 128) << "Y is read negated";
  EXPECT_NEAR(in_.GetAxisZ(pad), 64, 1);
  EXPECT_TRUE(in_.IsButtonDown(pad, 3));
  EXPECT_FALSE(in_.IsButtonDown(pad, 2));
  // Hat directions are in hundredths of a degree clockwise from north: right is 9000 and up-left
  // is 31500. A centred hat gives 0xFFFFFFFF, since 0 would mean north.
  EXPECT_EQ(in_.GetPOV(pad, 0), 9000u);
  SDL_JoystickSetVirtualHat(pad_.handle, 0, SDL_HAT_LEFTUP);
  ASSERT_TRUE(in_.UpdateDevice(pad));
  EXPECT_EQ(in_.GetPOV(pad, 0), 31500u);
}

TEST_F(SdlInputTest, APadWithAMappingReadsInTheStandardLayout) {
  // A second pad beside the fixture's unmapped one, so both ways of reading are seen in one table.
  testsupport::VirtualPad mapped;
  // Its own order of buttons and axes is that of SDL's virtual pads: the mapping gives the layout.
  ASSERT_TRUE(mapped.Plug("Mapped Pad", 6, 15, 0)) << SDL_GetError();
  in_.EnumerateDevices();
  const int32_t pad = FindJoystick("Mapped Pad");
  ASSERT_GE(pad, 0);
  EXPECT_TRUE(in_.IsPad(pad));
  EXPECT_FALSE(in_.IsPad(FindJoystick())) << "a joystick without a mapping is read raw";
  EXPECT_EQ(in_.GetAxisCount(pad), 6);
  EXPECT_EQ(in_.GetButtonCount(pad), static_cast<int32_t>(input::kPadButtonCount));
  ASSERT_EQ(in_.CreateDevice(pad, true, true, false, true), pad);
  ASSERT_TRUE(in_.SetAxisRange(pad, -128, 128));
  ASSERT_TRUE(in_.SetDeadZone(pad, 100));
  // A released trigger sits at the low end of its axis. Scaled like a stick it would read -128,
  // but on a mapped pad it has to read 0, and a full pull reads 128.
  SDL_JoystickSetVirtualAxis(mapped.handle, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
  ASSERT_TRUE(in_.UpdateDevice(pad));
  EXPECT_EQ(in_.GetAxisZ(pad), 0) << "a trigger at rest reads the centre";
  EXPECT_EQ(in_.GetAxisRz(pad), 0);

  SDL_JoystickSetVirtualAxis(mapped.handle, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  SDL_JoystickSetVirtualAxis(mapped.handle, SDL_CONTROLLER_AXIS_RIGHTX, -32768);
  SDL_JoystickSetVirtualButton(mapped.handle, SDL_CONTROLLER_BUTTON_START, SDL_PRESSED);
  SDL_JoystickSetVirtualButton(mapped.handle, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_PRESSED);
  ASSERT_TRUE(in_.UpdateDevice(pad));
  EXPECT_EQ(in_.GetAxisRz(pad), 128) << "the right trigger is Rz";
  EXPECT_EQ(in_.GetAxisRx(pad), -128) << "the right stick is Rx and Ry";
  EXPECT_TRUE(in_.IsButtonDown(pad, input::kPadStart));
  EXPECT_TRUE(in_.IsButtonDown(pad, input::kPadLeft));
  EXPECT_FALSE(in_.IsButtonDown(pad, input::kPadA));
}

// Plugging is seen through SDL's device events, which the window's pump hands to the input layer.
TEST_F(SdlInputTest, JoysticksPluggedInLaterJoinTheTableOnce) {
  auto pump = [] {
    SDL_Event e;
    while (SDL_PollEvent(&e)) input::ProcessEvent(e);
  };
  const int32_t found = in_.EnumerateDevices();
  // Clears the events left from attaching the fixture's joystick. It is already in the table, so
  // they must not add it a second time.
  pump();
  EXPECT_EQ(in_.AddAttachedDevices(), 0) << "nothing was plugged in";
  testsupport::VirtualPad later;
  ASSERT_TRUE(later.Plug("Later Pad", 6, 15, 0)) << SDL_GetError();
  EXPECT_EQ(in_.AddAttachedDevices(), 0) << "not yet pumped";
  pump();
  EXPECT_EQ(in_.AddAttachedDevices(), 1);
  EXPECT_EQ(in_.GetDeviceCount(), found + 1);
  // A new joystick is added at the end, so the indices handed out before stay valid.
  EXPECT_EQ(FindJoystick("Later Pad"), found);
  EXPECT_TRUE(in_.IsPad(found));
  EXPECT_TRUE(in_.IsAttached(found));
  EXPECT_EQ(in_.AddAttachedDevices(), 0);
  // Plugged out and in again, it is the same pad: its record stays the one it had.
  later.Unplug();
  pump();
  EXPECT_EQ(in_.AddAttachedDevices(), 0);
  EXPECT_FALSE(in_.IsAttached(found));
  ASSERT_TRUE(later.Plug("Later Pad", 6, 15, 0)) << SDL_GetError();
  pump();
  // The result counts new records only. A returning pad gives 0, and IsAttached is what shows that
  // it is back.
  EXPECT_EQ(in_.AddAttachedDevices(), 0);
  EXPECT_EQ(in_.GetDeviceCount(), found + 1);
  EXPECT_TRUE(in_.IsAttached(found));
}

TEST_F(SdlInputTest, UnpluggedJoystickReadsZerosAndComesBack) {
  in_.EnumerateDevices();
  const int32_t pad = FindJoystick();
  ASSERT_GE(pad, 0);
  ASSERT_EQ(in_.CreateDevice(pad, true, true, false, true), pad);
  SDL_JoystickSetVirtualButton(pad_.handle, 1, SDL_PRESSED);
  ASSERT_TRUE(in_.UpdateDevice(pad));
  EXPECT_TRUE(in_.IsButtonDown(pad, 1));

  Detach();
  // No events are pumped in this test: UpdateDevice itself must notice that the joystick is gone,
  // and the button held until then must read as released.
  EXPECT_FALSE(in_.UpdateDevice(pad));
  EXPECT_FALSE(in_.IsButtonDown(pad, 1));

  Attach();
  // Plugging in again creates a new virtual device, so the button has to be pressed again on the
  // new handle.
  SDL_JoystickSetVirtualButton(pad_.handle, 1, SDL_PRESSED);
  EXPECT_TRUE(in_.UpdateDevice(pad)) << "the same joystick is taken again";
  EXPECT_TRUE(in_.IsButtonDown(pad, 1));
}

TEST_F(SdlInputTest, PushedKeyEventsReachTheKeyboardState) {
  in_.EnumerateDevices();
  int32_t keyboard = -1;
  for (int32_t i = 0; i < in_.GetDeviceCount(); ++i)
    if (in_.GetDeviceType(i) == kDeviceKeyboard) keyboard = i;
  ASSERT_GE(keyboard, 0);
  ASSERT_EQ(in_.CreateDevice(keyboard, true, true, true, true), keyboard);

  auto push = [](Uint32 type, SDL_Scancode scancode) {
    SDL_Event e;
    // SDL_Event is a union, and clearing it keeps the fields not set here from holding stray
    // values.
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.key.keysym.scancode = scancode;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  };
  // The window's pump hands every event it takes to the input layer.
  os::SetEventObserver(&input::ProcessEvent);
  auto pump = [] {
    os::Message message;
    // The body is empty because taking a message is enough: the observer is called for each event
    // on the way.
    while (os::PeekMessage(message)) {
    }
  };
  push(SDL_KEYDOWN, SDL_SCANCODE_A);
  push(SDL_KEYDOWN, SDL_SCANCODE_LEFT);
  pump();
  ASSERT_TRUE(in_.UpdateDevice(keyboard));
  EXPECT_TRUE(in_.IsButtonDown(keyboard, 0x1E));
  EXPECT_TRUE(in_.IsButtonDown(keyboard, 0xCB));
  // 0x10 is the Q position. It must stay up, which shows that A was matched by its place on the
  // keyboard.
  EXPECT_FALSE(in_.IsButtonDown(keyboard, 0x10));

  push(SDL_KEYUP, SDL_SCANCODE_A);
  pump();
  ASSERT_TRUE(in_.UpdateDevice(keyboard));
  EXPECT_FALSE(in_.IsButtonDown(keyboard, 0x1E));
  EXPECT_TRUE(in_.IsButtonDown(keyboard, 0xCB));

  // The left arrow is still held and never gets a key-up event, as happens when a window loses the
  // focus in mid-press.
  os::PostFocusChange(false);
  pump();
  // The observer is global, so it is removed before the next test.
  os::SetEventObserver(nullptr);
  ASSERT_TRUE(in_.UpdateDevice(keyboard));
  EXPECT_FALSE(in_.IsButtonDown(keyboard, 0xCB)) << "losing the focus releases every key";
}

TEST_F(SdlInputTest, MouseReadsMotionAndButtons) {
  in_.EnumerateDevices();
  int32_t mouse = -1;
  for (int32_t i = 0; i < in_.GetDeviceCount(); ++i)
    if (in_.GetDeviceType(i) == kDeviceMouse) mouse = i;
  ASSERT_GE(mouse, 0);
  ASSERT_EQ(in_.CreateDevice(mouse, false, false, true, false), mouse);
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 100;
  e.motion.y = 50;
  e.motion.xrel = 7;
  e.motion.yrel = -3;
  // The same motion is sent twice to show that it adds up between reads: 7 + 7 gives 14, and -3 -
  // 3 gives -6, which reads as 6 because Y is negated. The second UpdateDevice finds no new motion
  // and gives 0.
  input::ProcessEvent(e);
  input::ProcessEvent(e);
  std::memset(&e, 0, sizeof e);
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  input::ProcessEvent(e);
  ASSERT_TRUE(in_.UpdateDevice(mouse));
  EXPECT_EQ(in_.GetAxisX(mouse), 14) << "relative axes give the motion since the last read";
  EXPECT_EQ(in_.GetAxisY(mouse), 6);
  EXPECT_TRUE(in_.IsButtonDown(mouse, 1)) << "the right button is the second";
  EXPECT_FALSE(in_.IsButtonDown(mouse, 0));
  ASSERT_TRUE(in_.UpdateDevice(mouse));
  EXPECT_EQ(in_.GetAxisX(mouse), 0);
  input::ReleaseAllKeys();
}

TEST_F(SdlInputTest, DeviceIdentitiesStayTheSameFromRunToRun) {
  in_.EnumerateDevices();
  const int32_t pad = FindJoystick();
  ASSERT_GE(pad, 0);
  const input::Guid padIdentity = gInputDevices[pad].instanceGuid;
  const input::Guid keyboardIdentity = gInputDevices[in_.GetDeviceCount() - 1].instanceGuid;
  EXPECT_FALSE(padIdentity == keyboardIdentity);
  // Unplugged and plugged again, as in a later run: the same identities come back.
  Detach();
  Attach();
  CInputEx again;
  ASSERT_TRUE(again.CheckVersion("v1.00.03"));
  ASSERT_TRUE(again.Initialize(&again, &again));
  // The search below starts at the count from before the new enumeration, so a record that was
  // already in the table cannot pass for a newly found one.
  const int32_t first = again.GetDeviceCount();
  again.EnumerateDevices();
  bool padFound = false;
  for (int32_t i = first; i < again.GetDeviceCount(); ++i)
    padFound = padFound || gInputDevices[i].instanceGuid == padIdentity;
  EXPECT_TRUE(padFound);
  EXPECT_TRUE(gInputDevices[again.GetDeviceCount() - 1].instanceGuid == keyboardIdentity);
}

// SDL gives its virtual joysticks mappings of its own, so the file is checked on a pad that is
// not plugged in: what SDL knows of it once the input library has started.
TEST(SdlPadMappingTest, ThePlayersMappingFileReachesSdl) {
  ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  constexpr char kGuid[] = "03000000aa1200003412000001010000";
  const testsupport::TempDir dir;
  const std::string file = (dir.Path() / "gamecontrollerdb.txt").string();
  // The stream is a temporary that closes at the end of this statement, so the file is complete on
  // disk before the library reads it.
  std::ofstream(file) << "# the player's own mappings\n"
                      << kGuid << ",Odd Pad,a:b3,b:b2,start:b0,leftx:a0,lefty:a1,platform:Linux,\n";
  // The path must be set before Initialize, which is when the file is read.
  input::SetPadMappingFile(file);
  {
    // The inner block destroys the input object before SDL_Quit.
    CInputEx in;
    ASSERT_TRUE(in.CheckVersion("v1.00.03"));
    ASSERT_TRUE(in.Initialize(&in, &in));
    char* mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(kGuid));
    ASSERT_NE(mapping, nullptr) << "the file's mapping is known";
    EXPECT_NE(std::string(mapping).find("a:b3"), std::string::npos) << mapping;
    // SDL allocates the mapping string and leaves it to the caller to free.
    SDL_free(mapping);
  }
  input::SetPadMappingFile("");
  SDL_Quit();
}
