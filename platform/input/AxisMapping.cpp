/*
 * Rescales a raw reading in three steps: bring it to -1..1, cut out the dead zone and stretch what
 * remains, then spread it over the caller's range.
 */
#include "input/AxisMapping.h"

#include <algorithm>
#include <cmath>

namespace input {

int32_t AxisMapping::Map(int32_t raw) const {
  // -1..1 with the rest position at exactly 0 (the negative side is one step longer).
  double n = raw < 0 ? raw / 32768.0 : raw / 32767.0;
  const double zone = std::min(deadZone, 10000u) / 10000.0;
  const double magnitude = std::abs(n);
  // With deadZone at 10000 every reading stops here, so 1.0 - zone is never zero below.
  if (magnitude <= zone) {
    n = 0.0;
  } else {
    n = std::copysign((magnitude - zone) / (1.0 - zone), n);
  }
  const double span = static_cast<double>(maximum) - minimum;
  const double centre = minimum + span / 2.0;
  return static_cast<int32_t>(std::lround(std::clamp(centre + n * span / 2.0,
                                                     static_cast<double>(std::min(minimum, maximum)),
                                                     static_cast<double>(std::max(minimum, maximum)))));
}

}  // namespace input
