/*
 * Packs a packet into literals, back references and runs of one byte, and unpacks it again. A flag
 * byte comes first, then control words of 16 bits, each followed by the items it describes,
 * highest bit first: 0 for a literal, 1 for a reference or run. Packets that would grow are sent
 * copied behind their own flag, and a single byte travels without any flag. Both methods must
 * agree on this layout and on the run and match limits.
 */
#include <cstring>

#include "Network/PacketCodecs.h"

namespace {

constexpr std::uint32_t MAX_RUN = 4095;
constexpr std::uint32_t MIN_RUN = 16;
constexpr std::uint32_t MAX_MATCH = 18;
constexpr std::uint32_t MAX_OFFSET = 4095;

}  // namespace

std::uint32_t LZRWCodec::DoCompress(const std::uint8_t* pSource, std::uint32_t ulLength, std::uint8_t* pDestination,
                                    std::uint32_t ulCapacity) {
  const std::uint32_t n = ulLength;
  if (n == 0) return 0;
  if (n == 1) {
    if (ulCapacity < 1) return FAILED;
    pDestination[0] = pSource[0];
    return 1;
  }
  // Coding stops once the output passes the input's size (then the input is sent copied), so a work area
  // of n + 6 bytes always holds it: the last item written is at most 4 bytes and a control word 2.
  std::uint8_t aucWork[65536 + 8];
  if (n > 65535) return FAILED;
  // Makes every slot 0xFFFF, meaning empty. No real position has that value, as n is at most
  // 65535. Clearing per call keeps references inside the packet.
  std::memset(m_ausHash, 0xFF, sizeof m_ausHash);
  aucWork[0] = FLAG_COMPRESSED;
  // x reads the input, y writes items, and z marks the two bytes kept free for the current control
  // word, which is known only after its items.
  std::uint32_t x = 0, y = 3, z = 1, bits = 0;
  std::uint16_t command = 0;
  while (x < n && y <= n) {
    if (bits > 15) {
      aucWork[z] = std::uint8_t(command >> 8);
      aucWork[z + 1] = std::uint8_t(command);
      z = y;
      bits = 0;
      y += 2;
    }
    std::uint32_t size = 1;
    while (x + size < n && pSource[x + size] == pSource[x] && size < MAX_RUN) ++size;
    if (size >= MIN_RUN) {
      // A zero offset marks a run. 300 equal bytes store 284 as 0x01, 0x1C; since MAX_RUN keeps
      // the high byte below 16, the decoder's 12-bit offset stays 0.
      aucWork[y] = 0;
      aucWork[y + 1] = std::uint8_t((size - MIN_RUN) >> 8);
      aucWork[y + 2] = std::uint8_t(size - MIN_RUN);
      aucWork[y + 3] = pSource[x];
      y += 4;
      x += size;
      command = std::uint16_t(command << 1 | 1);
    } else {
      bool bMatch = false;
      if (x + 2 < n) {
        const std::uint32_t h =
            ((40543u * ((((std::uint32_t(pSource[x]) << 4) ^ pSource[x + 1]) << 4) ^ pSource[x + 2])) >> 4) & 0xFFF;
        const std::uint16_t candidate = m_ausHash[h];
        m_ausHash[h] = std::uint16_t(x);
        // The hash only suggests a position; the bytes are compared below, so a collision costs
        // compression, not correctness.
        if (candidate != 0xFFFF && x - candidate <= MAX_OFFSET) {
          size = 0;
          while (size < MAX_MATCH && x + size < n && pSource[x + size] == pSource[candidate + size]) ++size;
          if (size >= 3) {
            // Twelve bits of offset and four of length: 10 back for 5 bytes gives 0x00A2.
            // MAX_OFFSET and MAX_MATCH are the largest values that fit.
            const std::uint16_t key = std::uint16_t((x - candidate) << 4 | (size - 3));
            aucWork[y] = std::uint8_t(key >> 8);
            aucWork[y + 1] = std::uint8_t(key);
            y += 2;
            x += size;
            command = std::uint16_t(command << 1 | 1);
            bMatch = true;
          }
        }
      }
      if (!bMatch) {
        aucWork[y++] = pSource[x++];
        command = std::uint16_t(command << 1);
      }
    }
    ++bits;
  }
  // Moves a partly filled word to the top, where the decoder starts: the items 0, 1, 1 become
  // 0x6000.
  command = std::uint16_t(command << (16 - bits));
  aucWork[z] = std::uint8_t(command >> 8);
  aucWork[z + 1] = std::uint8_t(command);
  if (y > n) {
    if (n + 1 > ulCapacity) return FAILED;
    pDestination[0] = FLAG_COPIED;
    std::memcpy(pDestination + 1, pSource, n);
    return n + 1;
  }
  if (y > ulCapacity) return FAILED;
  std::memcpy(pDestination, aucWork, y);
  return y;
}

std::uint32_t LZRWCodec::DoDecompress(const std::uint8_t* pSource, std::uint32_t ulLength,
                                      std::uint8_t* pDestination, std::uint32_t ulCapacity) {
  if (ulLength == 0) return 0;
  if (ulLength == 1) {
    if (ulCapacity < 1) return FAILED;
    pDestination[0] = pSource[0];
    return 1;
  }
  if (pSource[0] == FLAG_COPIED) {
    if (ulLength - 1 > ulCapacity) return FAILED;
    std::memcpy(pDestination, pSource + 1, ulLength - 1);
    return ulLength - 1;
  }
  if (pSource[0] != FLAG_COMPRESSED || ulLength < 3) return FAILED;
  std::uint32_t x = 3, y = 0, bits = 16;
  std::uint16_t command = std::uint16_t(pSource[1] << 8 | pSource[2]);
  while (x < ulLength) {
    if (bits == 0) {
      if (x + 2 > ulLength) return FAILED;
      command = std::uint16_t(pSource[x] << 8 | pSource[x + 1]);
      bits = 16;
      x += 2;
      // A control word may end the input when the items it announces ran out exactly.
      if (x >= ulLength) break;
    }
    if ((command & 0x8000) == 0) {
      if (y >= ulCapacity) return FAILED;
      pDestination[y++] = pSource[x++];
    } else {
      if (x + 2 > ulLength) return FAILED;
      const std::uint32_t offset = std::uint32_t(pSource[x]) << 4 | pSource[x + 1] >> 4;
      if (offset != 0) {
        const std::uint32_t size = (pSource[x + 1] & 0x0F) + 3u;
        // Keeps a damaged packet from reading before the output's start or writing past its end.
        if (offset > y || y + size > ulCapacity) return FAILED;
        // Copies byte by byte because the ranges may overlap: offset 1 with size 5 repeats the
        // last byte five times, which memcpy would not ensure.
        for (std::uint32_t k = 0; k < size; ++k) pDestination[y + k] = pDestination[y - offset + k];
        x += 2;
        y += size;
      } else {
        if (x + 4 > ulLength) return FAILED;
        const std::uint32_t size = (std::uint32_t(pSource[x + 1]) << 8 | pSource[x + 2]) + MIN_RUN;
        if (y + size > ulCapacity) return FAILED;
        std::memset(pDestination + y, pSource[x + 3], size);
        x += 4;
        y += size;
      }
    }
    command = std::uint16_t(command << 1);
    --bits;
  }
  return y;
}
