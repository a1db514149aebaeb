#pragma once
#include <cstdint>
#include <memory>

#include "Utility/Buffer.h"
#include "Utility/CriticalSection.h"

// A codec of whole packets. Each call codes one packet on its own (no state carries over but the
// statistics) and never writes beyond the destination's capacity: a packet whose coded form would not fit
// gives FAILED.
class PacketCodec {
 public:
  static constexpr std::uint32_t FAILED = 0xFFFFFFFF;

  virtual ~PacketCodec() = default;
  std::uint32_t Compress(const std::uint8_t* pSource, std::uint32_t ulLength, std::uint8_t* pDestination,
                         std::uint32_t ulCapacity);
  std::uint32_t Decompress(const std::uint8_t* pSource, std::uint32_t ulLength, std::uint8_t* pDestination,
                           std::uint32_t ulCapacity);
  // Bytes produced / bytes given to compression; 0 before any.
  double GetRatio() const;
  // The most bytes that compressing ulLength bytes can give; FAILED when the codec knows no bound.
  virtual std::uint32_t MaxCodedSize(std::uint32_t) const { return FAILED; }

 protected:
  virtual std::uint32_t DoCompress(const std::uint8_t* pSource, std::uint32_t ulLength, std::uint8_t* pDestination,
                                   std::uint32_t ulCapacity) = 0;
  virtual std::uint32_t DoDecompress(const std::uint8_t* pSource, std::uint32_t ulLength,
                                     std::uint8_t* pDestination, std::uint32_t ulCapacity) = 0;

 private:
  mutable CriticalSection m_cs;
  std::uint64_t m_ui64Given = 0;
  std::uint64_t m_ui64Produced = 0;
};

// Compresses whole packets in place. This base leaves them as they are; the three kinds own a codec.
class PacketCompression {
 public:
  static constexpr std::uint32_t PACKET_BUFFER_SIZE = 4096;

  virtual ~PacketCompression();
  // False when the coded form would not fit a packet buffer; the buffer is then left as it was.
  bool CompressBuffer(Buffer& oBuffer);
  bool CompressCopy(const Buffer& oSource, Buffer& oDestination);
  bool DecompressBuffer(Buffer& oBuffer);
  bool DecompressCopy(const Buffer& oSource, Buffer& oDestination);
  double GetRatio() const { return m_pCodec != nullptr ? m_pCodec->GetRatio() : 0; }
  // The most bytes that compressing ulLength bytes can give; PacketCodec::FAILED when no bound is known.
  std::uint32_t MaxCodedSize(std::uint32_t ulLength) const {
    return m_pCodec != nullptr ? m_pCodec->MaxCodedSize(ulLength) : ulLength;
  }

 protected:
  PacketCompression() = default;
  explicit PacketCompression(std::unique_ptr<PacketCodec> pCodec) : m_pCodec(std::move(pCodec)) {}

 private:
  bool Code(const Buffer& oSource, Buffer& oDestination, bool bCompress);

  std::unique_ptr<PacketCodec> m_pCodec;
};

class LZSSCompression : public PacketCompression {
 public:
  LZSSCompression();
  ~LZSSCompression() override;
};

class LZRWCompression : public PacketCompression {
 public:
  LZRWCompression();
  ~LZRWCompression() override;
};

class SplayCompression : public PacketCompression {
 public:
  SplayCompression();
  ~SplayCompression() override;
};
