#pragma once
#include <cstddef>
#include <cstdint>

// A duration in milliseconds as the result screens write it: "h:mm:ss.mmm".
void FormatDuration(char* out, size_t size, uint32_t ms);
