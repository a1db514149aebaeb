/*
 * Builds WAVE files as byte strings from the inside out, numbers into chunks and chunks into a
 * RIFF file; nothing is checked, so faulty files can be made as easily as good ones.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace soundtest {

// Little-endian pieces of RIFF files, for building good and bad WAVE files.
inline std::string U16(uint32_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
inline std::string U32(uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }
// The stored size leaves out the pad byte: a body of 5 bytes has size 5 but takes 8 + 6 = 14
// bytes. The size that Riff stores does count the pads of the chunks inside it.
inline std::string Chunk(const std::string& id, const std::string& body) {
  std::string chunk = id + U32(static_cast<uint32_t>(body.size())) + body;
  if (body.size() % 2) chunk += '\0';
  return chunk;
}
inline std::string Riff(const std::string& chunks) { return Chunk("RIFF", "WAVE" + chunks); }
inline std::string Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  const uint32_t align = channels * bits / 8;
  return Chunk("fmt ", U16(tag) + U16(channels) + U32(rate) + U32(rate * align) + U16(align) + U16(bits));
}
// The 40-byte extensible form, with the given sub-format code.
inline std::string FmtExtensible(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t subFormat) {
  const uint32_t align = channels * bits / 8;
  // The 22 is the length of what follows it: 2 + 4 + 16 bytes, the last 16 being the sub-format
  // code and 14 bytes of filler.
  return Chunk("fmt ", U16(0xFFFE) + U16(channels) + U32(rate) + U32(rate * align) + U16(align) + U16(bits) +
                           U16(22) + U16(bits) + U32(3) + U16(subFormat) + std::string(14, '\x11'));
}
inline std::string Samples(const std::vector<int16_t>& pcm) {
  std::string bytes;
  for (int16_t s : pcm) bytes += U16(static_cast<uint16_t>(s));
  return bytes;
}
inline std::string Wave(uint16_t channels, uint32_t rate, const std::vector<int16_t>& pcm) {
  return Riff(Fmt(1, channels, rate, 16) + Chunk("data", Samples(pcm)));
}

}  // namespace soundtest
