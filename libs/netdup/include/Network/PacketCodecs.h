#pragma once
#include <cstdint>

#include "Network/PacketCompression.h"

// LZSS over a 4096-byte ring with matches of 3 to 18 bytes, found by binary search trees.
class LZSSCodec : public PacketCodec {
 public:
  static constexpr int N = 4096;
  static constexpr int F = 18;
  static constexpr int THRESHOLD = 2;

  // A flag byte for each 8 items, and no item longer than the bytes it stands for.
  std::uint32_t MaxCodedSize(std::uint32_t ulLength) const override { return ulLength + (ulLength + 7) / 8; }

 protected:
  std::uint32_t DoCompress(const std::uint8_t* pSource, std::uint32_t ulLength, std::uint8_t* pDestination,
                           std::uint32_t ulCapacity) override;
  std::uint32_t DoDecompress(const std::uint8_t* pSource, std::uint32_t ulLength, std::uint8_t* pDestination,
                             std::uint32_t ulCapacity) override;

 private:
  static constexpr int NIL = N;
  void ResetRing();
  void InsertNode(int r);
  void DeleteNode(int p);

  std::uint8_t m_aucText[N + F - 1];
  int m_aiLeft[N + 1];
  int m_aiRight[N + 257];
  int m_aiParent[N + 1];
  int m_iMatchPosition = 0;
  int m_iMatchLength = 0;
};

// LZRW1-KH: 16-item control words, copies of 3 to 18 bytes within 4095 back, runs of 16 to 4111 bytes.
class LZRWCodec : public PacketCodec {
 public:
  static constexpr std::uint8_t FLAG_COMPRESSED = 0x40;
  static constexpr std::uint8_t FLAG_COPIED = 0x80;

  // What does not shrink is copied after its flag byte.
  std::uint32_t MaxCodedSize(std::uint32_t ulLength) const override { return ulLength + 1; }

 protected:
  std::uint32_t DoCompress(const std::uint8_t* pSource, std::uint32_t ulLength, std::uint8_t* pDestination,
                           std::uint32_t ulCapacity) override;
  std::uint32_t DoDecompress(const std::uint8_t* pSource, std::uint32_t ulLength, std::uint8_t* pDestination,
                             std::uint32_t ulCapacity) override;

 private:
  std::uint16_t m_ausHash[4096];
};

// The adaptive splay-tree prefix code over the bytes and an end symbol.
class SplayCodec : public PacketCodec {
 public:
  static constexpr int END_SYMBOL = 256;

 protected:
  std::uint32_t DoCompress(const std::uint8_t* pSource, std::uint32_t ulLength, std::uint8_t* pDestination,
                           std::uint32_t ulCapacity) override;
  std::uint32_t DoDecompress(const std::uint8_t* pSource, std::uint32_t ulLength, std::uint8_t* pDestination,
                             std::uint32_t ulCapacity) override;

 private:
  static constexpr int INTERNAL = 256;  // nodes 0 to 255; leaves 256 to 512
  void ResetTree();
  void Splay(int iSymbol);

  std::uint16_t m_ausLeft[INTERNAL];
  std::uint16_t m_ausRight[INTERNAL];
  std::uint16_t m_ausUp[2 * INTERNAL + 1];
};
