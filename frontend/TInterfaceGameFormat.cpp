#include "frontend/TInterfaceGameFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

TRaceTimeText FormatRaceTime(int32_t ms) {
  ms = std::max(ms, 0);
  TRaceTimeText text;
  std::snprintf(text.minutes, sizeof text.minutes, "%d", ms / 60000);
  std::snprintf(text.seconds, sizeof text.seconds, "'%02d", ms / 1000 % 60);
  std::snprintf(text.hundredths, sizeof text.hundredths, ".%02d", ms / 10 % 100);
  return text;
}

TSpeedText FormatSpeed(float kmh) {
  const auto hundredths = static_cast<int32_t>(std::lround(std::clamp(kmh, 0.0f, 999.99f) * 100));
  const int32_t whole = hundredths / 100;
  TSpeedText text{};
  if (whole >= 100) std::snprintf(text.hundreds, sizeof text.hundreds, "%d", whole / 100);
  std::snprintf(text.units, sizeof text.units, whole >= 100 ? "%02d." : "%d.", whole % 100);
  std::snprintf(text.decimals, sizeof text.decimals, "%02d", hundredths % 100);
  return text;
}
