/*
 * Gives callers one interface to all input devices, addressed by their index in the global device
 * table. The expected order is CheckVersion, Initialize, EnumerateDevices, CreateDevice, then
 * UpdateDevice before each round of getters, which only read the state it stored. This object owns
 * the per-device readers and the effect descriptions, while the table and the input layer are
 * globals, the layer being counted by references. Ranges and dead zones that a device refuses are
 * imitated here when an axis is read.
 */
#include "input/lib/CInputEx.h"

#include <algorithm>

#include <cstring>

#include "input/lib/CForceEffectManager.h"
#include "input/lib/KeyNames.h"

CInputExBase::CInputExBase() { gInputInstance = nullptr; }
CInputExBase::~CInputExBase() = default;

CInputEx::~CInputEx() {
  // The order matters: each reader's destructor looks up its record in the table to close the
  // device, so the readers go before the table, and both before the layer.
  devices_.clear();
  gInputDevices.clear();
  gInputDeviceCount = 0;
  // Only the references this object took are given back, so that another object's devices
  // never lose the layer under them.
  gDirectInputRefs -= directInputRefs_;
  if (directInputRefs_ > 0 && gDirectInputRefs <= 0) {
    gDirectInputRefs = 0;
    gDirectInput.reset();
  }
}

bool CInputEx::CheckVersion(const char* version) {
  // Up to the first NUL of either text: a shorter caller's text is not read past its end.
  if (!version || std::strncmp(version, kInputLibraryVersion, sizeof kInputLibraryVersion) != 0) return false;
  enabled_ = true;
  return true;
}

// Refused until CheckVersion has accepted the caller. The instance is stored even when the window
// is missing and the call fails.
bool CInputEx::Initialize(void* instance, void* window) {
  if (!enabled_) return false;
  gInputInstance = instance;
  window_ = window;
  if (!instance || !window) return false;
  return CreateDirectInput();
}

void* CInputEx::GetInstance() const { return gInputInstance; }

bool CInputEx::CreateDirectInput() {
  // Both counts rise before the layer is made, even if that fails, so the destructor gives back
  // exactly what was taken.
  ++gDirectInputRefs;
  ++directInputRefs_;
  if (gDirectInput) return true;
  gDirectInput = input::CreateSystem();
  return gDirectInput != nullptr;
}

CInputDevice* CInputEx::Object(int32_t index) {
  const auto it = devices_.find(index);
  return it == devices_.end() ? nullptr : it->second.get();
}

// Needs both a reader and an open device, as a reader can exist whose device failed to open.
InputDeviceRecord* CInputEx::OpenRecord(int32_t index) {
  if (!Object(index)) return nullptr;
  InputDeviceRecord* r = DeviceRecord(index);
  return r && r->device ? r : nullptr;
}

input::Device* CInputEx::GetDevice(int32_t index) {
  InputDeviceRecord* r = OpenRecord(index);
  return r ? r->device.get() : nullptr;
}

int32_t CInputEx::CreateDevice(int32_t index, bool absoluteAxes, bool exclusive, bool foreground,
                               bool forceFeedback) {
  // The old reader goes first: its destructor closes the record's device and effect manager, and
  // running it later would close the ones opened below.
  devices_.erase(index);
  InputDeviceRecord* r = DeviceRecord(index);
  if (!r) return -1;
  std::unique_ptr<CInputDevice> object;
  switch (r->type) {
    case kDeviceKeyboard: object = std::make_unique<CInputKeyboard>(index); break;
    case kDeviceMouse: object = std::make_unique<CInputMouse>(index); break;
    case kDeviceJoystick: object = std::make_unique<CInputJoystick>(index); break;
    default: return -1;
  }
  // The result is not needed here: a failure leaves the record without a device, which the last
  // check turns into -1.
  object->BuildDataFormat(absoluteAxes);
  if (forceFeedback && (r->caps.flags & input::kCapsForceFeedback))
    r->effectManager = std::make_unique<CForceEffectManager>(&effectFiles_, r->device.get());
  devices_[index] = std::move(object);
  // On -1 from here the reader stays in the map, so IsDeviceCreated answers true until
  // DeleteDevice.
  if (!r->device || r->device->SetCooperativeLevel(exclusive, foreground) != input::Result::Ok) return -1;
  return index;
}

bool CInputEx::DeleteDevice(int32_t index) { return devices_.erase(index) > 0; }

int32_t CInputEx::EnumerateDevices() {
  CInputJoystick joysticks(-1);
  CInputMouse mice(-1);
  CInputKeyboard keyboards(-1);
  // Run in a statement of its own so that joysticks come first in the table.
  const int32_t found = joysticks.Enumerate();
  return found + mice.Enumerate() + keyboards.Enumerate();
}

int32_t CInputEx::GetDeviceCount() { return gInputDeviceCount; }

