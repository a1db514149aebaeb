#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "input/InputSystem.h"

class CForceEffectManager;

// The state of every device, in one fixed layout: axes, two sliders, four POVs (hundredths of a
// degree), then one byte per button; a keyboard's key k is button byte k.
struct InputState {
  int32_t x, y, z, rx, ry, rz;
  int32_t sliders[2];
  uint32_t povs[4];
  uint8_t buttons[256];
};
static_assert(sizeof(InputState) == 304);
constexpr uint32_t kInputStateSize = 304;

enum : int32_t { kDeviceKeyboard = 1, kDeviceMouse = 2, kDeviceJoystick = 3 };

// One attached device, as enumeration found it.
struct InputDeviceRecord {
  int32_t type = 0;
  input::Guid instanceGuid;
  char instanceName[256] = {};
  input::Guid productGuid;
  char productName[256] = {};
  bool pad = false;  // read in the standard pad layout
  std::unique_ptr<input::Device> device;  // open while a device object uses it
  input::Capabilities caps;
  input::Guid forceFeedbackDriver;
  std::unique_ptr<CForceEffectManager> effectManager;
  int32_t axisCounts[6] = {};  // X, Y, Z, Rx, Ry, Rz
  int32_t buttonCount = 0;
  int32_t sliderCount = 0;
  int32_t keyCount = 0;
  int32_t povCount = 0;
  uint32_t keyCodes[256] = {};
  bool softwareRange = false;
  int32_t deviceMinimum = 0, deviceMaximum = 0;
  int32_t requestedMinimum = 0;
  int32_t centreValue = 0;
  int32_t requestedMaximum = 0;
  float scale = 0.0f, offset = 0.0f;
  bool softwareDeadZone = false;
  int32_t deadZone = 0;

  InputDeviceRecord();
  ~InputDeviceRecord();
  InputDeviceRecord(InputDeviceRecord&&) noexcept;
  InputDeviceRecord& operator=(InputDeviceRecord&&) noexcept;
};

// Library-wide state, shared by every CInputEx.
extern void* gInputInstance;
extern std::unique_ptr<input::System> gDirectInput;  // the device layer, null until created
extern int32_t gDirectInputRefs;
extern std::vector<InputDeviceRecord> gInputDevices;
extern int32_t gInputDeviceCount;

// The record of an index, or null outside the table.
InputDeviceRecord* DeviceRecord(int32_t index);
