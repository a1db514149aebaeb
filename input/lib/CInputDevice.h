#pragma once
#include <cstdint>

#include "input/InputTypes.h"
#include "input/lib/InputDeviceTable.h"

// Called once per value that changed in a read: kinds 0 to 5 the axes X to Rz, 6 a slider,
// 7 a POV, 10 a button or key; value points at the new value inside the current state.
using InputChangeCallback = void (*)(int32_t device, int32_t kind, int32_t subIndex, const void* value, uint32_t user);

// The object that reads one device of the table into its state.
class CInputDevice {
 public:
  explicit CInputDevice(int32_t index);
  // Releases the record's effect manager and then its device.
  virtual ~CInputDevice();
  CInputDevice(const CInputDevice&) = delete;
  CInputDevice& operator=(const CInputDevice&) = delete;

  virtual void Reset();
  // Adds the attached devices of this class to the table once; the number found.
  virtual int32_t Enumerate();

  // Opens the record's device and hands it the state layout; false leaves it without a device.
  bool BuildDataFormat(bool absoluteAxes);
  // Reads the device; a device that cannot be read reads as zeros.
  bool Update();
  void SetChangeCallback(InputChangeCallback callback, uint32_t user, bool on);

  InputState current{};
  InputState previous{};

 protected:
  // newOnly leaves out the devices whose instance the table already holds.
  int32_t EnumerateClass(input::DeviceClass deviceClass, int32_t type, bool newOnly = false);

 private:
  bool Read();
  void ReleaseDevice();
  void NotifyChanges();

  bool notify_ = false;
  bool enumerated_ = false;
  int32_t index_;
  int32_t found_ = 0;
  uint32_t user_ = 0;
  InputChangeCallback callback_ = nullptr;
};

class CInputKeyboard : public CInputDevice {
 public:
  using CInputDevice::CInputDevice;
  int32_t Enumerate() override;
};

class CInputMouse : public CInputDevice {
 public:
  using CInputDevice::CInputDevice;
  int32_t Enumerate() override;
};

class CInputJoystick : public CInputDevice {
 public:
  using CInputDevice::CInputDevice;
  int32_t Enumerate() override;
  // Adds the attached joysticks that the table does not hold yet; the number added.
  int32_t EnumerateNew();
};