bool CInputEx::IsPad(int32_t index) {
  const InputDeviceRecord* r = DeviceRecord(index);
  return r && r->pad;
}

// Looks only for joysticks, and only when the layer reports a change. New records go to the end,
// so the indexes already handed out keep their meaning.
int32_t CInputEx::AddAttachedDevices() {
  if (!gDirectInput || !gDirectInput->DevicesChanged()) return 0;
  CInputJoystick joysticks(-1);
  return joysticks.EnumerateNew();
}

bool CInputEx::IsAttached(int32_t index) {
  const InputDeviceRecord* r = DeviceRecord(index);
  if (!r || !gDirectInput) return false;
  // Keyboards and mice count as attached without a look; a joystick must appear in a fresh listing
  // with the same instance.
  if (r->type != kDeviceJoystick) return true;
  const auto listed = gDirectInput->EnumDevices(input::DeviceClass::Joystick);
  return std::any_of(listed.begin(), listed.end(),
                     [&](const input::DeviceInstance& d) { return d.instance == r->instanceGuid; });
}

bool CInputEx::IsDeviceCreated(int32_t index) { return Object(index) != nullptr; }

bool CInputEx::SetAutoCenter(int32_t index, bool on) {
  InputDeviceRecord* r = OpenRecord(index);
  if (!r) return false;
  // The setting is changed while the device is let go, and the device is acquired again whether or
  // not the change worked.
  r->device->Unacquire();
  const input::Result result = r->device->SetAutoCenter(on);
  r->device->Acquire();
  return input::Succeeded(result);
}

// Tries the device first. If it refuses, a linear mapping is stored for AxisValue. With a device
// range of 0 to 65535 and a request of -1000 to 1000, scale is 2000 / 65535, about 0.0305, offset
// is -1000 and the centre is 0, so a raw 65535 reads as 1000.
bool CInputEx::SetAxisRange(int32_t index, int32_t minimum, int32_t maximum) {
  InputDeviceRecord* r = OpenRecord(index);
  if (!r) return false;
  if (input::Succeeded(r->device->SetRange(minimum, maximum))) return true;
  int32_t deviceMin = 0, deviceMax = 65535;
  // Equal limits would make the scale below divide by zero, so the default range replaces them.
  if (!input::Succeeded(r->device->GetRange(deviceMin, deviceMax)) || deviceMin == deviceMax) {
    deviceMin = 0;
    deviceMax = 65535;
  }
  r->deviceMinimum = deviceMin;
  r->deviceMaximum = deviceMax;
  r->requestedMinimum = minimum;
  r->requestedMaximum = maximum;
  // The requested span is taken in 64 bits, since two int32_t limits can lie further apart than an
  // int32_t holds.
  r->scale = static_cast<float>(static_cast<int64_t>(maximum) - minimum) / static_cast<float>(deviceMax - deviceMin);
  r->offset = static_cast<float>(minimum) - static_cast<float>(deviceMin) * r->scale;
  r->centreValue = static_cast<int32_t>(minimum + (static_cast<int64_t>(maximum) - minimum) / 2);
  r->softwareRange = true;
  return true;
}

bool CInputEx::SetDeadZone(int32_t index, int32_t deadZone) {
  InputDeviceRecord* r = OpenRecord(index);
  if (!r) return false;
  // A negative zone is never sent to the device. Kept in software it matches no value, because
  // nothing is both at least 5 and at most -5.
  if (deadZone < 0 || r->device->SetDeadZone(static_cast<uint32_t>(deadZone)) != input::Result::Ok) {
    r->deadZone = deadZone;
    r->softwareDeadZone = true;
  }
  return true;
}

bool CInputEx::UpdateDevice(int32_t index) {
  CInputDevice* object = Object(index);
  return object && object->Update();
}

void CInputEx::SetChangeCallback(int32_t index, InputChangeCallback callback, uint32_t user, bool on) {
  if (CInputDevice* object = Object(index)) object->SetChangeCallback(callback, user, on);
}

bool CInputEx::ReservedSlot(uint32_t, uint32_t, uint32_t) { return false; }

int32_t CInputEx::GetDeviceType(int32_t index) {
  const InputDeviceRecord* r = DeviceRecord(index);
  return r ? r->type : 0;
}

// Each output is optional. The pointers lead into the table's record itself, so they must not be
// kept longer than it.
bool CInputEx::GetDeviceInfo(int32_t index, const input::Guid** productGuid, const char** productName,
                             const input::Guid** instanceGuid, const char** instanceName,
                             const input::Guid** forceFeedbackDriver) {
  const InputDeviceRecord* r = DeviceRecord(index);
  if (!r) return false;
  if (productGuid) *productGuid = &r->productGuid;
  if (productName) *productName = r->productName;
  if (instanceGuid) *instanceGuid = &r->instanceGuid;
  if (instanceName) *instanceName = r->instanceName;
  if (forceFeedbackDriver) *forceFeedbackDriver = &r->forceFeedbackDriver;
  return true;
}

