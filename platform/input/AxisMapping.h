#pragma once
#include <cstdint>

namespace input {

// Turns a device's raw axis reading into the range the caller asked for, with a dead zone
// around the centre. The dead zone is in hundredths of a percent of the half-range; outside it
// the value grows from the centre so that the ends of the range stay reachable.
struct AxisMapping {
  int32_t minimum = 0;
  int32_t maximum = 65535;
  uint32_t deadZone = 0;

  // raw runs from -32768 to 32767 with 0 at rest.
  int32_t Map(int32_t raw) const;
};

}  // namespace input
