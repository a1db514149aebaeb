#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "input/InputTypes.h"

namespace input {

// A force effect made on one device.
class Effect {
 public:
  virtual ~Effect() = default;
  virtual Result Start(uint32_t iterations) = 0;
  virtual Result Stop() = 0;
  virtual Result Unload() = 0;
  virtual Result SetParameters(const ForceEffect& effect) = 0;
};

// One opened device. A device is read after Acquire; Poll and GetState report InputLost when the
// device went away and NotAcquired before Acquire.
class Device {
 public:
  virtual ~Device() = default;
  virtual Result GetCapabilities(Capabilities& caps) = 0;
  virtual Result EnumObjects(std::vector<DeviceObject>& objects) = 0;
  virtual Result SetDataFormat(const DataFormat& format) = 0;
  virtual Result SetCooperativeLevel(bool exclusive, bool foreground) = 0;
  // Axis range of the whole device; the default range is 0 to 65535.
  virtual Result SetRange(int32_t minimum, int32_t maximum) = 0;
  virtual Result GetRange(int32_t& minimum, int32_t& maximum) = 0;
  // Dead zone in hundredths of a percent of the range around the centre.
  virtual Result SetDeadZone(uint32_t deadZone) = 0;
  virtual Result SetAutoCenter(bool on) = 0;
  virtual Result Acquire() = 0;
  virtual Result Unacquire() = 0;
  virtual Result Poll() = 0;
  virtual Result GetState(uint8_t* data, uint32_t size) = 0;
  virtual Result CreateEffect(const ForceEffect& effect, std::unique_ptr<Effect>& out) = 0;
};

// The machine's input devices.
class System {
 public:
  virtual ~System() = default;
  // Attached devices of one class, in a stable order.
  virtual std::vector<DeviceInstance> EnumDevices(DeviceClass deviceClass) = 0;
  // Opens the attached device with that instance identity; null when there is none.
  virtual std::unique_ptr<Device> CreateDevice(const Guid& instance) = 0;
  // Language id of the keyboard layout (0x040C for a French layout, 0x0409 otherwise).
  virtual uint16_t KeyboardLanguage() = 0;
  // True once after joysticks were plugged in or out since the last call.
  virtual bool DevicesChanged() { return false; }
};

// Makes the system over SDL, or the one a test installed. Null when it cannot start.
std::unique_ptr<System> CreateSystem();

// A file of pad mappings, one a line in SDL's text form, that the next system made reads beside
// SDL's own list and SDL_GAMECONTROLLERCONFIG; a file that does not exist is no error.
void SetPadMappingFile(std::string path);

// Test seam: while set, CreateSystem calls this instead of starting SDL.
using SystemFactory = std::function<std::unique_ptr<System>()>;
void SetSystemFactory(SystemFactory factory);

}  // namespace input
