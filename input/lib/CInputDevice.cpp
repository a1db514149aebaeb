/*
 * Lists the attached devices in a global table and reads an opened one into a fixed-layout state.
 * Enumeration opens each device just long enough to learn its capabilities and leaves it closed.
 * BuildDataFormat later reopens the record's device, counts its objects and tells it where to put
 * each value. From then on Update keeps the last state, reads a new one and reports the
 * differences. MakeDataFormat and DecodeState must agree on the byte offsets, as nothing else
 * links them.
 */
#include "input/lib/CInputDevice.h"

#include <algorithm>
#include <cstring>

#include "input/lib/CForceEffectManager.h"

namespace {

constexpr int32_t kMaxSliders = 2, kMaxPovs = 4, kMaxButtons = 256;

int32_t I32(const uint8_t* p) {
  return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// The axes take bytes 0 to 23, the sliders 24 to 31, the POVs 32 to 47, and the buttons or keys
// start at 48.
void DecodeState(const uint8_t* b, InputState& s) {
  int32_t* axes[] = {&s.x, &s.y, &s.z, &s.rx, &s.ry, &s.rz};
  for (int i = 0; i < 6; ++i) *axes[i] = I32(b + 4 * i);
  for (int i = 0; i < 2; ++i) s.sliders[i] = I32(b + 24 + 4 * i);
  for (int i = 0; i < 4; ++i) s.povs[i] = static_cast<uint32_t>(I32(b + 32 + 4 * i));
  std::memcpy(s.buttons, b + 48, sizeof s.buttons);
}

void CountObject(InputDeviceRecord& r, const input::DeviceObject& o) {
  using K = input::ObjectKind;
  switch (o.kind) {
    case K::AxisX: case K::AxisY: case K::AxisZ: case K::AxisRx: case K::AxisRy: case K::AxisRz:
      // Indexes by distance from AxisX, which relies on the six axis kinds being consecutive and
      // in this order in the enum.
      ++r.axisCounts[static_cast<int>(o.kind) - static_cast<int>(K::AxisX)];
      break;
    case K::Button:
      // A state holds 256 buttons, two sliders and four POVs; further objects are left unread.
      r.buttonCount = std::min(r.buttonCount + 1, kMaxButtons);
      break;
    case K::Slider:
      r.sliderCount = std::min(r.sliderCount + 1, kMaxSliders);
      break;
    case K::Pov:
      r.povCount = std::min(r.povCount + 1, kMaxPovs);
      break;
    case K::Key:
      // Keeps the key's own offset, so keyCodes is a packed list in the order the device names its
      // keys.
      if (r.keyCount < kMaxButtons && o.offset < 256) r.keyCodes[r.keyCount++] = o.offset;
      break;
  }
}

input::DataFormat MakeDataFormat(const InputDeviceRecord& r, bool absoluteAxes) {
  using K = input::ObjectKind;
  input::DataFormat f;
  f.absoluteAxes = absoluteAxes;
  f.dataSize = kInputStateSize;
  static constexpr K kAxes[] = {K::AxisX, K::AxisY, K::AxisZ, K::AxisRx, K::AxisRy, K::AxisRz};
  // A missing axis leaves its four bytes unused instead of moving the others up: Rz is at 20 even
  // on a device with no other axis.
  for (uint32_t i = 0; i < 6; ++i)
    if (r.axisCounts[i] >= 1) f.objects.push_back({kAxes[i], 4 * i});
  for (int32_t n = 0; n < r.sliderCount; ++n) f.objects.push_back({K::Slider, 24 + 4 * static_cast<uint32_t>(n)});
  for (int32_t n = 0; n < r.povCount; ++n) f.objects.push_back({K::Pov, 32 + 4 * static_cast<uint32_t>(n)});
  for (int32_t n = 0; n < r.buttonCount; ++n) f.objects.push_back({K::Button, 48 + static_cast<uint32_t>(n)});
  // Placed by key code, not by list position: code 30 goes to byte 78 and so reads back as
  // buttons[30].
  for (int32_t n = 0; n < r.keyCount; ++n) f.objects.push_back({K::Key, 48 + r.keyCodes[n]});
  return f;
}

bool NeedsAcquire(input::Result r) { return r == input::Result::InputLost || r == input::Result::NotAcquired; }

}  // namespace

CInputDevice::CInputDevice(int32_t index) : index_(index) { Reset(); }

CInputDevice::~CInputDevice() {
  InputDeviceRecord* record = DeviceRecord(index_);
  if (!record) return;
  // The effect manager holds a bare pointer to the device and unloads its effects when destroyed,
  // so it has to go first.
  record->effectManager.reset();
  ReleaseDevice();
}

// Clearing enumerated_ lets the next Enumerate search again. The index and the two states are left
// as they are.
void CInputDevice::Reset() {
  notify_ = false;
  enumerated_ = false;
  found_ = 0;
  user_ = 0;
  callback_ = nullptr;
}

int32_t CInputDevice::Enumerate() { return 0; }

int32_t CInputKeyboard::Enumerate() { return EnumerateClass(input::DeviceClass::Keyboard, kDeviceKeyboard); }
int32_t CInputMouse::Enumerate() { return EnumerateClass(input::DeviceClass::Mouse, kDeviceMouse); }
int32_t CInputJoystick::Enumerate() { return EnumerateClass(input::DeviceClass::Joystick, kDeviceJoystick); }
int32_t CInputJoystick::EnumerateNew() {
  return EnumerateClass(input::DeviceClass::Joystick, kDeviceJoystick, true);
}

int32_t CInputDevice::EnumerateClass(input::DeviceClass deviceClass, int32_t type, bool newOnly) {
  // A repeated call returns the first count without adding the same devices twice.
  if (enumerated_) return found_;
  enumerated_ = true;
  found_ = 0;
  if (!gDirectInput) return 0;
  const size_t first = gInputDevices.size();
  for (const input::DeviceInstance& instance : gDirectInput->EnumDevices(deviceClass)) {
    const auto known = [&](const InputDeviceRecord& k) { return k.instanceGuid == instance.instance; };
    if (newOnly && std::any_of(gInputDevices.begin(), gInputDevices.end(), known)) continue;
    InputDeviceRecord r;
    r.instanceGuid = instance.instance;
    std::strncpy(r.instanceName, instance.instanceName.c_str(), sizeof r.instanceName - 1);
    r.productGuid = instance.product;
    std::strncpy(r.productName, instance.productName.c_str(), sizeof r.productName - 1);
    r.forceFeedbackDriver = instance.forceFeedbackDriver;
    r.pad = instance.pad;
    r.device = gDirectInput->CreateDevice(instance.instance);
    // Ends the search at the first device that cannot be opened; those already added still get
    // their capabilities read below.
    if (!r.device) break;
    gInputDevices.push_back(std::move(r));
    ++gInputDeviceCount;
  }
  // After one failed read the later records only have their device closed, and the count returned
  // is 0 although the records stay in the table.
  bool capsRead = true;
  for (size_t i = first; i < gInputDevices.size(); ++i) {
    InputDeviceRecord& r = gInputDevices[i];
    if (capsRead) {
      r.type = type;
      capsRead = input::Succeeded(r.device->GetCapabilities(r.caps));
      r.caps.buttons = std::min<uint32_t>(r.caps.buttons, kMaxButtons);
      r.caps.povs = std::min<uint32_t>(r.caps.povs, kMaxPovs);
    }
    r.device.reset();
  }
  found_ = capsRead ? static_cast<int32_t>(gInputDevices.size() - first) : 0;
  return found_;
}

bool CInputDevice::BuildDataFormat(bool absoluteAxes) {
  InputDeviceRecord* r = DeviceRecord(index_);
  if (!r || !gDirectInput) return false;
  r->device = gDirectInput->CreateDevice(r->instanceGuid);
  if (!r->device) return false;
  // The record outlives the object, so counts from an earlier opening would otherwise add up with
  // the new ones.
  std::fill(std::begin(r->axisCounts), std::end(r->axisCounts), 0);
  r->buttonCount = r->sliderCount = r->keyCount = r->povCount = 0;
  std::fill(std::begin(r->keyCodes), std::end(r->keyCodes), 0u);
  std::vector<input::DeviceObject> objects;
  if (!input::Succeeded(r->device->EnumObjects(objects))) {
    ReleaseDevice();
    return false;
  }
  for (const auto& o : objects) CountObject(*r, o);
  if (r->device->SetDataFormat(MakeDataFormat(*r, absoluteAxes)) != input::Result::Ok) {
    ReleaseDevice();
    return false;
  }
  return true;
}

void CInputDevice::ReleaseDevice() {
  InputDeviceRecord* r = DeviceRecord(index_);
  if (!r || !r->device) return;
  // Let go before the last reference is dropped.
  r->device->Unacquire();
  r->device.reset();
}

bool CInputDevice::Update() {
  // Must come before the read, since NotifyChanges compares the two. A failed read zeroes the
  // current state, so a button held until then is reported as released.
  previous = current;
  const bool ok = Read();
  if (notify_ && callback_) NotifyChanges();
  return ok;
}

bool CInputDevice::Read() {
  InputDeviceRecord* r = DeviceRecord(index_);
  input::Device* device = r ? r->device.get() : nullptr;
  auto fail = [this] {
    current = {};
    return false;
  };
  if (!device) return fail();
  // A newly opened device is not acquired anywhere else in this class, so the first read normally
  // passes through here, as does one after the input was lost.
  if (NeedsAcquire(device->Poll())) {
    if (!input::Succeeded(device->Acquire()) || !input::Succeeded(device->Poll())) return fail();
  }
  uint8_t bytes[kInputStateSize];
  input::Result result = device->GetState(bytes, kInputStateSize);
  // Input can also be lost between the poll and this read; it is acquired again and retried once,
  // and a second failure makes the read fail.
  if (result == input::Result::InputLost) {
    if (!input::Succeeded(device->Acquire())) return fail();
    result = device->GetState(bytes, kInputStateSize);
    if (!input::Succeeded(result)) return fail();
  }
  if (!input::Succeeded(result)) {
    current = {};  // an unreadable device reads as zeros and still counts as read
    return true;
  }
  DecodeState(bytes, current);
  return true;
}

// Button numbers are state indexes, so for a keyboard they are key codes. The value pointers lead
// into current, which the next Update overwrites.
void CInputDevice::NotifyChanges() {
  const int32_t* now[] = {&current.x, &current.y, &current.z, &current.rx, &current.ry, &current.rz};
  const int32_t* before[] = {&previous.x, &previous.y, &previous.z, &previous.rx, &previous.ry, &previous.rz};
  for (int32_t kind = 0; kind < 6; ++kind)
    if (*now[kind] != *before[kind]) callback_(index_, kind, 0, now[kind], user_);
  for (int32_t n = 0; n < 2; ++n)
    if (current.sliders[n] != previous.sliders[n]) callback_(index_, 6, n, &current.sliders[n], user_);
  for (int32_t n = 0; n < 4; ++n)
    if (current.povs[n] != previous.povs[n]) callback_(index_, 7, n, &current.povs[n], user_);
  for (int32_t n = 0; n < 256; ++n)
    if (current.buttons[n] != previous.buttons[n]) callback_(index_, 10, n, &current.buttons[n], user_);
}

// With on false the callback is stored but stays silent.
void CInputDevice::SetChangeCallback(InputChangeCallback callback, uint32_t user, bool on) {
  if (!callback) {
    callback_ = nullptr;
    notify_ = false;
    return;
  }
  callback_ = callback;
  user_ = user;
  notify_ = on;
}
