#pragma once
#include <cstdint>

#include "gfx/Vector.h"

// A colour the scripts give as four numbers: each channel keeps its low byte.
inline gfx::Rgba ScriptColour(int32_t red, int32_t green, int32_t blue, int32_t alpha) {
  return {static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue),
          static_cast<uint8_t>(alpha)};
}
