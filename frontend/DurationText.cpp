/*
 * Splits milliseconds into clock fields; 3661001 gives "1:01:01.001", and hours are not wrapped at
 * 24.
 */
#include "frontend/DurationText.h"

#include <cstdio>

void FormatDuration(char* out, size_t size, uint32_t ms) {
  std::snprintf(out, size, "%d:%02d:%02d.%03d", static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60),
                static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000));
}
