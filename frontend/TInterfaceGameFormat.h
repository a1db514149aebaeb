#pragma once
#include <cstddef>
#include <cstdint>

// The race time's three parts: minutes "m", seconds "'ss" and hundredths ".hh"; below 0 reads 0.
struct TRaceTimeText {
  char minutes[16];
  char seconds[8];
  char hundredths[8];
};
TRaceTimeText FormatRaceTime(int32_t ms);

// A speed in km/h as "whole.hh": the whole km/h and the hundredths, both truncated.
void FormatSpeed(char* text, size_t size, float kmh);

// A speed as the display writes it, limited to 999.99: the hundreds digit (empty below 100), the
// tens and units with the dot, and the two decimals.
struct TSpeedText {
  char hundreds[8];
  char units[8];
  char decimals[8];
};
TSpeedText SpeedParts(float kmh);
