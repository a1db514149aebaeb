/*
 * Exercises CInputEx from the version check to change reports, with scripted specs playing the
 * hardware. A typical test builds specs, installs them with ScopedFakeInput, gets an object from
 * StartedInput, enumerates, creates devices by table index, then alternates edits of a spec with
 * UpdateDevice and the getters. The specs are shared pointers, so the test can also read back what
 * the library told a device. The device table, the layer pointer and its reference count are
 * globals that outlast a single object. The fake is declared before the CInputEx object, so it is
 * destroyed after it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "input/FakeInputSystem.h"
#include "input/lib/CInputEx.h"

using testsupport::FakeDeviceSpec;
using testsupport::ScopedFakeInput;

namespace {

int gWindow;  // any non-null handles do for the library
void* const kInstance = &gWindow;
void* const kWindow = &gWindow;

// Uses EXPECT rather than ASSERT because a fatal gtest assertion needs a function returning void.
// A failed step is therefore recorded and the object is still returned.
std::unique_ptr<CInputEx> StartedInput() {
  auto in = std::make_unique<CInputEx>();
  EXPECT_TRUE(in->CheckVersion("v1.00.03"));
  EXPECT_TRUE(in->Initialize(kInstance, kWindow));
  return in;
}

}  // namespace

TEST(CInputExTest, VersionCheckGuardsInitialize) {
  ScopedFakeInput fake({});
  struct Case {
    const char* text;
    bool accepted;
  };
  // The version's eight characters are followed by 'x' and no terminator, so a match on a mere
  // prefix would wrongly accept it, and a search for the terminator would run off the array.
  const char noNul[9] = {'v', '1', '.', '0', '0', '.', '0', '3', 'x'};
  const std::vector<Case> cases = {{"v1.00.03", true}, {"v1.00.04", false}, {noNul, false}, {nullptr, false}};
  for (const Case& c : cases) {
    // A new object for each case keeps an earlier accepted version from unlocking a later one.
    CInputEx in;
    EXPECT_FALSE(in.Initialize(kInstance, kWindow)) << "before the check";
    EXPECT_EQ(in.CheckVersion(c.text), c.accepted);
    EXPECT_EQ(in.Initialize(kInstance, kWindow), c.accepted);
  }
  // A text shorter than the version is compared up to its own end, never past it.
  for (const char* shorter : {"v1", ""}) {
    // The block holds the text and its terminator and nothing more, 3 bytes for "v1" and 1 for "",
    // so a memory checker can catch a read beyond the end.
    const std::unique_ptr<char[]> exact(new char[std::strlen(shorter) + 1]);
    std::strcpy(exact.get(), shorter);
    EXPECT_FALSE(CInputEx().CheckVersion(exact.get())) << shorter;
  }
  CInputEx in;
  ASSERT_TRUE(in.CheckVersion("v1.00.03"));
  // With the version already accepted, a null handle is the sole reason left for each refusal.
  EXPECT_FALSE(in.Initialize(kInstance, nullptr));
  EXPECT_FALSE(in.Initialize(nullptr, kWindow));
}

TEST(CInputExTest, DeviceLayerIsSharedAndReleasedByTheLastObject) {
  int made = 0;
  // The factory captures a local counter by reference, so it must be uninstalled before the test
  // returns.
  input::SetSystemFactory([&made] {
    ++made;
    return std::make_unique<testsupport::FakeInputSystem>(std::vector<std::shared_ptr<FakeDeviceSpec>>{});
  });
  {
    auto first = StartedInput();
    EXPECT_TRUE(first->CreateDirectInput());
    {
      auto second = StartedInput();
      // Two live objects but one factory call: the second Initialize reuses the layer made for the
      // first.
      EXPECT_EQ(made, 1);
    }
    EXPECT_NE(gDirectInput, nullptr) << "the first object still holds the layer";
  }
  EXPECT_EQ(gDirectInput, nullptr);
  EXPECT_EQ(gDirectInputRefs, 0);
  {
    // An object that never initialised holds no reference, so its destructor must not take the
    // count below zero.
    CInputEx neverStarted;
  }
  EXPECT_EQ(gDirectInputRefs, 0);
  input::SetSystemFactory(nullptr);
}

TEST(CInputExTest, EnumeratesJoysticksThenMiceThenKeyboards) {
  // This joystick is listed but cannot be opened, so four listed devices give a count of three.
  auto refused = testsupport::FakeJoystick(50, "Refused");
  refused->openFails = true;
  // The specs are listed in the reverse of the expected class order, so the result cannot come
  // from list order.
  ScopedFakeInput fake({testsupport::FakeKeyboard(), testsupport::FakeMouse(), testsupport::FakeJoystick(10, "Pad"),
                        refused});
  auto in = StartedInput();
  EXPECT_EQ(in->EnumerateDevices(), 3);
  EXPECT_EQ(in->GetDeviceCount(), 3);
  EXPECT_EQ(in->GetDeviceType(0), 3);
  EXPECT_EQ(in->GetDeviceType(1), 2);
  EXPECT_EQ(in->GetDeviceType(2), 1);
  // Indexes 3 and -1 lie just outside the three records and give type 0, which no real record has
  // here.
  EXPECT_EQ(in->GetDeviceType(3), 0);
  EXPECT_EQ(in->GetDeviceType(-1), 0);
  const char* name = nullptr;
  const input::Guid* product = nullptr;
  ASSERT_TRUE(in->GetDeviceInfo(0, &product, &name, nullptr, nullptr, nullptr));
  EXPECT_STREQ(name, "Pad");
  // FakeJoystick adds 100 to its seed for the product, so seed 10 gives MakeGuid(110). The null
  // arguments above show that unwanted outputs may be left out.
  EXPECT_EQ(*product, testsupport::MakeGuid(110));
  EXPECT_FALSE(in->GetDeviceInfo(3, &product, &name, nullptr, nullptr, nullptr));
  EXPECT_EQ(in->GetButtonCount(0), 4);
  EXPECT_EQ(in->GetPOVCount(0), 1);
  EXPECT_EQ(in->GetAxisCount(0), 2);
  // The table is never cleared by enumeration: a second pass appends the devices again.
  EXPECT_EQ(in->EnumerateDevices(), 3);
  EXPECT_EQ(in->GetDeviceCount(), 6);
}

// The return value and the table size differ here. The two joysticks leave records at indexes 0
// and 1 but count as nothing, so the keyboard sits at index 2 and the call returns 1.
TEST(CInputExTest, FailedCapabilitiesEndTheClassWithNothingCounted) {
  auto broken = testsupport::FakeJoystick(10, "Broken");
  broken->capsFail = true;
  ScopedFakeInput fake({broken, testsupport::FakeJoystick(20, "Next"), testsupport::FakeKeyboard()});
  auto in = StartedInput();
  EXPECT_EQ(in->EnumerateDevices(), 1);
  EXPECT_EQ(in->GetDeviceCount(), 3) << "records already added stay in the table";
  EXPECT_EQ(in->GetDeviceType(2), 1);
}

TEST(CInputExTest, DataFormatPlacesEveryObjectAndCapsWhatDoesNotFit) {
  // With the extras below, the stick has 300 buttons, 3 sliders and 5 hats, each above its limit
  // of 256, 2 and 4.
  auto big = testsupport::FakeJoystick(10, "Big", 300);
  for (int i = 0; i < 3; ++i) big->objects.push_back({input::ObjectKind::Slider, 0});
  for (int i = 0; i < 4; ++i) big->objects.push_back({input::ObjectKind::Pov, 0});
  big->objects.push_back({input::ObjectKind::AxisRz, 0});
  big->caps.povs = 5;
  auto keyboard = testsupport::FakeKeyboard();
  ScopedFakeInput fake({big, keyboard});
  auto in = StartedInput();
  ASSERT_EQ(in->EnumerateDevices(), 2);
  ASSERT_EQ(in->CreateDevice(0, true, true, false, true), 0);
  // The size is 48 bytes of axes, sliders and hats plus 256 one-byte buttons, 304 in all.
  EXPECT_EQ(big->format.dataSize, 304u);
  EXPECT_TRUE(big->format.absoluteAxes);
  const InputDeviceRecord& r = gInputDevices[0];
  EXPECT_EQ(r.sliderCount, 2);
  EXPECT_EQ(r.povCount, 4);
  EXPECT_EQ(r.buttonCount, 256);
  EXPECT_EQ(in->GetButtonCount(0), 256);
  EXPECT_EQ(in->GetPOVCount(0), 4);
  // Axes, sliders and hats take four bytes each at fixed places. Rz keeps offset 20 although the
  // axes between Y and Rz are missing, and the objects come out grouped by kind, not in the order
  // the device lists them.
  std::vector<std::pair<input::ObjectKind, uint32_t>> expected = {
      {input::ObjectKind::AxisX, 0}, {input::ObjectKind::AxisY, 4}, {input::ObjectKind::AxisRz, 20},
      {input::ObjectKind::Slider, 24}, {input::ObjectKind::Slider, 28}};
  for (uint32_t n = 0; n < 4; ++n) expected.push_back({input::ObjectKind::Pov, 32 + 4 * n});
  for (uint32_t n = 0; n < 256; ++n) expected.push_back({input::ObjectKind::Button, 48 + n});
  ASSERT_EQ(big->format.objects.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(big->format.objects[i].kind, expected[i].first) << i;
    EXPECT_EQ(big->format.objects[i].offset, expected[i].second) << i;
  }
  ASSERT_EQ(in->CreateDevice(1, true, true, true, true), 1);
  ASSERT_FALSE(keyboard->format.objects.empty());
  EXPECT_EQ(keyboard->format.objects.front().kind, input::ObjectKind::Key);
  // The first fake key has code 1, so it lands at 48 + 1 = 49 and byte 48 stays unused. Keys are
  // placed by code, not by position in the list.
  EXPECT_EQ(keyboard->format.objects.front().offset, 48u + 1);
  EXPECT_EQ(in->GetButtonCode(1, 0), 1u) << "a keyboard gives the scan code of its n-th key";
  EXPECT_EQ(in->GetButtonCode(0, 7), 7u) << "other devices give n";
  EXPECT_EQ(in->GetButtonCode(0, 256), 0u);
}

TEST(CInputExTest, RefusedFormatOrCooperationFailsTheCreation) {
  auto badFormat = testsupport::FakeJoystick(10, "BadFormat");
  badFormat->formatResult = input::Result::Failed;
  auto badLevel = testsupport::FakeJoystick(20, "BadLevel");
  badLevel->cooperativeResult = input::Result::Failed;
  ScopedFakeInput fake({badFormat, badLevel});
  auto in = StartedInput();
  ASSERT_EQ(in->EnumerateDevices(), 2);
  EXPECT_EQ(in->CreateDevice(0, true, true, false, true), -1);
  // A failed creation still leaves something to delete: DeleteDevice succeeds once below and then
  // reports false. Until then the index counts as created, yet it has no device to read.
  EXPECT_TRUE(in->IsDeviceCreated(0)) << "the object stays without a device";
  EXPECT_FALSE(in->UpdateDevice(0));
  EXPECT_EQ(in->GetDevice(0), nullptr);
  EXPECT_EQ(in->CreateDevice(1, true, true, false, true), -1);
  // Index 7 is past the two enumerated records.
  EXPECT_EQ(in->CreateDevice(7, true, true, false, true), -1);
  EXPECT_FALSE(in->IsDeviceCreated(7));
  EXPECT_TRUE(in->DeleteDevice(0));
  EXPECT_FALSE(in->DeleteDevice(0));
}

TEST(CInputExTest, SoftwareRangeAndDeadZoneWhenTheDeviceRefuses) {
  auto stick = testsupport::FakeJoystick(10, "Stick");
  stick->rangeResult = input::Result::Unsupported;
  stick->getRangeResult = input::Result::Failed;
  stick->deadZoneResult = input::Result::Unsupported;
  ScopedFakeInput fake({stick});
  auto in = StartedInput();
  ASSERT_EQ(in->EnumerateDevices(), 1);
  ASSERT_EQ(in->CreateDevice(0, true, true, false, true), 0);
  ASSERT_TRUE(in->SetAxisRange(0, -128, 128));
  // This refers to the live table entry, so the dead zone flag set further down shows through it
  // as well.
  const InputDeviceRecord& r = gInputDevices[0];
  EXPECT_TRUE(r.softwareRange);
  EXPECT_EQ(r.centreValue, 0);
  struct Case {
    int32_t raw, expected;
  };
  // The raw span 0 to 65535 is mapped onto -128 to 128. For 49152, -128 + 256 * 49152 / 65535 is
  // about 64.003, which reads as 64.
  for (const Case& c : std::vector<Case>{{0, -128}, {65535, 128}, {49152, 64}}) {
    stick->SetAxis(0, c.raw);
    ASSERT_TRUE(in->UpdateDevice(0));
    EXPECT_EQ(in->GetAxisX(0), c.expected) << c.raw;
  }
  ASSERT_TRUE(in->SetDeadZone(0, 10));
  EXPECT_TRUE(r.softwareDeadZone);
  // A centred stick reads the centre, and Y does not negate it.
  stick->SetAxis(0, 32768);
  // Raw 34768 scales to about 7.8, close enough to the centre for a dead zone of 10 to read it as
  // 0.
  stick->SetAxis(1, 32768 + 2000);
  ASSERT_TRUE(in->UpdateDevice(0));
  EXPECT_EQ(in->GetAxisX(0), 0);
  EXPECT_EQ(in->GetAxisY(0), 0);
  stick->SetAxis(1, 0);
  ASSERT_TRUE(in->UpdateDevice(0));
  // Raw 0 scales to -128, and the sign change makes it 128.
  EXPECT_EQ(in->GetAxisY(0), 128) << "Y reads negated outside the dead zone";
  EXPECT_EQ(in->GetAxisZ(0), 0) << "a missing axis reads the centre";
}

TEST(CInputExTest, LostInputIsRegainedAndUnreadableDevicesReadZeros) {
  auto stick = testsupport::FakeJoystick(10, "Stick");
  ScopedFakeInput fake({stick});
  auto in = StartedInput();
  ASSERT_EQ(in->EnumerateDevices(), 1);
  ASSERT_EQ(in->CreateDevice(0, true, true, false, true), 0);
  stick->SetButton(3, true);

  // One scripted answer is used up by the first poll and later polls succeed. The button must be
  // read in this same update, after a single acquire.
  stick->pollResults = {input::Result::NotAcquired};
  EXPECT_TRUE(in->UpdateDevice(0));
  EXPECT_TRUE(in->IsButtonDown(0, 3));
  EXPECT_EQ(stick->acquires, 1);

  // Here the poll succeeds and the read itself loses the input, so the library must acquire and
  // read again within the same call.
  stick->stateResults = {input::Result::InputLost};
  EXPECT_TRUE(in->UpdateDevice(0));
  EXPECT_TRUE(in->IsButtonDown(0, 3));
  EXPECT_EQ(stick->acquires, 2);

  // An error other than lost input brings no new acquire. The update returns true, but button 3,
  // still held in the spec, reads as up.
  stick->stateResults = {input::Result::Failed};
  EXPECT_TRUE(in->UpdateDevice(0)) << "another error still counts as a read";
  EXPECT_FALSE(in->IsButtonDown(0, 3));

  stick->acquireFails = true;
  stick->pollResults = {input::Result::InputLost};
  EXPECT_FALSE(in->UpdateDevice(0));
  EXPECT_FALSE(in->IsButtonDown(0, 3));
  // The spec's hat is centred, so a 0 here shows that the stored state was zeroed rather than kept
  // from an earlier read.
  EXPECT_EQ(in->GetPOV(0, 0), 0u);

  EXPECT_FALSE(in->IsButtonDown(0, 256));
  // The cast gives 4294967295, which checks that a huge index is refused and not wrapped into the
  // table.
  EXPECT_FALSE(in->IsButtonDown(0, static_cast<uint32_t>(-1)));
  EXPECT_EQ(in->GetSlider(0, 0), 0) << "n equal to the slider count";
}

TEST(CInputExTest, ChangeCallbackReportsInStateOrder) {
  struct Change {
    int32_t device, kind, sub;
    uint32_t user;
  };
  // The callback lambda has no captures, so it can reach the list only because the list is static.
  // It is cleared first, since a static survives a repeated run of the test.
  static std::vector<Change> changes;
  changes.clear();
  auto stick = testsupport::FakeJoystick(10, "Stick");
  stick->objects.push_back({input::ObjectKind::Slider, 0});
  ScopedFakeInput fake({stick});
  auto in = StartedInput();
  ASSERT_EQ(in->EnumerateDevices(), 1);
  EXPECT_FALSE(in->UpdateDevice(0)) << "no device object yet";
  ASSERT_EQ(in->CreateDevice(0, true, true, false, true), 0);
  in->SetChangeCallback(
      0, [](int32_t device, int32_t kind, int32_t sub, const void*, uint32_t user) {
        changes.push_back({device, kind, sub, user});
      },
      77, true);
  // The edits are made in a different order from the expected reports, so the order seen below
  // comes from the library's walk through the state.
  stick->SetButton(2, true);
  stick->SetPov(0, 9000);
  stick->SetAxis(1, 5);
  stick->PutU32(24, 9);
  ASSERT_TRUE(in->UpdateDevice(0));
  std::vector<std::tuple<int32_t, int32_t>> seen;
  for (const Change& c : changes) {
    EXPECT_EQ(c.device, 0);
    EXPECT_EQ(c.user, 77u);
    seen.emplace_back(c.kind, c.sub);
  }
  // The changed bytes start at offsets 4, 24, 32 and 50 for the Y axis, slider, hat and button 2,
  // and the reports follow that order. The X axis stayed 0 and is not reported.
  EXPECT_EQ(seen, (std::vector<std::tuple<int32_t, int32_t>>{{1, 0}, {6, 0}, {7, 0}, {10, 2}}));
  changes.clear();
  ASSERT_TRUE(in->UpdateDevice(0));
  EXPECT_TRUE(changes.empty());
  // A null callback turns reports off, so the button change below updates the state silently.
  in->SetChangeCallback(0, nullptr, 0, true);
  stick->SetButton(2, false);
  ASSERT_TRUE(in->UpdateDevice(0));
  EXPECT_TRUE(changes.empty());
}
