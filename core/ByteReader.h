#pragma once
#include <cstdint>

// Little-endian fields of the game's files, read byte by byte whatever the host's order.
inline uint32_t ReadU32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
