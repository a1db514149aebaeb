/*
 * Turns race times and speeds into short text pieces that can be drawn at separate places and
 * sizes.
 */
#include "frontend/TInterfaceGameFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/SaturatedCast.h"

// For example, 83456 ms gives "1", "'23" and ".45".
TRaceTimeText FormatRaceTime(int32_t ms) {
  ms = std::max(ms, 0);
  TRaceTimeText text;
  std::snprintf(text.minutes, sizeof text.minutes, "%d", ms / 60000);
  std::snprintf(text.seconds, sizeof text.seconds, "'%02d", ms / 1000 % 60);
  std::snprintf(text.hundredths, sizeof text.hundredths, ".%02d", ms / 10 % 100);
  return text;
}

void FormatSpeed(char* text, size_t size, float kmh) {
  const auto hundredths = SaturatedCast<int32_t>(kmh * 100.0f);
  // The second format pads hundredths below 10: 7.0625 becomes 706 and reads "7.06", not "7.6".
  std::snprintf(text, size, hundredths % 100 >= 10 ? "%d.%d" : "%d.0%d", static_cast<int>(hundredths / 100),
                static_cast<int>(hundredths % 100));
}

TSpeedText SpeedParts(float kmh) {
  char whole[16];
  // The limit keeps the whole part to three digits, which the split below relies on.
  FormatSpeed(whole, sizeof whole, std::clamp(kmh, 0.0f, 999.99f));
  // Below 100 the text is "u.hh" or "tu.hh"; from 100 on "htu.hh", whose hundreds go apart.
  const char* dot = std::strchr(whole, '.');
  // "123.50" has its dot at 3 and splits into "1", "23." and "50".
  const bool hasHundreds = dot - whole == 3;
  TSpeedText text{};
  std::snprintf(text.hundreds, sizeof text.hundreds, "%.*s", hasHundreds ? 1 : 0, whole);
  std::snprintf(text.units, sizeof text.units, "%.*s", static_cast<int>(dot + 1 - whole) - (hasHundreds ? 1 : 0),
                whole + (hasHundreds ? 1 : 0));
  std::snprintf(text.decimals, sizeof text.decimals, "%s", dot + 1);
  return text;
}