// Taken from the capabilities read at enumeration, so it answers before CreateDevice, unlike the
// axis getters.
int32_t CInputEx::GetAxisCount(int32_t index) {
  const InputDeviceRecord* r = DeviceRecord(index);
  return r ? static_cast<int32_t>(r->caps.axes) : 0;
}

int32_t CInputEx::GetButtonCount(int32_t index) {
  const InputDeviceRecord* r = DeviceRecord(index);
  return r ? static_cast<int32_t>(r->caps.buttons) : 0;
}

int32_t CInputEx::GetPOVCount(int32_t index) {
  const InputDeviceRecord* r = DeviceRecord(index);
  return r ? static_cast<int32_t>(r->caps.povs) : 0;
}

bool CInputEx::HasForceFeedback(int32_t index) {
  const InputDeviceRecord* r = DeviceRecord(index);
  return r && (r->caps.flags & input::kCapsForceFeedback);
}

int32_t CInputEx::AxisValue(int32_t index, int axis, bool negate) {
  CInputDevice* object = Object(index);
  const InputDeviceRecord* r = DeviceRecord(index);
  if (!object || !r) return 0;
  // An axis the device lacks reads as centred.
  if (r->axisCounts[axis] <= 0) return r->centreValue;
  const int32_t* axes[] = {&object->current.x,  &object->current.y,  &object->current.z,
                           &object->current.rx, &object->current.ry, &object->current.rz};
  int32_t value = *axes[axis];
  // Scaling comes before the dead zone, which is therefore in requested units and lies around 0.
  // With the range -1000 to 1000 and a zone of 100, a raw 34000 scales to 37 and reads as the
  // centre.
  if (r->softwareRange) value = static_cast<int32_t>(static_cast<float>(value) * r->scale + r->offset);
  if (r->softwareDeadZone && value >= -r->deadZone && value <= r->deadZone) return r->centreValue;
  return negate ? -value : value;
}

int32_t CInputEx::GetAxisX(int32_t index) { return AxisValue(index, 0, false); }
// Y alone changes sign, after scaling and the dead zone; the centre value is returned as it is.
int32_t CInputEx::GetAxisY(int32_t index) { return AxisValue(index, 1, true); }
int32_t CInputEx::GetAxisZ(int32_t index) { return AxisValue(index, 2, false); }
int32_t CInputEx::GetAxisRx(int32_t index) { return AxisValue(index, 3, false); }
int32_t CInputEx::GetAxisRy(int32_t index) { return AxisValue(index, 4, false); }
int32_t CInputEx::GetAxisRz(int32_t index) { return AxisValue(index, 5, false); }

bool CInputEx::IsButtonDown(int32_t index, uint32_t code) {
  CInputDevice* object = Object(index);
  return object && code < 256 && object->current.buttons[code] != 0;
}

// For a keyboard n is a position in the list of its keys and the result is the code that
// IsButtonDown expects; for other devices the number is already the code.
uint32_t CInputEx::GetButtonCode(int32_t index, uint32_t n) {
  const InputDeviceRecord* r = DeviceRecord(index);
  if (!Object(index) || !r || n > 255) return 0;
  return r->type == kDeviceKeyboard ? r->keyCodes[n] : n;
}

int32_t CInputEx::GetSlider(int32_t index, int32_t n) {
  CInputDevice* object = Object(index);
  const InputDeviceRecord* r = DeviceRecord(index);
  // The count was capped at two when the device was opened, so an accepted n also fits the state's
  // array.
  if (!object || !r || n < 0 || n >= r->sliderCount) return 0;
  return object->current.sliders[n];
}

uint32_t CInputEx::GetPOV(int32_t index, int32_t n) {
  CInputDevice* object = Object(index);
  const InputDeviceRecord* r = DeviceRecord(index);
  if (!object || !r || n < 0 || n >= r->povCount) return 0;
  return object->current.povs[n];
}

int32_t CInputEx::DetectKeyboardLayout(int32_t languageId) {
  // A negative id asks for the system's own language, or uses a fixed id when the layer does not
  // exist yet.
  if (languageId < 0) languageId = gDirectInput ? gDirectInput->KeyboardLanguage() : 0x0409;
  return LayoutOfLanguage(languageId);
}

void CInputEx::SetKeyboardLayout(int32_t layout) {
  // The automatic choice is resolved to a detected layout first, and that one is used to fill the
  // names.
  if (layout == kLayoutAutomatic) {
    SetKeyboardLayout(DetectKeyboardLayout(-1));
    return;
  }
  FillKeyNames(layout);
}
