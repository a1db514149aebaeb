#pragma once
#include <utility>
#include <vector>

#include "input/AxisMapping.h"
#include "input/InputSystem.h"

namespace input {

// Common part of the devices: object list, data format placement and the state block.
// A device only says how to sample each of its objects.
class StateDevice : public Device {
 public:
  Result GetCapabilities(Capabilities& caps) override;
  Result EnumObjects(std::vector<DeviceObject>& objects) override;
  Result SetDataFormat(const DataFormat& format) override;
  Result SetCooperativeLevel(bool exclusive, bool foreground) override;
  Result SetRange(int32_t minimum, int32_t maximum) override;
  Result GetRange(int32_t& minimum, int32_t& maximum) override;
  Result SetDeadZone(uint32_t deadZone) override;
  Result SetAutoCenter(bool on) override;
  Result Acquire() override;
  Result Unacquire() override;
  Result Poll() override;
  Result GetState(uint8_t* data, uint32_t size) override;
  Result CreateEffect(const ForceEffect& effect, std::unique_ptr<Effect>& out) override;

 protected:
  // Called once per state read, before the objects are sampled.
  virtual void BeginSample() {}
  // The value stored for an object: axes and sliders as signed 32-bit, POVs as they are,
  // buttons and keys non-zero while down.
  virtual uint32_t Sample(size_t object) = 0;

  Capabilities caps_;
  std::vector<DeviceObject> objects_;
  bool acquired_ = false;
  bool absoluteAxes_ = true;
  AxisMapping mapping_;  // range and dead zone that absolute axes are read through

 private:
  std::vector<std::pair<size_t, DataFormatEntry>> placement_;
  uint32_t dataSize_ = 0;
  bool formatSet_ = false;
};

}  // namespace input
