#pragma once
#include <cstdint>

// Archive key of a text: low word the CRC-32 of its bytes (without the NUL), high word 0.
// A null text gives 0.
uint64_t Crc32String(const char* text);
