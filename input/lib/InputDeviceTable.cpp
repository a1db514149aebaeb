/*
 * Holds the library-wide device state and the bounds-checked lookup into it; a pointer from
 * DeviceRecord goes stale once gInputDevices reallocates.
 */
#include "input/lib/InputDeviceTable.h"

#include "input/lib/CForceEffectManager.h"

void* gInputInstance = nullptr;
std::unique_ptr<input::System> gDirectInput;
int32_t gDirectInputRefs = 0;
std::vector<InputDeviceRecord> gInputDevices;
int32_t gInputDeviceCount = 0;

// Defaulted here rather than in the header, which only forward-declares CForceEffectManager:
// unique_ptr needs the complete type to delete it.
InputDeviceRecord::InputDeviceRecord() = default;
InputDeviceRecord::~InputDeviceRecord() = default;
InputDeviceRecord::InputDeviceRecord(InputDeviceRecord&&) noexcept = default;
InputDeviceRecord& InputDeviceRecord::operator=(InputDeviceRecord&&) noexcept = default;

InputDeviceRecord* DeviceRecord(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= gInputDevices.size()) return nullptr;
  return &gInputDevices[static_cast<size_t>(index)];
}
