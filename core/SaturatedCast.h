#pragma once

#include <cmath>
#include <limits>

// A number converted toward zero to an integer type, held to that type's range: a value beyond it
// (a script's or a file's extreme number, an infinity) stops at its ends and NaN reads 0, where a
// plain conversion would be undefined. The limits of every integer type up to 64 bits compare
// exactly as doubles (the largest 64-bit value rounds up to 2^63, which is already out of range).
template <class Int>
Int SaturatedCast(double value) {
  using Limits = std::numeric_limits<Int>;
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(Limits::min())) return Limits::min();
  if (value >= static_cast<double>(Limits::max())) return Limits::max();
  return static_cast<Int>(value);
}
