#include "Network/PacketCodecs.h"

// Internal nodes 0 to 255 (0 the root, children 2k + 1 and 2k + 2), leaves 256 to 512 (symbol s at s + 256).
// After each symbol the tree is semi-splayed at its leaf, so frequent symbols get short codes.

namespace {

constexpr int ROOT = 0;

// Writes bits from the least significant up; fails instead of writing past the capacity.
class BitWriter {
 public:
  BitWriter(std::uint8_t* pOut, std::uint32_t ulCapacity) : m_pOut(pOut), m_ulCapacity(ulCapacity) {}
  bool Put(bool bBit) {
    if (bBit) m_ucByte |= std::uint8_t(1u << m_iBits);
    if (++m_iBits < 8) return true;
    return Flush();
  }
  bool Flush() {
    if (m_iBits == 0) return true;
    if (m_ulSize >= m_ulCapacity) return false;
    m_pOut[m_ulSize++] = m_ucByte;
    m_ucByte = 0;
    m_iBits = 0;
    return true;
  }
  std::uint32_t Size() const { return m_ulSize; }

 private:
  std::uint8_t* m_pOut;
  std::uint32_t m_ulCapacity;
  std::uint32_t m_ulSize = 0;
  std::uint8_t m_ucByte = 0;
  int m_iBits = 0;
};

}  // namespace

void SplayCodec::ResetTree() {
  for (int k = 1; k <= 2 * INTERNAL; ++k) m_ausUp[k] = std::uint16_t((k - 1) / 2);
  m_ausUp[ROOT] = ROOT;
  for (int k = 0; k < INTERNAL; ++k) {
    m_ausLeft[k] = std::uint16_t(2 * k + 1);
    m_ausRight[k] = std::uint16_t(2 * k + 2);
  }
}

void SplayCodec::Splay(int iSymbol) {
  int a = iSymbol + INTERNAL;
  do {
    const int c = m_ausUp[a];
    if (c != ROOT) {
      // a trades places with its parent's sibling b under the grandparent d.
      const int d = m_ausUp[c];
      int b = m_ausLeft[d];
      if (c == b) {
        b = m_ausRight[d];
        m_ausRight[d] = std::uint16_t(a);
      } else {
        m_ausLeft[d] = std::uint16_t(a);
      }
      if (a == m_ausLeft[c])
        m_ausLeft[c] = std::uint16_t(b);
      else
        m_ausRight[c] = std::uint16_t(b);
      m_ausUp[a] = std::uint16_t(d);
      m_ausUp[b] = std::uint16_t(c);
      a = d;
    } else {
      a = c;
    }
  } while (a != ROOT);
}

std::uint32_t SplayCodec::DoCompress(const std::uint8_t* pSource, std::uint32_t ulLength, std::uint8_t* pDestination,
                                     std::uint32_t ulCapacity) {
  ResetTree();
  BitWriter oBits(pDestination, ulCapacity);
  bool abPath[2 * INTERNAL + 1];
  for (std::uint32_t ul = 0; ul <= ulLength; ++ul) {
    const int iSymbol = ul < ulLength ? pSource[ul] : END_SYMBOL;
    // The path is found from the leaf up and sent from the root down.
    int iDepth = 0;
    for (int a = iSymbol + INTERNAL; a != ROOT;) {
      const int c = m_ausUp[a];
      abPath[iDepth++] = m_ausRight[c] == a;
      a = c;
    }
    while (iDepth > 0)
      if (!oBits.Put(abPath[--iDepth])) return FAILED;
    Splay(iSymbol);
  }
  return oBits.Flush() ? oBits.Size() : FAILED;
}

std::uint32_t SplayCodec::DoDecompress(const std::uint8_t* pSource, std::uint32_t ulLength,
                                       std::uint8_t* pDestination, std::uint32_t ulCapacity) {
  ResetTree();
  std::uint32_t ulOut = 0;
  std::uint64_t ui64Bit = 0;
  const std::uint64_t ui64Bits = std::uint64_t(ulLength) * 8;
  for (;;) {
    int a = ROOT;
    while (a < INTERNAL) {
      if (ui64Bit >= ui64Bits) return FAILED;  // no end symbol
      const bool bRight = (pSource[ui64Bit / 8] >> (ui64Bit % 8)) & 1;
      ++ui64Bit;
      a = bRight ? m_ausRight[a] : m_ausLeft[a];
    }
    const int iSymbol = a - INTERNAL;
    Splay(iSymbol);
    if (iSymbol == END_SYMBOL) return ulOut;
    if (ulOut >= ulCapacity) return FAILED;
    pDestination[ulOut++] = std::uint8_t(iSymbol);
  }
}
