#pragma once
// Little-endian values appended to a byte string: the one way the data tools write binary files.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace bytewriter {

inline void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
inline void PutI32(std::string& out, int32_t v) { PutU32(out, static_cast<uint32_t>(v)); }
inline void PutI16(std::string& out, int16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void PutF32(std::string& out, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  PutU32(out, bits);
}
template <std::size_t N>
void PutFloats(std::string& out, const std::array<float, N>& values) {
  for (float v : values) PutF32(out, v);
}

}  // namespace bytewriter
